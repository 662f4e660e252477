// The principal's computations a collaborator's browser cannot run itself
// (form models, documents, PDF, CSV, WhatsApp links), behind the team session.
import { type Check } from '../host/answer_checks';
import type { HostResult } from '../host/types';
import { isObject } from '../lib/objects';
import { type Fetcher, SNAPSHOT_REVOKED } from './team_http';

export const CALCUL_OFFLINE = "Hors ligne : cette action demande la connexion Wi-Fi à l'appareil maître.";
const UNREADABLE = "Réponse illisible de l'appareil maître.";

export interface CalculFile {
  contenu: Blob;
  nomFichier: string;
}

type Failure = Extract<HostResult<unknown>, { ok: false }>;

async function post(fetcher: Fetcher, token: string, name: string, body: object): Promise<Response | Failure> {
  try {
    return await fetcher(`/api/wifi/calcul/${encodeURIComponent(name)}`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
      body: JSON.stringify(body),
      cache: 'no-store',
    });
  } catch {
    return { ok: false, erreur: CALCUL_OFFLINE, statut: 0 };
  }
}

async function failureOf(response: Response): Promise<Failure> {
  let message = '';
  try {
    const body: unknown = await response.json();
    if (isObject(body) && typeof body['erreur'] === 'string') message = body['erreur'];
  } catch {
    // The status alone says enough.
  }
  const revoked = response.status === 401;
  return { ok: false, erreur: message !== '' ? message : revoked ? SNAPSHOT_REVOKED : UNREADABLE, statut: response.status };
}

// A JSON computation answered as the host answers: {ok, resultat} or {ok: false, erreur};
// the result is read through `check`, the check of the matching host answer.
export async function calcul<T>(
  fetcher: Fetcher,
  token: string,
  name: string,
  body: object,
  check: Check<T>,
): Promise<HostResult<T>> {
  const response = await post(fetcher, token, name, body);
  if (!(response instanceof Response)) return response;
  if (!response.ok) return failureOf(response);
  try {
    const answer: unknown = await response.json();
    if (isObject(answer) && answer['ok'] === true && check(answer['resultat'])) {
      return { ok: true, resultat: answer['resultat'] };
    }
  } catch {
    // Falls through to the unreadable answer.
  }
  return { ok: false, erreur: UNREADABLE, statut: response.status };
}

// The file name of a `Content-Disposition` head; nothing that could name a folder.
export function attachmentName(disposition: string | null, fallback: string): string {
  const match = /filename\*?=(?:UTF-8'')?"?([^";]+)"?/i.exec(disposition ?? '');
  let name = match?.[1] ?? '';
  try {
    name = decodeURIComponent(name);
  } catch {
    // Kept as written.
  }
  name = name.replace(/[\\/\u0000-\u001f]/g, '_').trim();
  return name === '' || name.startsWith('.') ? fallback : name;
}

// A computation answered as a file (PDF bytes, CSV text).
export async function calculFile(
  fetcher: Fetcher,
  token: string,
  name: string,
  body: object,
  fallbackName: string,
): Promise<HostResult<CalculFile>> {
  const response = await post(fetcher, token, name, body);
  if (!(response instanceof Response)) return response;
  if (!response.ok) return failureOf(response);
  try {
    const contenu = await response.blob();
    return { ok: true, resultat: { contenu, nomFichier: attachmentName(response.headers.get('Content-Disposition'), fallbackName) } };
  } catch {
    return { ok: false, erreur: CALCUL_OFFLINE, statut: 0 };
  }
}

// Hands a file to the browser's downloads.
export function downloadFile(file: CalculFile): void {
  const url = URL.createObjectURL(file.contenu);
  const link = document.createElement('a');
  link.href = url;
  link.download = file.nomFichier;
  link.rel = 'noopener';
  document.body.append(link);
  link.click();
  link.remove();
  // The download has its own copy once started.
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
}
