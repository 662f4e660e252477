// The join screen's calls to the team server that served the page. Each
// resolves to the JSON object of the answer whatever its status, or null when
// no answer came at all.
import { isObject } from '../lib/objects';

// The members of a sign-in request, as the server reads them.
export interface SignInRequest {
  identifiant: string;
  pin_hash_hex: string;
  mot_de_passe_hash_hex: string;
  code_invite: string;
  nouveau_sel_hex: string;
  nouveau_pin_hash_hex: string;
  nouveau_mdp_hash_hex: string;
  device_label: string;
}

export type TeamAnswer = Record<string, unknown>;

// A server that has not answered by then is treated as unreachable.
const ANSWER_TIMEOUT_MS = 15_000;

async function exchange(url: string, init: RequestInit): Promise<TeamAnswer | null> {
  let response: Response;
  try {
    response = await fetch(url, { ...init, cache: 'no-store', signal: AbortSignal.timeout(ANSWER_TIMEOUT_MS) });
  } catch {
    return null;
  }
  try {
    const body: unknown = await response.json();
    return isObject(body) ? body : {};
  } catch {
    // An answer that is not a JSON object carries neither `ok` nor `erreur`.
    return {};
  }
}

function postJson(url: string, body: object): Promise<TeamAnswer | null> {
  return exchange(url, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Accept: 'application/json' },
    body: JSON.stringify(body),
  });
}

export function requestJoin(code: string, deviceLabel: string): Promise<TeamAnswer | null> {
  return postJson('/api/wifi/rejoindre', { code: code.trim(), device_label: deviceLabel });
}

export function requestSalt(identifiant: string): Promise<TeamAnswer | null> {
  const query = encodeURIComponent(identifiant);
  return exchange(`/api/wifi/salt?identifiant=${query}`, { headers: { Accept: 'application/json' } });
}

export function requestSignIn(request: SignInRequest): Promise<TeamAnswer | null> {
  return postJson('/api/wifi/login', request);
}
