import { afterEach, describe, expect, it, vi } from 'vitest';
import { keptEntryKey, readKeptEntry } from '../src/form/form_values';
import { ORIENTATION_KEY, defaultOrientations, readOrientations } from '../src/documents/orientation';
import {
  preferencesStore,
  readJsonObject,
  readPreference,
  removePreference,
  windowStore,
  writeJson,
  writePreference,
} from '../src/lib/preferences';
import { readFormDisplay, formDisplayDefaults } from '../src/shell/form_display';
import { memoryStore, refusingStore } from './support/memory_store';

afterEach(() => {
  vi.unstubAllGlobals();
});

// What a user or another program may leave under a key.
const handEdited: [string, string][] = [
  ['not JSON', '{fiche: portrait'],
  ['an array', '["portrait"]'],
  ['a string', '"portrait"'],
  ['a number', '42'],
  ['null', 'null'],
  ['empty', ''],
  ['deeply nested', '['.repeat(5_000) + ']'.repeat(5_000)],
];

describe('stored JSON objects', () => {
  it.each(handEdited)('reads %s as absent, everywhere it is read', (_name, text) => {
    const store = memoryStore({
      k: text,
      [ORIENTATION_KEY]: text,
      [keptEntryKey('module1', false)]: text,
      'talmor-form-affichage': text,
    });
    expect(readJsonObject(store, 'k')).toBeNull();
    expect(readOrientations(store)).toEqual(defaultOrientations());
    expect(readKeptEntry(store, keptEntryKey('module1', false))).toBeNull();
    expect(readFormDisplay(store, false, null)).toEqual(formDisplayDefaults(false));
  });

  it('reads an object back as written', () => {
    const store = memoryStore();
    writeJson(store, 'k', { a: 1, b: 'deux' });
    expect(readJsonObject(store, 'k')).toEqual({ a: 1, b: 'deux' });
  });

  it('stores nothing for a value JSON cannot hold', () => {
    const store = memoryStore({ k: '{"a":1}' });
    const cycle: Record<string, unknown> = {};
    cycle['self'] = cycle;
    expect(() => writeJson(store, 'k', cycle)).not.toThrow();
    expect(() => writeJson(store, 'k', 10n)).not.toThrow();
    expect(store.entries).toEqual({ k: '{"a":1}' });
  });
});

describe('a refused store', () => {
  it('never throws and reads as empty', () => {
    for (const store of [refusingStore, null]) {
      expect(readPreference(store, 'k')).toBeNull();
      expect(readJsonObject(store, 'k')).toBeNull();
      expect(() => writePreference(store, 'k', 'v')).not.toThrow();
      expect(() => writeJson(store, 'k', { a: 1 })).not.toThrow();
      expect(() => removePreference(store, 'k')).not.toThrow();
    }
  });

  it('is no store at all when the browser forbids storage', () => {
    const forbidden = () => {
      throw new DOMException('refusé', 'SecurityError');
    };
    vi.stubGlobal('window', {
      get localStorage() {
        return forbidden();
      },
      get sessionStorage() {
        return forbidden();
      },
    });
    expect(preferencesStore()).toBeNull();
    expect(windowStore()).toBeNull();
  });

  it('removes a key', () => {
    const store = memoryStore({ k: 'v', l: 'w' });
    removePreference(store, 'k');
    expect(store.entries).toEqual({ l: 'w' });
  });
});
