import { useState } from 'preact/hooks';
import type { ModuleDefinition, SyncChoice, SyncConflict } from '../host/types';
import { Modal } from '../shell/modal';
import {
  comparisonLines,
  conflictHeading,
  conflictSubject,
  moduleOfTable,
  recordVersion,
  SOURCE_BADGES,
} from './sync_conflicts';
import './modale_conflits_sync.css';

const EXPLANATION =
  "Cette fiche a été modifiée en parallèle sur deux appareils. Comparez les champs ci-dessous et choisissez la version à conserver : aucune donnée n'est écrasée silencieusement.";

interface ModaleConflitsSyncProps {
  // Not empty: the dialog shows the first.
  conflits: readonly SyncConflict[];
  modules: readonly ModuleDefinition[];
  onResolve(conflit: SyncConflict, choix: SyncChoice): Promise<void>;
  // "Reporter": every pending conflict is dropped.
  onClose(): void;
}

// The two versions of the first pending conflict side by side; the user keeps one.
export function ModaleConflitsSync({ conflits, modules, onResolve, onClose }: ModaleConflitsSyncProps) {
  const [running, setRunning] = useState(false);
  const conflit = conflits[0];
  if (conflit === undefined) return null;
  const module = moduleOfTable(modules, conflit.table);
  const lines = comparisonLines(conflit, module);
  const columns = [
    'Champ',
    `Ma version locale (v${recordVersion(conflit.local)})`,
    `Version distante / Maître (v${recordVersion(conflit.distant)})`,
  ] as const;

  const choose = async (choix: SyncChoice) => {
    setRunning(true);
    try {
      await onResolve(conflit, choix);
    } finally {
      setRunning(false);
    }
  };

  return (
    <Modal
      labelledBy="conflit-nom"
      describedBy="conflit-explication"
      panelClass="dialogue conflit-sync"
      focusSelector=".conflit-garder"
      closeOnVeil={false}
      onClose={onClose}
    >
      <span id="conflit-nom" class="visuellement-cache">
        Résolution de conflit de synchronisation
      </span>
      <div class="conflit-entete">
        <h2>{conflictHeading(conflits.length)}</h2>
        <button type="button" class="bouton" onClick={onClose}>
          Reporter
        </button>
      </div>
      <div class="conflit-sujet">
        <span>{conflictSubject(conflit, module)}</span>
        <span class={`conflit-badge conflit-badge-${conflit.source}`}>{SOURCE_BADGES[conflit.source]}</span>
      </div>
      <p id="conflit-explication">{EXPLANATION}</p>
      <div class="conflit-cadre">
        <table class="conflit-tableau">
          <thead>
            <tr>
              {columns.map((column) => (
                <th key={column} scope="col">
                  {column}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {lines.map((line) => (
              <tr key={line.cle} class={line.differe ? 'conflit-difference' : undefined}>
                <th scope="row">
                  {line.libelle}
                </th>
                <td data-colonne={columns[1]}>{line.local}</td>
                <td data-colonne={columns[2]}>{line.distant}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      <div class="dialogue-actions">
        <button type="button" class="bouton" disabled={running} onClick={() => void choose('distant')}>
          Prendre la version distante
        </button>
        <button
          type="button"
          class="bouton bouton-principal conflit-garder"
          disabled={running}
          onClick={() => void choose('local')}
        >
          Garder ma version locale
        </button>
      </div>
    </Modal>
  );
}
