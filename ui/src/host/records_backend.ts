// Where the screens' record commands go: the host on the principal, the
// principal's team server on a collaborator's device. Chosen once at start.
import type {
  CsvExported,
  DocumentRequest,
  Fiche,
  FormModel,
  HostResult,
  PdfAction,
  RecordCounts,
  RecordsDeleted,
  SavedPdf,
} from './types';

// A saved record, with the message to show instead of the usual one (a
// change kept offline says so); `conflit` when the principal holds a newer
// version and the conflict dialog takes over.
export type SaveAnswer = HostResult<Fiche> & { avis?: string; conflit?: boolean };

export interface RecordsBackend {
  lireTable(moduleId: string, entrainement: boolean): Promise<HostResult<Fiche[]>>;
  lireModeleFormulaire(moduleId: string, devise: string): Promise<HostResult<FormModel>>;
  // `versionLue`: the record's version when the form opened, for an edit;
  // `restaurer`: the user agreed to bring back a record deleted meanwhile.
  enregistrerFiche(
    moduleId: string,
    fiche: Fiche,
    entrainement: boolean,
    versionLue?: number,
    restaurer?: boolean,
  ): Promise<SaveAnswer>;
  supprimerFiches(moduleId: string, ids: string[], entrainement: boolean): Promise<HostResult<RecordsDeleted>>;
  compterEnregistrements(): Promise<HostResult<RecordCounts>>;
  composerDocument(request: DocumentRequest): Promise<HostResult<unknown>>;
  enregistrerPdf(request: DocumentRequest, action: PdfAction): Promise<HostResult<SavedPdf>>;
  exporterCsv(moduleId: string, ids: string[], entrainement: boolean): Promise<HostResult<CsvExported>>;
  lienWhatsApp(moduleId: string, id: string, entrainement: boolean): Promise<HostResult<string>>;
  // Lists follow the records changing without this window asking; answers the unsubscription.
  onRecordsChanged(listener: () => void): () => void;
}

let installed: RecordsBackend | null = null;

// Set by the collaborator's start-up; null gives the host back (tests).
export function installRecordsBackend(backend: RecordsBackend | null): void {
  installed = backend;
}

export function installedRecordsBackend(): RecordsBackend | null {
  return installed;
}
