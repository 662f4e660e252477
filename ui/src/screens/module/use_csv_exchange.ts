import { useState } from 'preact/hooks';
import { deposerFichier, exporterCsv, importerCsv } from '../../host/commands';
import type { Fiche, ModuleDefinition } from '../../host/types';
import type { HostFailure } from './use_module_data';
import { recordId } from './workspace_model';

// The host takes files up to this size; a bigger one is refused before it is sent.
export const CSV_MAX_BYTES = 64 * 1024 * 1024;
export const CSV_TOO_BIG = 'Fichier CSV trop volumineux : 64 Mo au plus.';
export const CSV_IMPORT_REFUSED = 'Rôle Lecteur : import CSV refusé.';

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

  // The file goes as its bytes: the host reads their encoding (UTF-8, or an
  // Excel file's Windows-1252) and says which in its message.
  const sendForImport = async (file: File) => {
    const deposit = await deposerFichier(file);
    return deposit.ok ? importerCsv(module.id, deposit.resultat, training) : deposit;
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
    void sendForImport(file).then((answer) => {
      setBusy(false);
      if (answer.ok) setInfo(answer.resultat.message);
      else reportFailure(answer);
      // A store failure midway keeps the lines saved before it.
      if ((answer.ok && answer.resultat.importees > 0) || (!answer.ok && answer.statut >= 500)) afterImport();
    });
  };

  return { canImport, busy, exportCsv, importCsv };
}
