// The check of each answer type of types.ts (shapes of tests/vectors/host_api.json).
import { type Check, count, dataUrl, decimal, either, flag, isNull, listOf, matching, type Members, nullable, oneOf, optional, recordOf, shape, text } from './answer_checks';
import { isObject } from '../lib/objects';
import type {
  AppProfile,
  BackupRestored,
  ChangeLogVersion,
  Country,
  CsvExported,
  CsvImported,
  ExamplesLoaded,
  Fiche,
  FieldDefinition,
  FormFieldModel,
  FormModel,
  HostContext,
  HostSession,
  IndicatorDefinition,
  JournalEntry,
  JournalVerification,
  MakerIdentity,
  ModuleDefinition,
  PhoneColumnModel,
  PublicAccount,
  RecordCounts,
  RecordsDeleted,
  RolePermissions,
  SavedFile,
  ServerStatus,
  SessionInfo,
  Structure,
  SyncConflict,
  SyncConflictResolved,
  SyncPackageExported,
  SyncPackageImported,
  TeamSession,
  UpdateCheck,
  UpdateInstall,
  UpdateManifest,
} from './types';

export const isFiche = (value: unknown): value is Fiche => isObject(value);
export const isFiches = listOf(isFiche);
export const isWhatsAppLink = matching(/^https:\/\/wa\.me\//);

const alignment = oneOf('left', 'right', 'center');

export const publicAccountMembers: Members<PublicAccount> = {
  id: text,
  identifiant: text,
  nom_complet: text,
  role: text,
  libelle_role: text,
  actif: flag,
};
const isPublicAccount = shape<PublicAccount>(publicAccountMembers);

const isPermissions = shape<RolePermissions>({
  peutEcrire: flag,
  peutSupprimer: flag,
  peutGererEquipe: flag,
  peutGererParametres: flag,
  peutVoirAudit: flag,
});

const hostSessionMembers: Members<HostSession> = { compte: isPublicAccount, permissions: isPermissions };
const isHostSession = shape<HostSession>(hostSessionMembers);
export const isSessionInfo = shape<SessionInfo>({ ...hostSessionMembers, session: text });

const isTeamSession = shape<TeamSession>({
  token: text,
  compte_id: text,
  identifiant: text,
  nom_complet: text,
  role: text,
  device_label: text,
  cree_le_ms: count,
  derniere_activite_ms: count,
  expire_le_ms: count,
  revoquee: flag,
});

export const isServerStatus = shape<ServerStatus>({
  actif: flag,
  ip: text,
  port: count,
  url_base: text,
  sessions: listOf(isTeamSession),
  revision: count,
});

export const isStructure = shape<Structure>({
  nomOrganisme: text,
  niveaux: listOf(text),
  paysCode: text,
  devise: text,
  mentionsDroite: text,
  villeSignature: text,
  signataireTitre: text,
  signataireNom: text,
  signataireFonction: text,
  afficherLogo: flag,
  logoDataUrl: optional(dataUrl),
  apposerSignature: flag,
  signatureDataUrl: optional(dataUrl),
  apposerCachet: flag,
  cachetDataUrl: optional(dataUrl),
});

const isField = shape<FieldDefinition>({
  cle: text,
  libelle: text,
  type: oneOf('texte', 'date', 'select', 'statut', 'montant', 'entier', 'textarea', 'calcule'),
  obligatoire: flag,
  court: flag,
  options: listOf(text),
  auto: either(isNull, oneOf('aujourdhui'), shape<{ code: string }>({ code: text })),
  calcule: optional(nullable(shape({ minuend: text, subtrahend: text }))),
  alignement: alignment,
});

const isIndicator = shape<IndicatorDefinition>({
  libelle: text,
  estMontant: flag,
  formule: either(
    shape<{ type: 'total' }>({ type: oneOf('total') }),
    shape<{ type: 'statut'; option: string }>({ type: oneOf('statut'), option: text }),
    shape<{ type: 'somme'; champ: string; statutExclu: string }>({
      type: oneOf('somme'),
      champ: text,
      statutExclu: text,
    }),
  ),
});

const isModule = shape<ModuleDefinition>({
  id: text,
  nom: text,
  nomCourt: text,
  icone: text,
  table: text,
  objetCentral: text,
  champs: listOf(isField),
  colonnes: listOf(text),
  triDefaut: shape({ colonne: text, sens: oneOf('asc', 'desc') }),
  indicateurs: listOf(isIndicator),
  documents: listOf(shape({ id: text, nom: text, format: text, signable: flag })),
});

const isProfile = shape<AppProfile>({
  nom: text,
  finalite: text,
  identifiantPaquet: text,
  version: text,
  codeCourt: text,
  editeur: shape<MakerIdentity>({
    marque: text,
    slogan: text,
    titreManager: text,
    nomManager: text,
    site: text,
    assistanceWhatsApp: text,
  }),
  nouveautes: listOf(
    shape<ChangeLogVersion>({
      version: text,
      date: text,
      resume: text,
      changements: listOf(
        shape({ categorie: oneOf('Nouveautés', 'Améliorations', 'Corrections'), texte: text }),
      ),
    }),
  ),
});

const isCountry = shape<Country>({
  nom: text,
  code: text,
  indicatif: text,
  devise: text,
  deviseAffichee: text,
  mentionsDroite: text,
});

export const isHostContext = shape<HostContext>({
  profil: isProfile,
  modules: listOf(isModule),
  pays: listOf(isCountry),
  structure: isStructure,
  comptes: listOf(isPublicAccount),
  session: nullable(isHostSession),
  serveurWifi: isServerStatus,
});

export const isRecordCounts: Check<RecordCounts> = recordOf(count);
export const isExamplesLoaded = shape<ExamplesLoaded>({ crees: count });
export const isRecordsDeleted = shape<RecordsDeleted>({ supprimes: count });

export const isFormModel = shape<FormModel>({
  champs: listOf(
    shape<FormFieldModel>({
      cle: text,
      label: text,
      labelComplet: text,
      placeholder: text,
      hint: text,
      tooltip: text,
      largeurEmEstimee: decimal,
      compatibleDemiColonne: flag,
      compatibleTiersColonne: flag,
      profil: text,
      poidsBase: decimal,
      ligneIndex: count,
      pourcentage: decimal,
      largeurTelephone: oneOf('full', 'half', 'third'),
    }),
  ),
  colonnesTelephone: listOf(shape<PhoneColumnModel>({ cle: text, libelleCourt: text, alignement: alignment })),
});

const savedFileMembers: Members<SavedFile> = { chemin: text, nomFichier: text };
export const isSavedFile = shape<SavedFile>(savedFileMembers);

export const isCsvExported = shape<CsvExported>({ ...savedFileMembers, lignes: count, message: text });
export const isCsvImported = shape<CsvImported>({ importees: count, refusees: count, message: text });

export const isBackupRestored = shape<BackupRestored>({
  modules: count,
  fiches: count,
  structure: nullable(isStructure),
  message: text,
});

// The journal screen lists at most this many entries.
export const JOURNAL_ENTRIES_SHOWN = 80;

export const isJournal = listOf(
  shape<JournalEntry>({
    id: text,
    horodatage: text,
    utilisateur: text,
    action: text,
    cible: text,
    details: text,
    hash_precedent: text,
    hash_courant: text,
  }),
  undefined,
  JOURNAL_ENTRIES_SHOWN,
);

export const isJournalVerification = shape<JournalVerification>({
  intact: flag,
  total: count,
  anomalieIndex: optional(count),
  message: text,
});

export const isSyncConflict = shape<SyncConflict>({
  table: text,
  id: text,
  local: isFiche,
  distant: isFiche,
  source: oneOf('paquet', 'wifi'),
});

export const isSyncExported = shape<SyncPackageExported>({ ...savedFileMembers, suppressions: count, message: text });

export const isSyncImported = shape<SyncPackageImported>({
  ajoutes: count,
  remplaces: count,
  supprimes: count,
  nonRepris: count,
  conflits: listOf(isSyncConflict),
  message: text,
});

export const isSyncResolved = shape<SyncConflictResolved>({ version: count, message: text });

const isManifest = shape<UpdateManifest>({
  latest_version: text,
  sha256_binaire: text,
  size_bytes: optional(decimal),
});

export const isUpdateCheck = shape<UpdateCheck>({
  ok: flag,
  miseAJourDisponible: flag,
  versionActuelle: text,
  derniereVersion: text,
  message: text,
  manifeste: optional(isManifest),
  manifesteRecu: flag,
});

export const isUpdateInstall = shape<UpdateInstall>({ ok: flag, cheminLocal: text, message: text });
