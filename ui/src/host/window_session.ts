// Values that live as long as the window (sessionStorage): they survive a
// reload of the interface, not a restart of the application. A store that
// cannot be used simply keeps nothing.

export const LAUNCH_TOKEN_KEY = 'talmor-jeton-hote';
export const HOST_SESSION_KEY = 'talmor-session-hote';
export const SESSION_UID_KEY = 'talmor-session-uid';

function store(): Storage | null {
  try {
    return window.sessionStorage;
  } catch {
    return null;
  }
}

export function readWindowValue(key: string): string | null {
  try {
    return store()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function writeWindowValue(key: string, value: string): void {
  try {
    store()?.setItem(key, value);
  } catch {
    // Without the store the session does not survive a reload; nothing more.
  }
}

export function removeWindowValue(key: string): void {
  try {
    store()?.removeItem(key);
  } catch {
    // Same as above: nothing was kept.
  }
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
