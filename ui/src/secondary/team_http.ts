// The collaborator's calls to the principal's team server, read into plain
// outcomes. Every path is relative to the page, so it reaches the server
// that served it.
import type { Fiche } from '../host/types';
import { isObject } from '../lib/objects';

export const NETWORK_DOWN = 'Réseau Wi-Fi temporairement inaccessible.';
export const SNAPSHOT_REVOKED = 'Session expirée ou révoquée par le Propriétaire.';
export const CHANGE_REVOKED = 'Session révoquée ou expirée.';
export const CHANGE_ROLE_REFUSED = 'Action refusée pour votre rôle.';
export const CHANGE_CONFLICT = 'Conflit de version.';
export const CHANGE_OFFLINE = 'Hors ligne : opération mise en attente de synchronisation.';

// A request that waits longer than this counts as a network failure: a
// change then waits in the queue (the server skips it if it did arrive).
const ANSWER_TIMEOUT_MS = 15_000;

export type Fetcher = (input: string, init?: RequestInit) => Promise<Response>;

export type Body = Record<string, unknown>;

function errorOf(body: Body | null, fallback: string): string {
  const erreur = body?.['erreur'];
  return typeof erreur === 'string' && erreur.trim() !== '' ? erreur : fallback;
}

async function jsonBody(response: Response): Promise<Body | null> {
  try {
    const value: unknown = await response.json();
    return isObject(value) ? value : null;
  } catch {
    return null;
  }
}

function bearer(token: string): string {
  return `Bearer ${token}`;
}

export type SnapshotReading =
  | { kind: 'revoked'; message: string }
  | { kind: 'offline'; message: string }
  | { kind: 'answer'; body: Body | null };

// The revision of the tables last received and the server run that made it:
// sent back, the server answers only the rows changed since.
export interface HeldRevision {
  revision: number;
  instance: string;
}

export function snapshotPath(held: HeldRevision | null): string {
  if (held === null) return '/api/wifi/snapshot';
  return `/api/wifi/snapshot?depuis=${held.revision}&instance=${encodeURIComponent(held.instance)}`;
}

export async function fetchSnapshot(fetcher: Fetcher, token: string, held: HeldRevision | null = null): Promise<SnapshotReading> {
  let response: Response;
  try {
    response = await fetcher(snapshotPath(held), {
      method: 'GET',
      headers: { Authorization: bearer(token), Accept: 'application/json' },
      cache: 'no-store',
      signal: AbortSignal.timeout(ANSWER_TIMEOUT_MS),
    });
  } catch {
    return { kind: 'offline', message: NETWORK_DOWN };
  }
  const body = await jsonBody(response);
  if (response.status === 401 || response.status === 403) {
    return { kind: 'revoked', message: errorOf(body, SNAPSHOT_REVOKED) };
  }
  return { kind: 'answer', body };
}

export type ChangeReading =
  | { kind: 'accepted'; record: Fiche | null }
  | { kind: 'revoked'; message: string }
  | { kind: 'refused'; message: string | null }
  | { kind: 'conflict'; current: Fiche | null; revision: number | null; message: string }
  | { kind: 'offline'; message: string };

export async function postChange(fetcher: Fetcher, token: string, change: object): Promise<ChangeReading> {
  let response: Response;
  try {
    response = await fetcher('/api/wifi/mutate', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', Authorization: bearer(token) },
      body: JSON.stringify(change),
      cache: 'no-store',
      signal: AbortSignal.timeout(ANSWER_TIMEOUT_MS),
    });
  } catch {
    return { kind: 'offline', message: CHANGE_OFFLINE };
  }
  const body = await jsonBody(response);
  switch (response.status) {
    case 401:
      return { kind: 'revoked', message: errorOf(body, CHANGE_REVOKED) };
    case 403:
      return { kind: 'refused', message: errorOf(body, CHANGE_ROLE_REFUSED) };
    // The principal's store is not taking changes yet: the change waits in
    // the queue as it would without a network.
    case 503:
      return { kind: 'offline', message: CHANGE_OFFLINE };
    case 409: {
      const current = body?.['current'];
      const revision = body?.['revision'];
      return {
        kind: 'conflict',
        current: isObject(current) ? current : null,
        revision: typeof revision === 'number' ? revision : null,
        message: errorOf(body, CHANGE_CONFLICT),
      };
    }
    default:
      if (body?.['ok'] === true) {
        const record = body['record'];
        return { kind: 'accepted', record: isObject(record) ? record : null };
      }
      return { kind: 'refused', message: typeof body?.['erreur'] === 'string' ? body['erreur'] : null };
  }
}

// The sign-out request; its answer and its failures do not matter.
export async function postLogout(fetcher: Fetcher, token: string): Promise<void> {
  try {
    await fetcher('/api/wifi/logout', { method: 'POST', headers: { Authorization: bearer(token) }, cache: 'no-store' });
  } catch {
    // The server forgets idle sessions on its own.
  }
}
