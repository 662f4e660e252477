import { describe, expect, it } from 'vitest';
import { readTheme, saveTheme, themeEntryLabel } from '../src/shell/theme';
import { memoryStore, refusingStore } from './support/memory_store';

describe('theme', () => {
  it.each([
    ['machine "sombre" wins over the account\'s "clair"', { 'talmor-theme': 'sombre', 'talmor-theme-c1': 'clair' }, 'c1', 'sombre'],
    ['machine "clair" wins over the account\'s "sombre"', { 'talmor-theme': 'clair', 'talmor-theme-c1': 'sombre' }, 'c1', 'clair'],
    ['an unknown machine value gives way to the account', { 'talmor-theme': 'bleu', 'talmor-theme-c1': 'sombre' }, 'c1', 'sombre'],
    ['the account key is read only for a known account', { 'talmor-theme-c1': 'sombre' }, null, 'clair'],
    ['nothing stored', {}, 'c1', 'clair'],
  ])('%s', (_name, entries, account, expected) => {
    expect(readTheme(memoryStore(entries), account)).toBe(expected);
  });

  it('reads "clair" from an unreadable store', () => {
    expect(readTheme(refusingStore, 'c1')).toBe('clair');
    expect(readTheme(null, 'c1')).toBe('clair');
  });

  it('saves for the machine and, when signed in, for the account', () => {
    const store = memoryStore();
    saveTheme(store, 'sombre', null);
    expect(store.entries).toEqual({ 'talmor-theme': 'sombre' });
    saveTheme(store, 'clair', 'c1');
    expect(store.entries).toEqual({ 'talmor-theme': 'clair', 'talmor-theme-c1': 'clair' });
  });

  it('names the theme the entry switches to', () => {
    expect(themeEntryLabel('clair')).toBe('Mode sombre');
    expect(themeEntryLabel('sombre')).toBe('Mode clair');
  });
});
