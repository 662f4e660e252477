import { describe, expect, it } from 'vitest';
import {
  ALIGNMENT_KEY,
  cellStyle,
  defaultAlignment,
  loadAlignment,
  resetAlignment,
  saveAlignment,
  setCellOverride,
  setColumnOverride,
  setDensity,
  type TableAlignmentSettings,
} from '../src/lib/table_alignment';
import {
  type AlignmentChange,
  type AlignmentScope,
  type AlignmentTarget,
  activeAlignment,
  applyChange,
  headingTarget,
  shownTarget,
  targetText,
  toggleLabel,
} from '../src/screens/module/alignment_editing';
import { litigationFiles } from './support/form_modules';
import { memoryStore, refusingStore } from './support/memory_store';

const cell: AlignmentTarget = { rowId: 'r1', fieldKey: 'client_nom' };
const heading = headingTarget('statut');

describe('alignment target', () => {
  // Record r1 is third in the shown list, r9 hidden by a search.
  const rowIndex = (rowId: string) => ['r7', 'r8', 'r1'].indexOf(rowId);
  it.each([
    ['no target', null, 'Cliquez sur une cellule du tableau'],
    ['a heading', heading, 'En-tête · Statut'],
    ['a listed cell', cell, 'Ligne 3 · Client / Justiciable'],
    ['a cell of a hidden record', { rowId: 'r9', fieldKey: 'client_nom' }, 'Cliquez sur une cellule du tableau'],
    ['an unknown field', headingTarget('inconnu'), 'Cliquez sur une cellule du tableau'],
  ])('%s reads %j', (_name, target, expected) => {
    expect(targetText(shownTarget(target, litigationFiles.champs, rowIndex))).toBe(expected);
  });

  it('shows left, middle and the table density as active without a target, else the resolved cell', () => {
    const settings = setColumnOverride(setDensity(defaultAlignment(), 'confort'), 'client_nom', { v: 'top' });
    expect(activeAlignment(settings, null, 'texte')).toEqual({ h: 'left', v: 'middle', pad: 'confort' });
    expect(activeAlignment(settings, cell, 'texte')).toEqual({ h: 'left', v: 'top', pad: 'confort' });
    expect(activeAlignment(defaultAlignment(), headingTarget('montant_verse'), 'montant').h).toBe('right');
  });

  it('names the count of settings on the toggle', () => {
    expect(toggleLabel(defaultAlignment())).toBe('Alignement');
    expect(toggleLabel(setDensity(defaultAlignment(), 'compact'))).toBe('Alignement (1)');
    const four = setColumnOverride(
      ['a', 'b', 'c'].reduce((s, id) => setCellOverride(s, id, 'statut', { h: 'left' }), defaultAlignment()),
      'statut',
      { v: 'bottom' },
    );
    expect(toggleLabel(four)).toBe('Alignement (4)');
  });
});

describe('applying a button', () => {
  const cases: [string, AlignmentTarget | null, AlignmentScope, AlignmentChange, TableAlignmentSettings][] = [
    ['margins without a target set the table density', null, 'cellule', { pad: 'compact' }, { ...defaultAlignment(), densiteGlobale: 'compact' }],
    ['a horizontal without a target does nothing', null, 'colonne', { h: 'right' }, defaultAlignment()],
    ['a cell scope merges into the cell entry', cell, 'cellule', { h: 'center' }, { ...defaultAlignment(), cellules: { 'r1::client_nom': { v: 'top', h: 'center' } } }],
    ['a column scope merges into the column entry', cell, 'colonne', { pad: 'confort' }, { ...defaultAlignment(), colonnes: { client_nom: { pad: 'confort' } }, cellules: { 'r1::client_nom': { v: 'top' } } }],
    ['a heading in cell scope sets the heading alone', heading, 'cellule', { v: 'bottom' }, { ...defaultAlignment(), cellules: { 'r1::client_nom': { v: 'top' }, '__header__::statut': { v: 'bottom' } } }],
    ['a heading in column scope sets its column', heading, 'colonne', { h: 'left' }, { ...defaultAlignment(), colonnes: { statut: { h: 'left' } }, cellules: { 'r1::client_nom': { v: 'top' } } }],
  ];
  it.each(cases)('%s', (_name, target, scope, change, expected) => {
    const start = target === null ? defaultAlignment() : setCellOverride(defaultAlignment(), 'r1', 'client_nom', { v: 'top' });
    expect(applyChange(start, target, scope, change)).toEqual(expected);
  });

  it('gives each density its viewer padding', () => {
    expect(cellStyle({ h: 'right', v: 'top', pad: 'compact' })).toEqual({ textAlign: 'right', verticalAlign: 'top', padding: '6px 9px' });
    expect(cellStyle({ h: 'left', v: 'middle', pad: 'normal' }).padding).toBe('10px 12px');
    expect(cellStyle({ h: 'center', v: 'bottom', pad: 'confort' }).padding).toBe('14px 16px');
  });
});

describe('stored settings', () => {
  it('are saved per module in one object and read back sanitised', () => {
    const store = memoryStore({ [ALIGNMENT_KEY]: JSON.stringify({ module2: { densiteGlobale: 'compact' } }) });
    const settings = setCellOverride(defaultAlignment(), 'r1', 'statut', { h: 'right' });
    expect(saveAlignment(store, 'module1', settings)).toEqual(settings);
    expect(JSON.parse(store.entries[ALIGNMENT_KEY] ?? '')).toEqual({
      module2: { densiteGlobale: 'compact', colonnes: {}, cellules: {} },
      module1: settings,
    });
    expect(loadAlignment(store, 'module1')).toEqual(settings);
    expect(loadAlignment(store, 'module2').densiteGlobale).toBe('compact');
  });

  it.each([
    ['absent', undefined],
    ['unreadable JSON', '{module1:'],
    ['not an object', '[1,2]'],
    ['a module entry that is not an object', '{"module1":"compact"}'],
  ])('%s gives the defaults', (_name, stored) => {
    const store = memoryStore(stored === undefined ? {} : { [ALIGNMENT_KEY]: stored });
    expect(loadAlignment(store, 'module1')).toEqual(defaultAlignment());
  });

  it('drops an unknown density and members outside their words', () => {
    const stored = { module1: { densiteGlobale: 'large', cellules: { 'r1::statut': { h: 'middle' } } } };
    const store = memoryStore({ [ALIGNMENT_KEY]: JSON.stringify(stored) });
    expect(loadAlignment(store, 'module1')).toEqual(defaultAlignment());
  });

  it('reset saves the defaults for the module only', () => {
    const store = memoryStore();
    saveAlignment(store, 'module1', setDensity(defaultAlignment(), 'confort'));
    saveAlignment(store, 'module3', setDensity(defaultAlignment(), 'compact'));
    expect(resetAlignment(store, 'module1')).toEqual(defaultAlignment());
    expect(loadAlignment(store, 'module1')).toEqual(defaultAlignment());
    expect(loadAlignment(store, 'module3').densiteGlobale).toBe('compact');
  });

  it('a refused store still answers the settings of the change', () => {
    const settings = setDensity(defaultAlignment(), 'compact');
    expect(saveAlignment(refusingStore, 'module1', settings)).toEqual(settings);
    expect(loadAlignment(refusingStore, 'module1')).toEqual(defaultAlignment());
  });
});
