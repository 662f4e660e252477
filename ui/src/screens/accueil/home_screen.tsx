import { useState } from 'preact/hooks';
import { FIXED_DOCUMENT_FALLBACKS } from '../../documents/document_actions';
import { ViewerOf } from '../../documents/viewer_of';
import { useDocumentViewer } from '../../documents/use_document_viewer';
import { chargerExemples } from '../../host/commands';
import { countryByCode } from '../../lib/countries';
import { Icon } from '../../shell/icon';
import { useShell } from '../../shell/shell_context';
import { BackupCard } from './backup_card';
import { DeadlineRadar } from './deadline_radar';
import { PostUpdateCard } from '../mises_a_jour/post_update_card';
import './home_screen.css';

export function HomeScreen() {
  const shell = useShell();
  const { contexte, compte, permissions, comptages, viewport, secondaire } = shell;
  const { structure, modules } = contexte;
  const [chargement, setChargement] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const synthese = useDocumentViewer({
    fallbacks: () => FIXED_DOCUMENT_FALLBACKS,
    decorate: (message) => message,
    onFailure: (failure) => {
      if (failure.statut === 401) shell.sessionLost();
      else setError(failure.erreur);
    },
  });
  const total = comptages === null ? null : modules.reduce((sum, module) => sum + (comptages[module.id] ?? 0), 0);
  const pays = countryByCode(contexte.pays, structure.paysCode);
  const session = `${compte.nom_complet} (${compte.libelle_role})`;

  const loadExamples = async () => {
    setChargement(true);
    setError(null);
    const answer = await chargerExemples();
    setChargement(false);
    if (answer.ok) {
      await shell.refreshCounts();
    } else if (answer.statut === 401) {
      shell.sessionLost();
    } else {
      setError(answer.erreur);
    }
  };

  return (
    <div class="accueil">
      {secondaire === null && <PostUpdateCard />}
      <section class="accueil-entete" aria-labelledby="accueil-titre">
        <h1 id="accueil-titre">Tableau de bord — {structure.nomOrganisme}</h1>
        {viewport.phone ? (
          <ul class="accueil-puces" aria-label="Contexte">
            <li>{pays.nom}</li>
            <li>{structure.devise}</li>
            <li>Session : {session}</li>
          </ul>
        ) : (
          <p class="accueil-contexte">
            <span>{pays.nom}</span>
            <span>{structure.devise}</span>
            <span>Session : {session}</span>
          </p>
        )}
        <div class="accueil-actions">
          {total === 0 && permissions.peutEcrire && secondaire === null && (
            <button type="button" class="bouton bouton-principal" disabled={chargement} onClick={loadExamples}>
              <Icon name="charger" />
              Charger des exemples (5 modules)
            </button>
          )}
          <button
            type="button"
            class="bouton"
            onClick={() => void synthese.preview({ document: 'synthese', orientation: 'portrait' })}
          >
            Rapport PDF / Imprimer la synthèse
          </button>
          <button type="button" class="bouton" onClick={() => shell.goToScreen('aide')}>
            <Icon name="aide" />
            Guide interactif
          </button>
        </div>
        {error !== null && (
          <p class="accueil-erreur" role="alert">
            {error}
          </p>
        )}
      </section>

      {/* The radar reads the principal's store: not offered on a collaborator's device. */}
      {secondaire === null && permissions.peutGererParametres && <BackupCard />}
      {secondaire === null && <DeadlineRadar />}

      <section class="accueil-indicateurs" aria-label="Indicateurs">
        <div class="carte-indicateur">
          <span class="carte-libelle">Total enregistrements</span>
          <span class="carte-valeur">{total ?? '…'}</span>
        </div>
        <div class="carte-indicateur">
          <span class="carte-libelle">Modules intégrés</span>
          <span class="carte-valeur">{modules.length}</span>
        </div>
        {secondaire !== null && (
          <div class="carte-indicateur">
            <span class="carte-libelle">Mode collaborateur</span>
            <span class="carte-valeur">{secondaire.enLigne ? 'Wi-Fi synchronisé' : 'Hors ligne'}</span>
          </div>
        )}
      </section>

      <section class="accueil-modules" aria-labelledby="accueil-modules-titre">
        <h2 id="accueil-modules-titre">Accès rapide aux cinq modules</h2>
        <ul>
          {modules.map((module) => {
            const count = comptages?.[module.id];
            return (
              <li key={module.id}>
                <button type="button" class="acces-module" onClick={() => shell.openModule(module.id)}>
                  <span class="acces-icone">
                    <Icon name={module.icone} />
                  </span>
                  <span class="acces-nom">{viewport.phone ? module.nomCourt : module.nom}</span>
                  <span class="pastille">{count ?? '…'}</span>
                  <span class="visuellement-cache"> enregistrement(s)</span>
                </button>
              </li>
            );
          })}
        </ul>
      </section>

      <ViewerOf controls={synthese} />
    </div>
  );
}
