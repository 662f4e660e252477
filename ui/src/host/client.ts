import { installedRecordsBackend } from './records_backend';
import type { HostResult } from './types';
import { HOST_SESSION_KEY, LAUNCH_TOKEN_KEY, readWindowValue } from './window_session';

const UNREACHABLE_MESSAGE = "L'application hôte ne répond pas.";
export const PRINCIPAL_ONLY = "Fonction réservée à l'appareil maître : indisponible sur un appareil collaborateur.";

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

async function post<T>(commande: string, contentType: string, body: BodyInit): Promise<HostResult<T>> {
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
  return readAnswer<T>(response);
}

// Calls one host command with its arguments as JSON.
export function callHost<T>(commande: string, args: object = {}): Promise<HostResult<T>> {
  return post<T>(commande, 'application/json', JSON.stringify(args));
}

// Sends a file's bytes as they are, for the commands whose input is too large
// for a JSON argument.
export function sendFileToHost<T>(commande: string, file: Blob): Promise<HostResult<T>> {
  return post<T>(commande, 'application/octet-stream', file);
}

async function readAnswer<T>(response: Response): Promise<HostResult<T>> {
  let body: unknown;
  try {
    body = await response.json();
  } catch {
    return { ok: false, erreur: `Réponse illisible de l'application hôte (HTTP ${response.status}).`, statut: response.status };
  }
  if (typeof body === 'object' && body !== null) {
    const answer = body as { ok?: unknown; resultat?: unknown; erreur?: unknown };
    if (answer.ok === true && response.ok) return { ok: true, resultat: answer.resultat as T };
    if (typeof answer.erreur === 'string') return { ok: false, erreur: answer.erreur, statut: response.status };
  }
  return { ok: false, erreur: `Réponse inattendue de l'application hôte (HTTP ${response.status}).`, statut: response.status };
}
