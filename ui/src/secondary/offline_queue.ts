// The collaborator's changes not yet accepted by the principal, oldest first,
// kept in the preferences store so that they outlive the page and the session.
import type { Fiche } from '../host/types';
import { isObject } from '../lib/objects';
import type { KeyValueStore } from '../lib/preferences';
import { readPreference } from '../lib/preferences';

export const OFFLINE_QUEUE_KEY = 'talmor-wifi-offline-queue';
// Beyond this many waiting changes the device refuses new ones rather than
// filling the browser's storage; a synchronisation empties it.
export const OFFLINE_QUEUE_LIMIT = 500;
export const OFFLINE_QUEUE_FULL =
  "File d'attente hors ligne pleine (500 opérations) : reconnectez-vous au Wi-Fi et synchronisez avant de continuer.";
export const OFFLINE_QUEUE_NOT_STORED =
  "Stockage du navigateur plein : l'opération n'a pas pu être mise en attente.";

export interface UpsertRequest {
  op_uuid: string;
  type: 'upsert';
  table: string;
  record: Fiche;
  base_version?: number;
  cree_le: string;
}

export interface DeleteRequest {
  op_uuid: string;
  type: 'delete';
  table: string;
  id: string;
  cree_le: string;
}

export type ChangeRequest = UpsertRequest | DeleteRequest;

export type Tables = Record<string, Fiche[]>;

const isText = (value: unknown): value is string => typeof value === 'string' && value !== '';

// A queued entry as written by this interface; anything else in the stored
// list (hand-edited, from an older page) is left out.
function isChangeRequest(value: unknown): value is ChangeRequest {
  if (!isObject(value) || !isText(value['op_uuid']) || !isText(value['table'])) return false;
  if (value['type'] === 'delete') return isText(value['id']);
  return value['type'] === 'upsert' && isObject(value['record']) && isText(value['record']['id']);
}

export function parseQueue(text: string | null): ChangeRequest[] {
  if (text === null) return [];
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return [];
  }
  return Array.isArray(value) ? value.filter(isChangeRequest) : [];
}

export function readQueue(store: KeyValueStore | null): ChangeRequest[] {
  return parseQueue(readPreference(store, OFFLINE_QUEUE_KEY));
}

// False when the store refused the list (full, disabled): the caller must not
// act as if the changes were kept.
export function writeQueue(store: KeyValueStore | null, queue: readonly ChangeRequest[]): boolean {
  if (store === null) return false;
  try {
    if (queue.length === 0) store.removeItem(OFFLINE_QUEUE_KEY);
    else store.setItem(OFFLINE_QUEUE_KEY, JSON.stringify(queue));
    return true;
  } catch {
    return false;
  }
}

export function changeId(change: ChangeRequest): string {
  return change.type === 'delete' ? change.id : String(change.record['id']);
}

// Lays one change over a copy of the tables: an upsert replaces the record of
// the same id or goes to the head of the list, a delete removes its id.
function applyChange(tables: Tables, change: ChangeRequest): void {
  const rows = tables[change.table] ?? [];
  const id = changeId(change);
  if (change.type === 'delete') {
    tables[change.table] = rows.filter((row) => row['id'] !== id);
    return;
  }
  const at = rows.findIndex((row) => row['id'] === id);
  tables[change.table] = at === -1 ? [change.record, ...rows] : rows.map((row, i) => (i === at ? change.record : row));
}

export function overlayQueue(received: Tables, queue: readonly ChangeRequest[]): Tables {
  const tables: Tables = { ...received };
  for (const change of queue) applyChange(tables, change);
  return tables;
}
