import { type Check } from './answer_checks';
import { isObject } from '../lib/objects';
import { installedRecordsBackend } from './records_backend';
import type { HostResult } from './types';
import { HOST_SESSION_KEY, LAUNCH_TOKEN_KEY, readWindowValue } from './window_session';

const UNREACHABLE_MESSAGE = "L'application hôte ne répond pas.";
export const PRINCIPAL_ONLY = "Fonction réservée à l'appareil maître : indisponible sur un appareil collaborateur.";

// The commands of the host API, as tests/vectors/host_api.json describes them.
export type HostCommand = keyof (typeof import('../../../tests/vectors/host_api.json'))['commandes'];

// The launch token goes with every call, the UI session with every call once
// one is open: the host decides which need it.
function hostHeaders(contentType: string): Record<string, string> {
  const headers: Record<string, string> = { 'Content-Type': contentType };
  const token = readWindowValue(LAUNCH_TOKEN_KEY);
  if (token !== null) headers['X-Lexora-Jeton'] = token;
  const session = readWindowValue(HOST_SESSION_KEY);
  if (session !== null) headers['X-Lexora-Session'] = session;
  return headers;
}

async function post<T>(
  commande: HostCommand,
  check: Check<T>,
  contentType: string,
  body: BodyInit,
): Promise<HostResult<T>> {
  // A collaborator's page has no host: only its record commands reach the principal.
  if (installedRecordsBackend() !== null) return { ok: false, erreur: PRINCIPAL_ONLY, statut: 403 };
  let response: Response;
  try {
    response = await fetch(`/api/hote/${encodeURIComponent(commande)}`, {
      method: 'POST',
      headers: hostHeaders(contentType),
      body,
      cache: 'no-store',
    });
  } catch {
    return { ok: false, erreur: UNREACHABLE_MESSAGE, statut: 0 };
  }
  return readAnswer(commande, check, response);
}

// Calls one host command with its arguments as JSON; its result is read
// through `check`, the check of the command's answer type.
export function callHost<T>(commande: HostCommand, check: Check<T>, args: object = {}): Promise<HostResult<T>> {
  return post(commande, check, 'application/json', JSON.stringify(args));
}

// Sends a file's bytes as they are, for the commands whose input is too large
// for a JSON argument.
export function sendFileToHost<T>(commande: HostCommand, check: Check<T>, file: Blob): Promise<HostResult<T>> {
  return post(commande, check, 'application/octet-stream', file);
}

// A result of the right command in the wrong shape is refused like any
// unreadable answer, so a screen never draws half of it.
export function decoded<T>(commande: HostCommand, value: unknown, check: Check<T>): HostResult<T> {
  if (check(value)) return { ok: true, resultat: value };
  return { ok: false, erreur: `Réponse inattendue de l'application hôte (${commande}).`, statut: 200 };
}

async function readAnswer<T>(commande: HostCommand, check: Check<T>, response: Response): Promise<HostResult<T>> {
  let body: unknown;
  try {
    body = await response.json();
  } catch {
    return { ok: false, erreur: `Réponse illisible de l'application hôte (HTTP ${response.status}).`, statut: response.status };
  }
  if (isObject(body)) {
    if (body['ok'] === true && response.ok) return decoded(commande, body['resultat'], check);
    const erreur = body['erreur'];
    if (typeof erreur === 'string') return { ok: false, erreur, statut: response.status };
  }
  return { ok: false, erreur: `Réponse inattendue de l'application hôte (HTTP ${response.status}).`, statut: response.status };
}
