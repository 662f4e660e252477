// What the principal describes to a collaborator's page (profile, modules,
// countries, the role's rights) turned into the context the screens use.
import type {
  AppProfile,
  Country,
  HostContext,
  ModuleDefinition,
  RolePermissions,
  ServerStatus,
  Structure,
} from '../host/types';
import { countryByCode } from '../lib/countries';
import { isObject } from '../lib/objects';

export interface PrincipalDescription {
  profil: AppProfile;
  modules: ModuleDefinition[];
  pays: Country[];
  permissions: RolePermissions;
}

const RIGHTS = ['peutEcrire', 'peutSupprimer', 'peutGererEquipe', 'peutGererParametres', 'peutVoirAudit'] as const;

export function readDescription(value: unknown): PrincipalDescription | null {
  if (!isObject(value)) return null;
  const { profil, modules, pays, permissions } = value;
  if (!isObject(profil) || typeof profil['nom'] !== 'string') return null;
  if (!Array.isArray(modules) || !modules.every((module) => isObject(module) && typeof module['table'] === 'string')) {
    return null;
  }
  if (!Array.isArray(pays) || !pays.every(isObject)) return null;
  if (!isObject(permissions) || !RIGHTS.every((right) => typeof permissions[right] === 'boolean')) return null;
  return {
    profil: profil as unknown as AppProfile,
    modules: modules as unknown as ModuleDefinition[],
    pays: pays as unknown as Country[],
    permissions: permissions as unknown as RolePermissions,
  };
}

// Team, journal and settings screens belong to the principal: never offered here.
export function collaboratorRights(permissions: RolePermissions): RolePermissions {
  return { ...permissions, peutGererEquipe: false, peutGererParametres: false, peutVoirAudit: false };
}

// The organisation settings a principal starts with, for its country list.
function defaultStructure(pays: readonly Country[]): Structure {
  const country = countryByCode(pays, 'CG');
  return {
    nomOrganisme: 'Mon Entreprise',
    niveaux: [],
    paysCode: country.code,
    devise: country.deviseAffichee,
    mentionsDroite: `${country.nom}\nDevise : ${country.deviseAffichee} (${country.devise})`,
    villeSignature: 'Brazzaville',
    signataireTitre: '',
    signataireNom: '',
    signataireFonction: 'Le Responsable',
    afficherLogo: false,
    apposerSignature: false,
    apposerCachet: false,
  };
}

const IMAGES = ['logoDataUrl', 'signatureDataUrl', 'cachetDataUrl'] as const;

// The received settings over the defaults, member by member, each only when
// it has the default's type.
export function structureOver(pays: readonly Country[], received: Record<string, unknown>): Structure {
  const structure = defaultStructure(pays);
  const target = structure as unknown as Record<string, unknown>;
  for (const [key, fallback] of Object.entries(target)) {
    const value = received[key];
    const sameType = Array.isArray(fallback)
      ? Array.isArray(value) && value.every((item) => typeof item === 'string')
      : typeof value === typeof fallback;
    if (sameType) target[key] = value;
  }
  for (const key of IMAGES) {
    const value = received[key];
    if (typeof value === 'string') structure[key] = value;
  }
  return structure;
}

const NO_SERVER: ServerStatus = { actif: false, ip: '', port: 0, url_base: '', sessions: [], revision: 0 };

export function collaboratorContext(description: PrincipalDescription, structure: Structure): HostContext {
  const { profil, modules, pays } = description;
  return { profil, modules, pays, structure, comptes: [], session: null, serveurWifi: NO_SERVER };
}
