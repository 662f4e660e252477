// Whether this page is a collaborator's secondary device: decided once, before
// anything else is shown. The LAN server marks the entry page it serves; the
// host's window carries a launch token instead.
import { keepPinDigits } from '../screens/lock/pin';
import { LAUNCH_TOKEN_KEY, readWindowValue } from '../host/window_session';
import type { RoleDetection } from './team_types';

export const WIFI_HOST_MARKER = 'talmor-wifi-host';
export const JOIN_PATH = '/rejoindre-equipe';

// A page that waits longer than this for the server's identity goes on with
// what its address says.
const INFO_TIMEOUT_MS = 8_000;

// What an invitation code field keeps of a parameter: its digits, six at most.
export function inviteDigits(parameter: string): string {
  return keepPinDigits(parameter);
}

interface Identity {
  app_nom: string;
  app_version: string;
  structure_nom: string;
  revision: number;
}

const NO_IDENTITY: Identity = { app_nom: '', app_version: '', structure_nom: '', revision: 0 };

export async function detectRole(): Promise<RoleDetection> {
  const invite = (new URLSearchParams(window.location.search).get('invite') ?? '').trim();
  const joinPath = window.location.pathname.includes(JOIN_PATH);
  const marked = document.querySelector(`meta[name="${WIFI_HOST_MARKER}"]`) !== null;
  const insideHost = readWindowValue(LAUNCH_TOKEN_KEY) !== null;
  const invited = joinPath || invite !== '';
  if (!invited && (insideHost || !marked)) return { secondaire: false };

  const secondary = (identity: Identity): RoleDetection => ({ secondaire: true, ...identity, invite: inviteDigits(invite) });
  const fromAddress = () => (invited ? secondary(NO_IDENTITY) : { secondaire: false as const });

  let response: Response;
  try {
    response = await fetch('/api/wifi/info', {
      headers: { Accept: 'application/json' },
      cache: 'no-store',
      signal: AbortSignal.timeout(INFO_TIMEOUT_MS),
    });
  } catch {
    return fromAddress();
  }
  if (!response.ok) return fromAddress();
  if (!(response.headers.get('Content-Type') ?? '').includes('application/json')) return { secondaire: false };
  let body: unknown;
  try {
    body = await response.json();
  } catch {
    return fromAddress();
  }
  if (typeof body !== 'object' || body === null || (body as { mode_principal?: unknown }).mode_principal !== true) {
    return fromAddress();
  }
  return secondary(readIdentity(body as Record<string, unknown>));
}

function readIdentity(body: Record<string, unknown>): Identity {
  const text = (value: unknown) => (typeof value === 'string' ? value : '');
  return {
    app_nom: text(body['app_nom']),
    app_version: text(body['app_version']),
    structure_nom: text(body['structure_nom']),
    revision: typeof body['revision'] === 'number' && Number.isFinite(body['revision']) ? body['revision'] : 0,
  };
}
