// Form display preferences: input height and label gap, one set for wide
// screens and one for phone-sized ones, per machine and per account.
import { type KeyValueStore, readJsonObject, writePreference } from '../lib/preferences';

export interface FormDisplayPrefs {
  hauteurChampPx: number;
  espacementLibellePx: number;
  personnaliseParUtilisateur: boolean;
  versionSchema: 2;
}

const HEIGHT_RANGE = { min: 40, max: 56 };
const GAP_RANGE = { min: 2, max: 16 };
const WIDE_DEFAULTS = { hauteurChampPx: 44, espacementLibellePx: 8 };
const PHONE_DEFAULTS = { hauteurChampPx: 40, espacementLibellePx: 2 };

export function formDisplayDefaults(phone: boolean): FormDisplayPrefs {
  return {
    ...(phone ? PHONE_DEFAULTS : WIDE_DEFAULTS),
    personnaliseParUtilisateur: false,
    versionSchema: 2,
  };
}

export function formDisplayKeys(phone: boolean, accountId: string | null): { machine: string; compte: string | null } {
  const machine = phone ? 'talmor-form-affichage-android' : 'talmor-form-affichage';
  return { machine, compte: accountId === null ? null : `${machine}-${accountId}` };
}

function clamp(value: number, range: { min: number; max: number }): number {
  return Math.round(Math.min(range.max, Math.max(range.min, value)));
}

// A value that is not a number, or is zero, takes the size's default.
function usable(value: unknown, fallback: number): number {
  return typeof value === 'number' && Number.isFinite(value) && value !== 0 ? value : fallback;
}

function storedObject(store: KeyValueStore | null, phone: boolean, accountId: string | null) {
  const keys = formDisplayKeys(phone, accountId);
  const own = keys.compte === null ? null : readJsonObject(store, keys.compte);
  return own ?? readJsonObject(store, keys.machine);
}

function writeBoth(store: KeyValueStore | null, prefs: FormDisplayPrefs, phone: boolean, accountId: string | null) {
  const keys = formDisplayKeys(phone, accountId);
  const text = JSON.stringify(prefs);
  writePreference(store, keys.machine, text);
  if (keys.compte !== null) writePreference(store, keys.compte, text);
}

// The account's value when present, else the machine's, clamped. On a
// phone-sized screen an untouched 44 / 8 pair is the wide defaults carried
// over: the phone defaults replace it and are written back.
export function readFormDisplay(store: KeyValueStore | null, phone: boolean, accountId: string | null): FormDisplayPrefs {
  const defaults = formDisplayDefaults(phone);
  const stored = storedObject(store, phone, accountId);
  if (stored === null) return defaults;
  const personnalise = stored['personnaliseParUtilisateur'] === true;
  if (
    phone &&
    !personnalise &&
    stored['hauteurChampPx'] === WIDE_DEFAULTS.hauteurChampPx &&
    stored['espacementLibellePx'] === WIDE_DEFAULTS.espacementLibellePx
  ) {
    writeBoth(store, defaults, phone, accountId);
    return defaults;
  }
  return {
    hauteurChampPx: clamp(usable(stored['hauteurChampPx'], defaults.hauteurChampPx), HEIGHT_RANGE),
    espacementLibellePx: clamp(usable(stored['espacementLibellePx'], defaults.espacementLibellePx), GAP_RANGE),
    personnaliseParUtilisateur: personnalise,
    versionSchema: 2,
  };
}

// Clamps again, hands the values to the style sheet and stores them for the
// machine and the account; the "customised" mark keeps its stored value.
export function applyFormDisplay(
  store: KeyValueStore | null,
  prefs: FormDisplayPrefs,
  phone: boolean,
  accountId: string | null,
  root: { style: { setProperty(name: string, value: string): void } },
): FormDisplayPrefs {
  const applied: FormDisplayPrefs = {
    hauteurChampPx: clamp(prefs.hauteurChampPx, HEIGHT_RANGE),
    espacementLibellePx: clamp(prefs.espacementLibellePx, GAP_RANGE),
    personnaliseParUtilisateur: storedObject(store, phone, accountId)?.['personnaliseParUtilisateur'] === true,
    versionSchema: 2,
  };
  root.style.setProperty('--champ-hauteur', `${applied.hauteurChampPx}px`);
  root.style.setProperty('--libelle-ecart', `${applied.espacementLibellePx}px`);
  writeBoth(store, applied, phone, accountId);
  return applied;
}
