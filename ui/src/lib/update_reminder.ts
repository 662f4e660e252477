// The update reminder and the post-update welcome, kept in the preferences
// store. A store that refuses access answers "not due" and "no card".
import { compareVersions } from './versions';
import { type KeyValueStore, readPreference, removePreference, writePreference } from './preferences';

export const LAST_CHECK_KEY = 'talmor-last-update-check-ms';
export const ANCHOR_KEY = 'talmor-update-anchor-init-ms';
export const LAST_SEEN_VERSION_KEY = 'talmor-last-seen-app-version';
export const WELCOME_VERSION_KEY = 'talmor-post-update-welcome-version';

export const REMINDER_DELAY_MS = 720 * 3_600_000;
export const REMINDER_TOOLTIP = 'Pensez à vérifier les mises à jour si vous le souhaitez';

function positiveNumber(text: string | null): number | null {
  if (text === null || text.trim() === '') return null;
  const value = Number(text);
  return Number.isFinite(value) && value > 0 ? value : null;
}

// Due 30 days after the last manifest received; with none ever, 30 days
// after the first time this was asked, whose moment is kept.
export function updateReminderDue(store: KeyValueStore | null, nowMs: number): boolean {
  if (store === null) return false;
  try {
    const lastCheck = positiveNumber(store.getItem(LAST_CHECK_KEY));
    if (lastCheck !== null) return nowMs - lastCheck > REMINDER_DELAY_MS;
    const anchor = store.getItem(ANCHOR_KEY);
    if (anchor === null) {
      store.setItem(ANCHOR_KEY, String(nowMs));
      return false;
    }
    const since = positiveNumber(anchor);
    return since !== null && nowMs - since > REMINDER_DELAY_MS;
  } catch {
    return false;
  }
}

// A manifest was received: the reminder starts again from now.
export function recordUpdateCheck(store: KeyValueStore | null, nowMs: number): void {
  writePreference(store, LAST_CHECK_KEY, String(nowMs));
}

// When the last manifest was received, if ever.
export function lastUpdateCheck(store: KeyValueStore | null): number | null {
  return positiveNumber(readPreference(store, LAST_CHECK_KEY));
}

// The version the home screen welcomes, once per newer version started.
export function postUpdateVersion(store: KeyValueStore | null, installed: string): string | null {
  if (readPreference(store, WELCOME_VERSION_KEY) === installed) return installed;
  const lastSeen = readPreference(store, LAST_SEEN_VERSION_KEY);
  writePreference(store, LAST_SEEN_VERSION_KEY, installed);
  if (lastSeen !== null && lastSeen !== installed && compareVersions(lastSeen, installed) < 0) {
    writePreference(store, WELCOME_VERSION_KEY, installed);
    return installed;
  }
  return null;
}

export function acknowledgePostUpdate(store: KeyValueStore | null, installed: string): void {
  removePreference(store, WELCOME_VERSION_KEY);
  writePreference(store, LAST_SEEN_VERSION_KEY, installed);
}
