// One typed function per host command the interface uses (docs/host_api.md).
import { isObject } from '../lib/objects';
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
  lireTable: (moduleId, entrainement) => callHost<Fiche[]>('lire_table', { moduleId, entrainement }),
  lireModeleFormulaire: (moduleId, devise) => callHost<FormModel>('lire_modele_formulaire', { moduleId, devise }),
  enregistrerFiche: (moduleId, fiche, entrainement, versionLue, restaurer = false) =>
    callHost<Fiche>('enregistrer_fiche', { moduleId, fiche, entrainement, restaurer, versionLue }),
  supprimerFiches: (moduleId, ids) => callHost<RecordsDeleted>('supprimer_fiches', { moduleId, ids }),
  compterEnregistrements: () => callHost<RecordCounts>('compter_enregistrements'),
  composerDocument: (request) => callHost<unknown>('composer_document', request),
  enregistrerPdf: (request, action) => callHost<SavedPdf>('enregistrer_pdf', { ...request, action }),
  exporterCsv: async (moduleId, ids, entrainement) =>
    checked(await callHost<unknown>('exporter_csv', { moduleId, ids, entrainement }), isCsvExported),
  lienWhatsApp: (moduleId, id, entrainement) => callHost<string>('lien_whatsapp', { moduleId, id, entrainement }),
  onRecordsChanged: followStoreChanges,
};

function records(): RecordsBackend {
  return installedRecordsBackend() ?? HOST_RECORDS;
}

export function lireContexte(): Promise<HostResult<HostContext>> {
  return callHost<HostContext>('lire_contexte');
}

export function creerProprietaire(
  identifiant: string,
  pin: string,
  structure: Structure,
): Promise<HostResult<SessionInfo>> {
  return callHost<SessionInfo>('creer_proprietaire', { identifiant, pin, structure });
}

export function deverrouiller(identifiant: string, pin: string): Promise<HostResult<SessionInfo>> {
  return callHost<SessionInfo>('deverrouiller', { identifiant, pin });
}

export function verrouiller(): Promise<HostResult<null>> {
  return callHost<null>('verrouiller');
}

export function compterEnregistrements(): Promise<HostResult<RecordCounts>> {
  return records().compterEnregistrements();
}

export function chargerExemples(): Promise<HostResult<ExamplesLoaded>> {
  return callHost<ExamplesLoaded>('charger_exemples');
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
  return callHost<Structure>('enregistrer_parametres', { structure });
}

export function effacerExemples(): Promise<HostResult<RecordsDeleted>> {
  return callHost<RecordsDeleted>('effacer_exemples');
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
  return callHost<UpdateCheck>('verifier_mises_a_jour');
}

// Takes the preventive backup, downloads, checks and starts the installer.
export function installerMiseAJour(manifeste: UpdateManifest): Promise<HostResult<UpdateInstall>> {
  return callHost<UpdateInstall>('installer_mise_a_jour', { manifeste });
}

export function ouvrirUrlExterne(url: string): Promise<HostResult<null>> {
  return callHost<null>('ouvrir_url_externe', { url });
}

// The journal screen lists at most this many entries.
export const JOURNAL_ENTRIES_SHOWN = 80;
// Entries are short texts and hashes; anything longer is not one of ours.
const JOURNAL_TEXT_LIMIT = 2000;

const JOURNAL_TEXTS = [
  'id',
  'horodatage',
  'utilisateur',
  'action',
  'cible',
  'details',
  'hash_precedent',
  'hash_courant',
] as const satisfies readonly (keyof JournalEntry)[];

function isJournalEntry(value: unknown): value is JournalEntry {
  return (
    isObject(value) &&
    JOURNAL_TEXTS.every((member) => {
      const text = value[member];
      return typeof text === 'string' && text.length <= JOURNAL_TEXT_LIMIT;
    })
  );
}

function isVerification(value: unknown): value is JournalVerification {
  if (!isObject(value)) return false;
  const { intact, total, anomalieIndex, message } = value;
  const count = (n: unknown) => typeof n === 'number' && Number.isSafeInteger(n) && n >= 0;
  return (
    typeof intact === 'boolean' &&
    count(total) &&
    (anomalieIndex === undefined || count(anomalieIndex)) &&
    typeof message === 'string' &&
    message.length <= JOURNAL_TEXT_LIMIT
  );
}

// A result of the right command in the wrong shape is refused like any
// unreadable answer, so the screen never draws half an entry.
export function checked<T>(answer: HostResult<unknown>, valid: (value: unknown) => value is T): HostResult<T> {
  if (!answer.ok) return answer;
  if (valid(answer.resultat)) return { ok: true, resultat: answer.resultat };
  return { ok: false, erreur: "Réponse inattendue de l'application hôte.", statut: 200 };
}

// The newest entries first, at most JOURNAL_ENTRIES_SHOWN.
export async function lireJournal(): Promise<HostResult<JournalEntry[]>> {
  return checked(
    await callHost<unknown>('lire_journal'),
    (value): value is JournalEntry[] =>
      Array.isArray(value) && value.length <= JOURNAL_ENTRIES_SHOWN && value.every(isJournalEntry),
  );
}

// Verifies the whole chain, not only the entries listed.
export async function verifierJournal(): Promise<HostResult<JournalVerification>> {
  return checked(await callHost<unknown>('verifier_journal'), isVerification);
}

// Counts and messages of the exchange commands; a message is one sentence or two
// and a path.
const MESSAGE_LIMIT = 5000;

const isCount = (n: unknown) => typeof n === 'number' && Number.isSafeInteger(n) && n >= 0;
const isMessage = (text: unknown) => typeof text === 'string' && text.length <= MESSAGE_LIMIT;

function isCsvExported(value: unknown): value is CsvExported {
  if (!isObject(value)) return false;
  const { chemin, nomFichier, lignes, message } = value;
  return isMessage(chemin) && isMessage(nomFichier) && isCount(lignes) && isMessage(message);
}

function isCsvImported(value: unknown): value is CsvImported {
  if (!isObject(value)) return false;
  const { importees, refusees, message } = value;
  return isCount(importees) && isCount(refusees) && isMessage(message);
}

// Writes the records of `ids`, in that order, as the module's CSV file.
export function exporterCsv(moduleId: string, ids: string[], entrainement: boolean): Promise<HostResult<CsvExported>> {
  return records().exporterCsv(moduleId, ids, entrainement);
}

// Creates one record per line of the deposited CSV file.
export async function importerCsv(
  moduleId: string,
  depot: string,
  entrainement: boolean,
): Promise<HostResult<CsvImported>> {
  return checked(await callHost<unknown>('importer_csv', { moduleId, depot, entrainement }), isCsvImported);
}

// The host takes deposits up to this size; a bigger file is refused before a
// byte of it is sent.
export const DEPOSIT_MAX_BYTES = 1024 * 1024 * 1024;
export const DEPOSIT_TOO_BIG = 'Fichier trop volumineux : 1024 Mio au plus.';

const isDepositId = (text: unknown): text is string => typeof text === 'string' && /^[0-9a-f]{32}$/.test(text);

// Hands a file to the host as raw bytes and answers the deposit's id, which
// the one command that reads it names (a deposit serves once).
export async function deposerFichier(file: Blob): Promise<HostResult<string>> {
  if (file.size > DEPOSIT_MAX_BYTES) return { ok: false, erreur: DEPOSIT_TOO_BIG, statut: 0 };
  const answer = checked(
    await sendFileToHost<unknown>('deposer_fichier', file),
    (value): value is { depot: string } => isObject(value) && isDepositId(value['depot']),
  );
  return answer.ok ? { ok: true, resultat: answer.resultat.depot } : answer;
}

function isSavedFile(value: unknown): value is SavedFile {
  return isObject(value) && isMessage(value['chemin']) && isMessage(value['nomFichier']);
}

function isBackupRestored(value: unknown): value is BackupRestored {
  if (!isObject(value)) return false;
  const { modules, fiches, structure, message } = value;
  return isCount(modules) && isCount(fiches) && (structure === null || isObject(structure)) && isMessage(message);
}

// Encrypts the whole base with `phrase` and saves the file in the documents folder.
export async function exporterSauvegarde(phrase: string): Promise<HostResult<SavedFile>> {
  return checked(await callHost<unknown>('exporter_sauvegarde', { phrase }), isSavedFile);
}

// Restores the deposited backup file, all or nothing.
export async function restaurerSauvegarde(phrase: string, depot: string): Promise<HostResult<BackupRestored>> {
  return checked(await callHost<unknown>('restaurer_sauvegarde', { phrase, depot }), isBackupRestored);
}

// A record id or a table name; anything longer is not one of ours.
const SYNC_NAME_LIMIT = 200;

const isName = (text: unknown) => typeof text === 'string' && text.length > 0 && text.length <= SYNC_NAME_LIMIT;

export function isSyncConflict(value: unknown): value is SyncConflict {
  if (!isObject(value)) return false;
  const { table, id, local, distant, source } = value;
  return isName(table) && isName(id) && isObject(local) && isObject(distant) && (source === 'paquet' || source === 'wifi');
}

function isSyncExported(value: unknown): value is SyncPackageExported {
  if (!isObject(value) || !isSavedFile(value)) return false;
  return isCount(value['suppressions']) && isMessage(value['message']);
}

function isSyncImported(value: unknown): value is SyncPackageImported {
  if (!isObject(value)) return false;
  const { ajoutes, remplaces, supprimes, nonRepris, conflits, message } = value;
  return (
    [ajoutes, remplaces, supprimes, nonRepris].every(isCount) &&
    Array.isArray(conflits) &&
    conflits.every(isSyncConflict) &&
    isMessage(message)
  );
}

function isSyncResolved(value: unknown): value is SyncConflictResolved {
  return isObject(value) && isCount(value['version']) && isMessage(value['message']);
}

// Writes this store's package into the documents folder.
export async function exporterPaquetSync(): Promise<HostResult<SyncPackageExported>> {
  return checked(await callHost<unknown>('exporter_paquet_sync'), isSyncExported);
}

// Merges a deposited package; the conflicts it finds come back to be settled here.
export async function importerPaquetSync(depot: string): Promise<HostResult<SyncPackageImported>> {
  return checked(await callHost<unknown>('importer_paquet_sync', { depot }), isSyncImported);
}

export async function resoudreConflitSync(
  conflit: SyncConflict,
  choix: SyncChoice,
): Promise<HostResult<SyncConflictResolved>> {
  return checked(await callHost<unknown>('resoudre_conflit_sync', { conflit, choix }), isSyncResolved);
}
