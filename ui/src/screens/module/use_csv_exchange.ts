import { useState } from 'preact/hooks';
import { exporterCsv, importerCsv } from '../../host/commands';
import type { Fiche, ModuleDefinition } from '../../host/types';
import type { HostFailure } from './use_module_data';
import { recordId } from './workspace_model';

// The host takes files up to this size; a bigger one is refused before it is read.
export const CSV_MAX_BYTES = 20 * 1024 * 1024;
export const CSV_TOO_BIG = 'Fichier CSV trop volumineux : 20 Mo au plus.';
export const CSV_IMPORT_REFUSED = 'Rôle Lecteur : import CSV refusé.';
const CSV_UNREADABLE = "Impossible de lire ce fichier CSV. Vérifiez l'encodage UTF-8 et les colonnes.";

export interface CsvExchange {
  canImport: boolean;
  busy: boolean;
  exportCsv(records: readonly Fiche[]): void;
  importCsv(file: File): void;
}

// The list's CSV export and import; each result goes to the info banner.
export function useCsvExchange(
  module: ModuleDefinition,
  training: boolean,
  canImport: boolean,
  setInfo: (message: string) => void,
  reportFailure: (answer: HostFailure) => void,
  afterImport: () => void,
): CsvExchange {
  const [busy, setBusy] = useState(false);

  const exportCsv = (records: readonly Fiche[]) => {
    setBusy(true);
    void exporterCsv(module.id, records.map(recordId), training).then((answer) => {
      setBusy(false);
      if (answer.ok) setInfo(answer.resultat.message);
      else reportFailure(answer);
    });
  };

  const importCsv = (file: File) => {
    if (!canImport) {
      setInfo(CSV_IMPORT_REFUSED);
      return;
    }
    if (file.size > CSV_MAX_BYTES) {
      setInfo(CSV_TOO_BIG);
      return;
    }
    setBusy(true);
    void file
      .text()
      .then((text) => importerCsv(module.id, text, training))
      .then(
        (answer) => {
          setBusy(false);
          if (answer.ok) setInfo(answer.resultat.message);
          else reportFailure(answer);
          // A store failure midway keeps the lines saved before it.
          if ((answer.ok && answer.resultat.importees > 0) || (!answer.ok && answer.statut >= 500)) afterImport();
        },
        () => {
          setBusy(false);
          setInfo(CSV_UNREADABLE);
        },
      );
  };

  return { canImport, busy, exportCsv, importCsv };
}
