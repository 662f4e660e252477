import { type KeyValueStore, readPreference, writePreference } from '../lib/preferences';

export type Theme = 'clair' | 'sombre';

const MACHINE_KEY = 'talmor-theme';

function accountKey(accountId: string): string {
  return `${MACHINE_KEY}-${accountId}`;
}

function asTheme(value: string | null): Theme | null {
  return value === 'clair' || value === 'sombre' ? value : null;
}

// The machine's last choice wins, then the account's own, then "clair".
export function readTheme(store: KeyValueStore | null, accountId: string | null): Theme {
  const machine = asTheme(readPreference(store, MACHINE_KEY));
  if (machine !== null) return machine;
  if (accountId !== null) return asTheme(readPreference(store, accountKey(accountId))) ?? 'clair';
  return 'clair';
}

export function saveTheme(store: KeyValueStore | null, theme: Theme, accountId: string | null): void {
  writePreference(store, MACHINE_KEY, theme);
  if (accountId !== null) writePreference(store, accountKey(accountId), theme);
}

export function otherTheme(theme: Theme): Theme {
  return theme === 'clair' ? 'sombre' : 'clair';
}

// The drawer entry names the theme it switches to.
export function themeEntryLabel(theme: Theme): string {
  return theme === 'clair' ? 'Mode sombre' : 'Mode clair';
}
