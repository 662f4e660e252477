// One typed function per host command the interface uses (docs/host_api.md).
import { count, isNull, matching, shape } from './answer_checks';
import { isObject } from '../lib/objects';
import {
  isBackupRestored,
  isCsvExported,
  isCsvImported,
  isExamplesLoaded,
  isFiche,
  isFiches,
  isFormModel,
  isHostContext,
  isJournal,
  isJournalVerification,
  isRecordCounts,
  isRecordsDeleted,
  isSavedFile,
  isSessionInfo,
  isStructure,
  isSyncExported,
  isSyncImported,
  isSyncResolved,
  isUpdateCheck,
  isUpdateInstall,
  isWhatsAppLink,
} from './answers';
import { followStoreChanges } from './change_mark';
import { callHost, sendFileToHost } from './client';
import { installedRecordsBackend, type RecordsBackend, type SaveAnswer } from './records_backend';
import type {
  BackupRestored,
  CsvExported,
  CsvImported,
  DocumentRequest,
  ExamplesLoaded,
  Fiche,
  FormModel,
  HostContext,
  HostResult,
  JournalEntry,
  JournalVerification,
  PdfAction,
  RecordCounts,
  RecordsDeleted,
  SavedFile,
  SavedPdf,
  SessionInfo,
  Structure,
  SyncChoice,
  SyncConflict,
  SyncConflictResolved,
  SyncPackageExported,
  SyncPackageImported,
  UpdateCheck,
  UpdateInstall,
  UpdateManifest,
} from './types';

// The record commands as the host runs them.
const HOST_RECORDS: RecordsBackend = {
  lireTable: (moduleId, entrainement) => callHost('lire_table', isFiches, { moduleId, entrainement }),
  lireModeleFormulaire: (moduleId, devise) => callHost('lire_modele_formulaire', isFormModel, { moduleId, devise }),
  enregistrerFiche: (moduleId, fiche, entrainement, versionLue, restaurer = false) =>
    callHost('enregistrer_fiche', isFiche, { moduleId, fiche, entrainement, restaurer, versionLue }),
  supprimerFiches: (moduleId, ids) => callHost('supprimer_fiches', isRecordsDeleted, { moduleId, ids }),
  compterEnregistrements: () => callHost('compter_enregistrements', isRecordCounts),
  composerDocument: (request) => callHost('composer_document', isObject, request),
  enregistrerPdf: (request, action) => callHost('enregistrer_pdf', isSavedFile, { ...request, action }),
  exporterCsv: (moduleId, ids, entrainement) => callHost('exporter_csv', isCsvExported, { moduleId, ids, entrainement }),
  lienWhatsApp: (moduleId, id, entrainement) => callHost('lien_whatsapp', isWhatsAppLink, { moduleId, id, entrainement }),
  onRecordsChanged: followStoreChanges,
};

function records(): RecordsBackend {
  return installedRecordsBackend() ?? HOST_RECORDS;
}

export function lireContexte(): Promise<HostResult<HostContext>> {
  return callHost('lire_contexte', isHostContext);
}

export function creerProprietaire(
  identifiant: string,
  pin: string,
  structure: Structure,
): Promise<HostResult<SessionInfo>> {
  return callHost('creer_proprietaire', isSessionInfo, { identifiant, pin, structure });
}

export function deverrouiller(identifiant: string, pin: string): Promise<HostResult<SessionInfo>> {
  return callHost('deverrouiller', isSessionInfo, { identifiant, pin });
}

export function verrouiller(): Promise<HostResult<null>> {
  return callHost('verrouiller', isNull);
}

export function compterEnregistrements(): Promise<HostResult<RecordCounts>> {
  return records().compterEnregistrements();
}

export function chargerExemples(): Promise<HostResult<ExamplesLoaded>> {
  return callHost('charger_exemples', isExamplesLoaded);
}

// The module's records whose training flag equals `entrainement`.
export function lireTable(moduleId: string, entrainement: boolean): Promise<HostResult<Fiche[]>> {
  return records().lireTable(moduleId, entrainement);
}

// The form laid out for the currency the interface shows, which may not be saved yet.
export function lireModeleFormulaire(moduleId: string, devise: string): Promise<HostResult<FormModel>> {
  return records().lireModeleFormulaire(moduleId, devise);
}

// Answers the stored record, computed fields recomputed. `versionLue`: the
// record's version when its form opened: the host refuses (409) an edit of
// a record saved elsewhere since. An edit of a record deleted meanwhile is
// refused (410, saying who deleted it and when) unless `restaurer`.
export function enregistrerFiche(
  moduleId: string,
  fiche: Fiche,
  entrainement: boolean,
  versionLue?: number,
  restaurer?: boolean,
): Promise<SaveAnswer> {
  return records().enregistrerFiche(moduleId, fiche, entrainement, versionLue, restaurer);
}

export function supprimerFiches(
  moduleId: string,
  ids: string[],
  entrainement: boolean,
): Promise<HostResult<RecordsDeleted>> {
  return records().supprimerFiches(moduleId, ids, entrainement);
}

// The records changed without this window asking (written by a collaborator,
// a package, another window); answers the unsubscription.
export function onRecordsChanged(listener: () => void): () => void {
  return records().onRecordsChanged(listener);
}

// Answers the stored settings laid over the defaults.
export function enregistrerParametres(structure: Structure): Promise<HostResult<Structure>> {
  return callHost('enregistrer_parametres', isStructure, { structure });
}

export function effacerExemples(): Promise<HostResult<RecordsDeleted>> {
  return callHost('effacer_exemples', isRecordsDeleted);
}

// The A4 document as JSON, to be read with readA4Document before drawing it.
export function composerDocument(request: DocumentRequest): Promise<HostResult<unknown>> {
  return records().composerDocument(request);
}

// Renders the PDF, saves it (and opens it for `ouvrir`) and answers where.
export function enregistrerPdf(request: DocumentRequest, action: PdfAction): Promise<HostResult<SavedPdf>> {
  return records().enregistrerPdf(request, action);
}

// The WhatsApp link carrying the record's summary, composed next to the data.
export function lienWhatsApp(moduleId: string, id: string, entrainement: boolean): Promise<HostResult<string>> {
  return records().lienWhatsApp(moduleId, id, entrainement);
}

// Asks the maker's endpoints for the latest version; the host checks the manifest.
export function verifierMisesAJour(): Promise<HostResult<UpdateCheck>> {
  return callHost('verifier_mises_a_jour', isUpdateCheck);
}

// Takes the preventive backup, downloads, checks and starts the installer.
export function installerMiseAJour(manifeste: UpdateManifest): Promise<HostResult<UpdateInstall>> {
  return callHost('installer_mise_a_jour', isUpdateInstall, { manifeste });
}

export function ouvrirUrlExterne(url: string): Promise<HostResult<null>> {
  return callHost('ouvrir_url_externe', isNull, { url });
}

// The newest entries first, at most JOURNAL_ENTRIES_SHOWN.
export function lireJournal(): Promise<HostResult<JournalEntry[]>> {
  return callHost('lire_journal', isJournal);
}

// Verifies the whole chain, not only the entries listed.
export function verifierJournal(): Promise<HostResult<JournalVerification>> {
  return callHost('verifier_journal', isJournalVerification);
}

// Writes the records of `ids`, in that order, as the module's CSV file.
export function exporterCsv(moduleId: string, ids: string[], entrainement: boolean): Promise<HostResult<CsvExported>> {
  return records().exporterCsv(moduleId, ids, entrainement);
}

// Creates one record per line of the deposited CSV file.
export function importerCsv(moduleId: string, depot: string, entrainement: boolean): Promise<HostResult<CsvImported>> {
  return callHost('importer_csv', isCsvImported, { moduleId, depot, entrainement });
}

// The host takes deposits up to this size; a bigger file is refused before a
// byte of it is sent.
export const DEPOSIT_MAX_BYTES = 1024 * 1024 * 1024;
export const DEPOSIT_TOO_BIG = 'Fichier trop volumineux : 1024 Mio au plus.';

const isDeposit = shape<{ depot: string; octets: number }>({ depot: matching(/^[0-9a-f]{32}$/), octets: count });

// Hands a file to the host as raw bytes and answers the deposit's id, which
// the one command that reads it names (a deposit serves once).
export async function deposerFichier(file: Blob): Promise<HostResult<string>> {
  if (file.size > DEPOSIT_MAX_BYTES) return { ok: false, erreur: DEPOSIT_TOO_BIG, statut: 0 };
  const answer = await sendFileToHost('deposer_fichier', isDeposit, file);
  return answer.ok ? { ok: true, resultat: answer.resultat.depot } : answer;
}

// Encrypts the whole base with `phrase` and saves the file in the documents folder.
export function exporterSauvegarde(phrase: string): Promise<HostResult<SavedFile>> {
  return callHost('exporter_sauvegarde', isSavedFile, { phrase });
}

// Restores the deposited backup file, all or nothing.
export function restaurerSauvegarde(phrase: string, depot: string): Promise<HostResult<BackupRestored>> {
  return callHost('restaurer_sauvegarde', isBackupRestored, { phrase, depot });
}

// Writes this store's package into the documents folder.
export function exporterPaquetSync(): Promise<HostResult<SyncPackageExported>> {
  return callHost('exporter_paquet_sync', isSyncExported);
}

// Merges a deposited package; the conflicts it finds come back to be settled here.
export function importerPaquetSync(depot: string): Promise<HostResult<SyncPackageImported>> {
  return callHost('importer_paquet_sync', isSyncImported, { depot });
}

export function resoudreConflitSync(conflit: SyncConflict, choix: SyncChoice): Promise<HostResult<SyncConflictResolved>> {
  return callHost('resoudre_conflit_sync', isSyncResolved, { conflit, choix });
}
