// Shapes exchanged with the host API (docs/host_api.md).

export type Role = 'proprietaire' | 'gestionnaire' | 'operateur' | 'lecteur' | string;

export interface PublicAccount {
  id: string;
  identifiant: string;
  nom_complet: string;
  role: Role;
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

export interface ServerStatus {
  actif: boolean;
  ip: string;
  port: number;
  url_base: string;
  sessions: unknown[];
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
}

export type IndicatorFormula =
  | { type: 'total' }
  | { type: 'statut'; option: string }
  | { type: 'somme'; champ: string };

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
}

export interface Country {
  nom: string;
  code: string;
  indicatif: string;
  devise: string;
  deviseAffichee: string;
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

// Every host call settles to one of these; failures are values, never thrown.
export type HostResult<T> =
  | { ok: true; resultat: T }
  | { ok: false; erreur: string; statut: number };
