// The module's table alignment settings as a document request carries them:
// what this device stored for the module, sanitised.
import { type KeyValueStore, readJsonObject } from '../lib/preferences';
import { sanitiseAlignment, type TableAlignmentSettings } from '../lib/table_alignment';

export const ALIGNMENT_KEY = 'talmor-table-align-v1';

export function storedAlignment(store: KeyValueStore | null, moduleId: string): TableAlignmentSettings {
  const all = readJsonObject(store, ALIGNMENT_KEY);
  return sanitiseAlignment(all !== null && Object.hasOwn(all, moduleId) ? all[moduleId] : undefined);
}
