import { describe, expect, it } from 'vitest';
import { applyFormDisplay, formDisplayDefaults, readFormDisplay } from '../src/shell/form_display';
import { memoryStore } from './support/memory_store';

const stored = (hauteur: unknown, ecart: unknown, personnalise = false) =>
  JSON.stringify({ hauteurChampPx: hauteur, espacementLibellePx: ecart, personnaliseParUtilisateur: personnalise, versionSchema: 2 });

const pair = (prefs: { hauteurChampPx: number; espacementLibellePx: number }) => [prefs.hauteurChampPx, prefs.espacementLibellePx];

describe('form display preferences', () => {
  it.each([
    ['clamps 70 / 1 to 56 / 2', stored(70, 1), [56, 2]],
    ['clamps 20 / 30 to 40 / 16', stored(20, 30), [40, 16]],
    ['rounds to whole pixels', stored(47.6, 5.2), [48, 5]],
    ['zero takes the default', stored(0, 0), [44, 8]],
    ['text takes the default', stored('50', null), [44, 8]],
    ['unreadable JSON gives the defaults', '{pas du json', [44, 8]],
  ])('wide: %s', (_name, text, expected) => {
    expect(pair(readFormDisplay(memoryStore({ 'talmor-form-affichage': text }), false, null))).toEqual(expected);
  });

  it('gives the defaults of each size when nothing is stored', () => {
    expect(readFormDisplay(memoryStore(), false, 'c1')).toEqual(formDisplayDefaults(false));
    expect(pair(readFormDisplay(memoryStore(), true, 'c1'))).toEqual([40, 2]);
  });

  it("prefers the account's value over the machine's", () => {
    const store = memoryStore({ 'talmor-form-affichage': stored(50, 10), 'talmor-form-affichage-c1': stored(52, 12) });
    expect(pair(readFormDisplay(store, false, 'c1'))).toEqual([52, 12]);
    expect(pair(readFormDisplay(store, false, 'c2'))).toEqual([50, 10]);
  });

  it('turns an untouched 44 / 8 pair on a phone into 40 / 2 and writes it back', () => {
    const store = memoryStore({ 'talmor-form-affichage-android-c1': stored(44, 8) });
    expect(pair(readFormDisplay(store, true, 'c1'))).toEqual([40, 2]);
    const written = { ...formDisplayDefaults(true) };
    expect(JSON.parse(store.entries['talmor-form-affichage-android'] ?? '')).toEqual(written);
    expect(JSON.parse(store.entries['talmor-form-affichage-android-c1'] ?? '')).toEqual(written);
  });

  it('keeps a 44 / 8 pair the user chose on a phone', () => {
    const store = memoryStore({ 'talmor-form-affichage-android': stored(44, 8, true) });
    expect(pair(readFormDisplay(store, true, null))).toEqual([44, 8]);
  });

  it('applies clamped values to the page and both keys, keeping the stored mark', () => {
    const store = memoryStore({ 'talmor-form-affichage-c1': stored(50, 10, true) });
    const set: Record<string, string> = {};
    const root = { style: { setProperty: (name: string, value: string) => void (set[name] = value) } };
    const applied = applyFormDisplay(
      store,
      { hauteurChampPx: 60, espacementLibellePx: 1, personnaliseParUtilisateur: false, versionSchema: 2 },
      false,
      'c1',
      root,
    );
    expect(applied).toEqual({ hauteurChampPx: 56, espacementLibellePx: 2, personnaliseParUtilisateur: true, versionSchema: 2 });
    expect(set).toEqual({ '--champ-hauteur': '56px', '--libelle-ecart': '2px' });
    expect(JSON.parse(store.entries['talmor-form-affichage'] ?? '')).toEqual(applied);
    expect(JSON.parse(store.entries['talmor-form-affichage-c1'] ?? '')).toEqual(applied);
  });
});
