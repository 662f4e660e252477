// Values that live as long as the window (sessionStorage): they survive a
// reload of the interface, not a restart of the application. A store that
// cannot be used simply keeps nothing.
import { readPreference, removePreference, windowStore, writePreference } from '../lib/preferences';

export const LAUNCH_TOKEN_KEY = 'talmor-jeton-hote';
export const HOST_SESSION_KEY = 'talmor-session-hote';
export const SESSION_UID_KEY = 'talmor-session-uid';

export function readWindowValue(key: string): string | null {
  return readPreference(windowStore(), key);
}

export function writeWindowValue(key: string, value: string): void {
  writePreference(windowStore(), key, value);
}

export function removeWindowValue(key: string): void {
  removePreference(windowStore(), key);
}

// Takes the launch token from the address fragment `#jeton=<token>`, keeps it
// for the window's life and removes it from the address bar, so it is neither
// bookmarked nor shown.
export function captureLaunchToken(): void {
  const fragment = new URLSearchParams(window.location.hash.replace(/^#/, ''));
  const token = fragment.get('jeton');
  if (token === null) return;
  writeWindowValue(LAUNCH_TOKEN_KEY, token);
  const { pathname, search } = window.location;
  window.history.replaceState(window.history.state, '', `${pathname}${search}`);
}
