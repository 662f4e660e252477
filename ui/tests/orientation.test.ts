import { describe, expect, it } from 'vitest';
import {
  defaultOrientations,
  ORIENTATION_KEY,
  type OrientationKind,
  orientationFor,
  readOrientations,
  recommendedOrientation,
  rememberOrientation,
  resetOrientations,
} from '../src/documents/orientation';
import { memoryStore, refusingStore } from './support/memory_store';

describe('recommended orientation', () => {
  it.each<[OrientationKind, string]>([
    ['fiche', 'portrait'],
    ['liste', 'landscape'],
    ['vierge', 'landscape'],
    ['contrat', 'portrait'],
  ])('%s → %s', (kind, expected) => {
    expect(recommendedOrientation(kind)).toBe(expected);
  });
});

describe('reading the orientation memory', () => {
  it.each([
    ['nothing stored', undefined],
    ['unreadable JSON', '{fiche: portrait'],
    ['a list instead of an object', '["landscape"]'],
    ['a bare text', '"landscape"'],
    ['the French word instead of the value', '{"fiche":"paysage"}'],
    ['the wrong case', '{"liste":"Portrait","vierge":"PORTRAIT"}'],
  ])('%s gives the recommended defaults', (_name, text) => {
    const store = memoryStore(text === undefined ? {} : { [ORIENTATION_KEY]: text });
    expect(readOrientations(store)).toEqual(defaultOrientations());
  });

  it('gives the defaults when no store is available or it refuses to read', () => {
    expect(readOrientations(null)).toEqual(defaultOrientations());
    expect(readOrientations(refusingStore)).toEqual(defaultOrientations());
  });

  it('keeps each valid entry and replaces each invalid one by its own default', () => {
    const store = memoryStore({
      [ORIENTATION_KEY]: JSON.stringify({ fiche: 'landscape', liste: 'portrait', vierge: 42, derniere: 'landscape' }),
    });
    expect(readOrientations(store)).toEqual({
      fiche: 'landscape',
      liste: 'portrait',
      vierge: 'landscape',
      contrat: 'portrait',
      derniere: 'landscape',
    });
    expect(orientationFor(store, 'liste')).toBe('portrait');
    expect(orientationFor(store, 'contrat')).toBe('portrait');
  });
});

describe('remembering an orientation', () => {
  it('sets the kind and the last choice, keeps the others and stores the whole object', () => {
    const store = memoryStore({ [ORIENTATION_KEY]: JSON.stringify({ liste: 'portrait' }) });
    const memory = rememberOrientation(store, 'fiche', 'landscape');
    expect(memory).toEqual({ fiche: 'landscape', liste: 'portrait', vierge: 'landscape', contrat: 'portrait', derniere: 'landscape' });
    expect(JSON.parse(store.entries[ORIENTATION_KEY] ?? '')).toEqual(memory);
    expect(readOrientations(store)).toEqual(memory);
  });

  it('records the last choice even when it is the recommended one', () => {
    const store = memoryStore();
    rememberOrientation(store, 'vierge', 'portrait');
    expect(rememberOrientation(store, 'liste', 'landscape').derniere).toBe('landscape');
    expect(readOrientations(store).vierge).toBe('portrait');
  });

  it('ignores a store that refuses the write', () => {
    expect(rememberOrientation(refusingStore, 'liste', 'portrait')).toEqual({
      ...defaultOrientations(),
      liste: 'portrait',
      derniere: 'portrait',
    });
    expect(rememberOrientation(null, 'fiche', 'landscape').fiche).toBe('landscape');
  });
});

describe('resetting the orientation memory', () => {
  it('deletes the key and returns the recommendations', () => {
    const store = memoryStore();
    rememberOrientation(store, 'fiche', 'landscape');
    expect(resetOrientations(store)).toEqual(defaultOrientations());
    expect(ORIENTATION_KEY in store.entries).toBe(false);
    expect(readOrientations(store)).toEqual(defaultOrientations());
  });

  it('still returns the recommendations when the store refuses', () => {
    expect(resetOrientations(refusingStore)).toEqual(defaultOrientations());
    expect(resetOrientations(null)).toEqual(defaultOrientations());
  });
});
