// Shapes exchanged with the host API (docs/host_api.md).

export type Role = 'proprietaire' | 'gestionnaire' | 'operateur' | 'lecteur' | string;

export interface PublicAccount {
  id: string;
  identifiant: string;
  nom_complet: string;
  role: Role;
  // The role as every screen names it ("Propriétaire", "Lecteur"...).
  libelle_role: string;
  actif: boolean;
}

export interface RolePermissions {
  peutEcrire: boolean;
  peutSupprimer: boolean;
  peutGererEquipe: boolean;
  peutGererParametres: boolean;
  peutVoirAudit: boolean;
}

export interface SessionInfo {
  session: string;
  compte: PublicAccount;
  permissions: RolePermissions;
}

// A collaborator's device signed in to the local-network server.
export interface TeamSession {
  token: string;
  compte_id: string;
  identifiant: string;
  nom_complet: string;
  role: string;
  device_label: string;
  cree_le_ms: number;
  derniere_activite_ms: number;
  expire_le_ms: number;
  revoquee: boolean;
}

// The local-network server; `url_base` is empty while it is stopped and
// `sessions` holds the devices active now.
export interface ServerStatus {
  actif: boolean;
  ip: string;
  port: number;
  url_base: string;
  sessions: TeamSession[];
  revision: number;
}

export type FieldType =
  | 'texte'
  | 'date'
  | 'select'
  | 'statut'
  | 'montant'
  | 'entier'
  | 'textarea'
  | 'calcule';

export type AutoRule = null | 'aujourdhui' | { code: string };

export interface FieldDefinition {
  cle: string;
  libelle: string;
  type: FieldType;
  obligatoire: boolean;
  court: boolean;
  options: string[];
  auto: AutoRule;
  // For `calcule` fields: the value is max(0, minuend - subtrahend), each
  // operand a field of the same record read as a number (0 when it is not one).
  calcule?: ComputedFormula | null;
  // How its list column aligns: amounts and whole numbers right, status and
  // dates centred, the rest left.
  alignement: ColumnAlignment;
}

export interface ComputedFormula {
  minuend: string;
  subtrahend: string;
}

export type IndicatorFormula =
  | { type: 'total' }
  | { type: 'statut'; option: string }
  // The records of status `statutExclu` (cancelled ones) add nothing to a sum.
  | { type: 'somme'; champ: string; statutExclu: string };

export interface IndicatorDefinition {
  libelle: string;
  estMontant: boolean;
  formule: IndicatorFormula;
}

export interface ModuleDefinition {
  id: string;
  nom: string;
  nomCourt: string;
  icone: string;
  table: string;
  objetCentral: string;
  champs: FieldDefinition[];
  colonnes: string[];
  triDefaut: { colonne: string; sens: 'asc' | 'desc' };
  indicateurs: IndicatorDefinition[];
  documents: { id: string; nom: string; format: string; signable: boolean }[];
}

export interface AppProfile {
  nom: string;
  finalite: string;
  identifiantPaquet: string;
  version: string;
  codeCourt: string;
  editeur: MakerIdentity;
  // The news journal built into the program, newest first.
  nouveautes: ChangeLogVersion[];
}

export interface MakerIdentity {
  marque: string;
  slogan: string;
  titreManager: string;
  nomManager: string;
  site: string;
  // The support line as people read it ("+242 06 600 00 00").
  assistanceWhatsApp: string;
}

export type ChangeCategory = 'Nouveautés' | 'Améliorations' | 'Corrections';

export interface ChangeLogVersion {
  version: string;
  date: string;
  resume: string;
  changements: { categorie: ChangeCategory; texte: string }[];
}

// The fields of an update manifest the screen shows; the host checked it.
export interface UpdateManifest {
  latest_version: string;
  sha256_binaire: string;
  size_bytes?: number;
  [member: string]: unknown;
}

export interface UpdateCheck {
  ok: boolean;
  miseAJourDisponible: boolean;
  versionActuelle: string;
  derniereVersion: string;
  message: string;
  manifeste?: UpdateManifest;
  // A manifest was read: the page stores the moment of the check.
  manifesteRecu: boolean;
}

export interface UpdateInstall {
  ok: boolean;
  cheminLocal: string;
  message: string;
}

export interface Country {
  nom: string;
  code: string;
  indicatif: string;
  devise: string;
  deviseAffichee: string;
  // The A4 header choosing this country writes into `mentionsDroite`.
  mentionsDroite: string;
}

export interface Structure {
  nomOrganisme: string;
  niveaux: string[];
  paysCode: string;
  devise: string;
  mentionsDroite: string;
  villeSignature: string;
  signataireTitre: string;
  signataireNom: string;
  signataireFonction: string;
  afficherLogo: boolean;
  logoDataUrl?: string;
  apposerSignature: boolean;
  signatureDataUrl?: string;
  apposerCachet: boolean;
  cachetDataUrl?: string;
}

export interface HostContext {
  profil: AppProfile;
  modules: ModuleDefinition[];
  pays: Country[];
  structure: Structure;
  comptes: PublicAccount[];
  // The open session of this window, when its id is still alive in the host.
  session: HostSession | null;
  serveurWifi: ServerStatus;
}

export type RecordCounts = Record<string, number>;

// The open session as `lire_contexte` reports it (its id stays in sessionStorage).
export type HostSession = Omit<SessionInfo, 'session'>;

export interface ExamplesLoaded {
  crees: number;
}

// A module record as stored: its business fields plus the system fields
// (`id`, `op_uuid`, `version_enregistrement`, `cree_le`, `modifie_le`,
// `est_exemple`, `est_formation`).
export type Fiche = Record<string, unknown>;

export type ColumnAlignment = 'left' | 'right' | 'center';

// One field of the record form as the host lays it out for the current currency.
export interface FormFieldModel {
  cle: string;
  label: string;
  labelComplet: string;
  placeholder: string;
  hint: string;
  tooltip: string;
  largeurEmEstimee: number;
  compatibleDemiColonne: boolean;
  compatibleTiersColonne: boolean;
  profil: string;
  poidsBase: number;
  ligneIndex: number;
  pourcentage: number;
  largeurTelephone: 'full' | 'half' | 'third';
}

// A column of the compact list on phones.
export interface PhoneColumnModel {
  cle: string;
  libelleCourt: string;
  alignement: ColumnAlignment;
}

export interface FormModel {
  champs: FormFieldModel[];
  colonnesTelephone: PhoneColumnModel[];
}

export interface RecordsDeleted {
  supprimes: number;
}

// What a document request names; the host composes the A4 document from it.
// Module documents carry the device's alignment settings and the list order.
export interface DocumentRequest {
  document: 'module' | 'synthese' | 'journal' | 'equipe' | 'sujet' | 'corrige' | 'guide';
  orientation: 'portrait' | 'landscape';
  moduleId?: string;
  typeDocument?: 'fiche' | 'liste' | 'vierge';
  ids?: string[];
  titre?: string;
  alignement?: unknown;
  entrainement?: boolean;
  verifie?: boolean;
}

export type PdfAction = 'enregistrer' | 'ouvrir' | 'partager';

// A file the host saved in the application's folder of the documents folder.
export interface SavedFile {
  chemin: string;
  nomFichier: string;
}

export type SavedPdf = SavedFile;

export interface CsvExported extends SavedPdf {
  lignes: number;
  message: string;
}

// `structure`: the organisation record restored, over its defaults; null when
// the file held none.
export interface BackupRestored {
  modules: number;
  fiches: number;
  structure: Structure | null;
  message: string;
}

export interface CsvImported {
  importees: number;
  refusees: number;
  message: string;
}

// Every host call settles to one of these; failures are values, never thrown.
export type HostResult<T> =
  | { ok: true; resultat: T }
  | { ok: false; erreur: string; statut: number };

// One entry of the audit journal's hash chain.
export interface JournalEntry {
  id: string;
  horodatage: string;
  utilisateur: string;
  action: string;
  cible: string;
  details: string;
  hash_precedent: string;
  hash_courant: string;
}

// The whole chain checked; `anomalieIndex` is the first bad entry's place in chain order.
export interface JournalVerification {
  intact: boolean;
  total: number;
  anomalieIndex?: number;
  message: string;
}

// Where a synchronisation conflict comes from: an imported package, or the
// principal's server refusing a change of this device (HTTP 409).
export type SyncSource = 'paquet' | 'wifi';

// One record changed on both sides at the same version.
export interface SyncConflict {
  table: string;
  id: string;
  local: Fiche;
  distant: Fiche;
  source: SyncSource;
}

export type SyncChoice = 'local' | 'distant';

export interface SyncPackageExported extends SavedPdf {
  suppressions: number;
  message: string;
}

export interface SyncPackageImported {
  ajoutes: number;
  remplaces: number;
  supprimes: number;
  nonRepris: number;
  conflits: SyncConflict[];
  message: string;
}

export interface SyncConflictResolved {
  version: number;
  message: string;
}

// An account as the team screen lists it (never a hash or salt).
export interface TeamAccount extends PublicAccount {
  premier_acces: boolean;
  telephone_whatsapp: string;
}

export type InvitationStatus = 'active' | 'reservee' | 'consommee' | 'expiree' | 'annulee' | string;

// A six-digit code that lets a collaborator join for 15 minutes.
export interface Invitation {
  code: string;
  collaborateur_id: string;
  identifiant: string;
  nom_complet: string;
  telephone_whatsapp: string;
  lien_local: string;
  cree_le: string;
  expire_le: string;
  expire_le_ms: number;
  statut: InvitationStatus;
}

export interface TeamState {
  comptes: TeamAccount[];
  invitations: Invitation[];
}

// An invitation as the team screen shows it: the ready-to-send message, the
// WhatsApp link carrying it and the QR Code of the join link (an SVG data URI).
export interface ShownInvitation {
  invitation: Invitation;
  messageInvitation: string;
  lienWhatsApp: string;
  qrCode: string;
}

export interface CollaboratorForm {
  nom_complet: string;
  identifiant: string;
  pin: string;
  mot_de_passe: string;
  telephone_whatsapp: string;
  role: string;
}

export interface CollaboratorCreated extends ShownInvitation {
  compte: TeamAccount;
  message: string;
}

export interface InvitationRenewed extends ShownInvitation {
  message: string;
}

export interface InvitationVerified {
  invitation: Invitation;
  message: string;
}

export interface AccountChanged {
  compte: TeamAccount;
  message: string;
}
