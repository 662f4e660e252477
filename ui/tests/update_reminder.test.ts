import { describe, expect, it } from 'vitest';
import {
  acknowledgePostUpdate,
  ANCHOR_KEY,
  LAST_CHECK_KEY,
  LAST_SEEN_VERSION_KEY,
  postUpdateVersion,
  recordUpdateCheck,
  REMINDER_DELAY_MS,
  updateReminderDue,
  WELCOME_VERSION_KEY,
} from '../src/lib/update_reminder';
import { compareVersions } from '../src/lib/versions';
import { memoryStore, refusingStore } from './support/memory_store';
import { readVectors } from './support/vectors';

interface VersionCase {
  a: string;
  b: string;
  attendu: number;
}

const DAY_MS = 86_400_000;
const START = Date.UTC(2026, 11, 1, 9);

describe('compareVersions', () => {
  const { cases } = readVectors<{ cases: VersionCase[] }>('versions.json');
  it.each(cases)('$a against $b gives $attendu', ({ a, b, attendu }) => {
    expect(compareVersions(a, b)).toBe(attendu);
    expect(compareVersions(b, a)).toBe(attendu === 0 ? 0 : -attendu);
  });
});

describe('updateReminderDue', () => {
  it('with no check ever made, starts its clock at first and is due 30 days later', () => {
    const store = memoryStore();
    expect(updateReminderDue(store, START)).toBe(false);
    expect(store.entries[ANCHOR_KEY]).toBe(String(START));
    expect(updateReminderDue(store, START + 30 * DAY_MS)).toBe(false);
    expect(updateReminderDue(store, START + 30 * DAY_MS + 1)).toBe(true);
    expect(store.entries[ANCHOR_KEY]).toBe(String(START));
  });

  it('after a check, is due 30 days after that check whatever the first start', () => {
    const store = memoryStore({ [ANCHOR_KEY]: String(START) });
    const checked = START + 40 * DAY_MS;
    recordUpdateCheck(store, checked);
    expect(store.entries[LAST_CHECK_KEY]).toBe(String(checked));
    expect(updateReminderDue(store, checked + 29 * DAY_MS)).toBe(false);
    expect(updateReminderDue(store, checked + REMINDER_DELAY_MS + 1)).toBe(true);
  });

  it('is never due when the store refuses or holds no usable time', () => {
    expect(updateReminderDue(refusingStore, START + 400 * DAY_MS)).toBe(false);
    expect(updateReminderDue(null, START)).toBe(false);
    expect(updateReminderDue(memoryStore({ [ANCHOR_KEY]: 'hier' }), START + 400 * DAY_MS)).toBe(false);
  });
});

describe('post-update card', () => {
  it('greets a newer version once, until acknowledged, then never again', () => {
    const store = memoryStore({ [LAST_SEEN_VERSION_KEY]: '2.1.0' });
    expect(postUpdateVersion(store, '2.2.0')).toBe('2.2.0');
    expect(store.entries[WELCOME_VERSION_KEY]).toBe('2.2.0');
    // A restart before any button keeps the card.
    expect(postUpdateVersion(store, '2.2.0')).toBe('2.2.0');
    acknowledgePostUpdate(store, '2.2.0');
    expect(store.entries).toEqual({ [LAST_SEEN_VERSION_KEY]: '2.2.0' });
    expect(postUpdateVersion(store, '2.2.0')).toBeNull();
  });

  it.each([
    ['an older version started', '2.2.0', '2.1.0'],
    ['the same version', '2.1.0', '2.1.0'],
  ])('shows no card for %s, and remembers it', (_case, lastSeen, installed) => {
    const store = memoryStore({ [LAST_SEEN_VERSION_KEY]: lastSeen });
    expect(postUpdateVersion(store, installed)).toBeNull();
    expect(store.entries[LAST_SEEN_VERSION_KEY]).toBe(installed);
    expect(store.entries[WELCOME_VERSION_KEY]).toBeUndefined();
  });

  it('shows no card on the very first start', () => {
    const store = memoryStore();
    expect(postUpdateVersion(store, '2.1.0')).toBeNull();
    expect(store.entries[LAST_SEEN_VERSION_KEY]).toBe('2.1.0');
  });
});
