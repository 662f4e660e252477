// The form models the principal computed for this device, kept in the
// preferences store so that a form opens without the network, even for a
// module not opened since the sign-in. Models depend on the module and the
// currency only, never on the account.
import type { FormModel } from '../host/types';
import { isObject } from '../lib/objects';
import { type KeyValueStore, readJsonObject, writeJson } from '../lib/preferences';

export const KEPT_FORM_MODELS_KEY = 'talmor-wifi-modeles-formulaires';
// A few currencies for each module; the oldest entries go first beyond this.
export const KEPT_FORM_MODELS_LIMIT = 40;

interface KeptModel {
  cle: string;
  modele: FormModel;
}

const keyOf = (moduleId: string, devise: string) => JSON.stringify([moduleId, devise]);

// A model as the principal sends it; a hand-edited entry reads as absent.
function isFormModel(value: unknown): value is FormModel {
  return (
    isObject(value) &&
    Array.isArray(value['champs']) &&
    value['champs'].every(isObject) &&
    Array.isArray(value['colonnesTelephone'])
  );
}

function readKept(store: KeyValueStore | null): KeptModel[] {
  const entries = readJsonObject(store, KEPT_FORM_MODELS_KEY)?.['modeles'];
  if (!Array.isArray(entries)) return [];
  return entries.filter(
    (entry): entry is KeptModel => isObject(entry) && typeof entry['cle'] === 'string' && isFormModel(entry['modele']),
  );
}

export function readKeptFormModel(store: KeyValueStore | null, moduleId: string, devise: string): FormModel | null {
  const key = keyOf(moduleId, devise);
  return readKept(store).find((entry) => entry.cle === key)?.modele ?? null;
}

// Newest last; a store that refuses keeps what it had (the form then needs
// the network, as before).
export function keepFormModel(store: KeyValueStore | null, moduleId: string, devise: string, modele: FormModel): void {
  const key = keyOf(moduleId, devise);
  const kept = readKept(store).filter((entry) => entry.cle !== key);
  kept.push({ cle: key, modele });
  writeJson(store, KEPT_FORM_MODELS_KEY, { modeles: kept.slice(-KEPT_FORM_MODELS_LIMIT) });
}
