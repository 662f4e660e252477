// Training records of a collaborator's device: fictitious, kept in this
// browser's preferences store, never sent to the principal.
import type { Fiche } from '../host/types';
import { isObject } from '../lib/objects';
import { type KeyValueStore, readJsonObject, writeJson } from '../lib/preferences';

export const TRAINING_RECORDS_KEY = 'talmor-wifi-formation';
// Enough for any exercise; the store stays small.
export const TRAINING_RECORDS_LIMIT = 200;
export const TRAINING_FULL = 'Mode formation : 200 fiches fictives au plus par module sur cet appareil.';

function isRecord(value: unknown): value is Fiche {
  return isObject(value) && typeof value['id'] === 'string';
}

function readAll(store: KeyValueStore | null): Record<string, Fiche[]> {
  const stored = readJsonObject(store, TRAINING_RECORDS_KEY) ?? {};
  const tables: Record<string, Fiche[]> = {};
  for (const [table, rows] of Object.entries(stored)) {
    if (Array.isArray(rows)) tables[table] = rows.filter(isRecord);
  }
  return tables;
}

export function trainingRecords(store: KeyValueStore | null, table: string): Fiche[] {
  return readAll(store)[table] ?? [];
}

export interface TrainingStamp {
  now: Date;
  newUuid(): string;
}

// Stamped as the host stamps a record; answers the stored record, or null when the table is full.
export function saveTrainingRecord(store: KeyValueStore | null, table: string, fiche: Fiche, stamp: TrainingStamp): Fiche | null {
  const tables = readAll(store);
  const rows = tables[table] ?? [];
  const givenId = typeof fiche['id'] === 'string' && fiche['id'] !== '' ? fiche['id'] : null;
  const stored = givenId === null ? undefined : rows.find((row) => row['id'] === givenId);
  if (stored === undefined && rows.length >= TRAINING_RECORDS_LIMIT) return null;
  const version = typeof stored?.['version_enregistrement'] === 'number' ? stored['version_enregistrement'] : 0;
  const instant = stamp.now.toISOString();
  const record: Fiche = {
    ...stored,
    ...fiche,
    id: givenId ?? stamp.newUuid(),
    op_uuid: stamp.newUuid(),
    version_enregistrement: version + 1,
    cree_le: typeof stored?.['cree_le'] === 'string' ? stored['cree_le'] : instant,
    modifie_le: instant,
    est_formation: true,
    est_exemple: false,
  };
  tables[table] = stored === undefined ? [record, ...rows] : rows.map((row) => (row === stored ? record : row));
  writeJson(store, TRAINING_RECORDS_KEY, tables);
  return record;
}

export function deleteTrainingRecords(store: KeyValueStore | null, table: string, ids: readonly string[]): number {
  const tables = readAll(store);
  const rows = tables[table] ?? [];
  const kept = rows.filter((row) => !ids.includes(String(row['id'])));
  tables[table] = kept;
  writeJson(store, TRAINING_RECORDS_KEY, tables);
  return rows.length - kept.length;
}
