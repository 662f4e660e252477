import { useRef, useState } from 'preact/hooks';
import { deposerFichier, exporterPaquetSync, importerPaquetSync } from '../../host/commands';
import type { SyncConflict } from '../../host/types';
import type { ScreenMessage } from '../../shell/message_area';

interface SyncPackageSectionProps {
  say(message: ScreenMessage): void;
  addConflicts(conflits: readonly SyncConflict[]): void;
  // The store may have changed, even by an import that failed midway.
  refreshCounts(): void;
  onSessionLost(): void;
}

// Export and import of the package that carries this store's records to an
// installation out of reach of the local network, and back.
export function SyncPackageSection({ say, addConflicts, refreshCounts, onSessionLost }: SyncPackageSectionProps) {
  const [busy, setBusy] = useState(false);
  const chooser = useRef<HTMLInputElement>(null);

  const fail = (failure: { erreur: string; statut: number }) => {
    if (failure.statut === 401) onSessionLost();
    else say({ texte: failure.erreur, erreur: true });
  };

  const exportPackage = async () => {
    setBusy(true);
    const answer = await exporterPaquetSync();
    setBusy(false);
    if (answer.ok) say({ texte: answer.resultat.message, erreur: false });
    else fail(answer);
  };

  const importPackage = async (file: File) => {
    setBusy(true);
    const deposit = await deposerFichier(file);
    if (!deposit.ok) {
      setBusy(false);
      fail(deposit);
      return;
    }
    const answer = await importerPaquetSync(deposit.resultat);
    setBusy(false);
    if (answer.ok) {
      refreshCounts();
      addConflicts(answer.resultat.conflits);
      say({ texte: answer.resultat.message, erreur: false });
    } else {
      if (answer.statut !== 401) refreshCounts();
      fail(answer);
    }
  };

  return (
    <section class="panneau equipe-section" aria-labelledby="equipe-sync-titre">
      <h2 id="equipe-sync-titre">Paquet de synchronisation</h2>
      <p class="equipe-explication">
        Sans réseau commun, deux installations échangent leurs fiches par fichier : exportez le paquet ici, importez-le
        sur l'autre appareil, puis faites de même dans l'autre sens. Les fiches modifiées des deux côtés vous sont
        présentées pour arbitrage.
      </p>
      <div class="equipe-actions">
        <button type="button" class="bouton" disabled={busy} onClick={() => void exportPackage()}>
          Exporter paquet sync (.json)
        </button>
        <button type="button" class="bouton" disabled={busy} onClick={() => chooser.current?.click()}>
          Importer paquet sync (.json)
        </button>
        <input
          ref={chooser}
          type="file"
          accept="application/json"
          hidden
          onChange={(event) => {
            const input = event.currentTarget;
            const file = input.files?.[0];
            // Reset, so that choosing the same file again imports it again.
            input.value = '';
            if (file !== undefined) void importPackage(file);
          }}
        />
      </div>
    </section>
  );
}
