import { describe, expect, it } from 'vitest';
import type { ModuleDefinition, RolePermissions } from '../src/host/types';
import {
  countLine,
  nextSort,
  sheetName,
  shellTitle,
  subViewTitle,
  toggleAllListed,
} from '../src/screens/module/workspace_model';

const module: ModuleDefinition = {
  id: 'module1',
  nom: 'Dossiers juridiques & Contentieux',
  nomCourt: 'Dossiers',
  icone: 'dossier',
  table: 'dossiers_cabinet',
  objetCentral: 'Dossier juridique',
  champs: [],
  colonnes: ['code_dossier', 'date_ouverture'],
  triDefaut: { colonne: 'date_ouverture', sens: 'desc' },
  indicateurs: [],
  documents: [],
};

const rights = (peutEcrire: boolean): RolePermissions => ({
  peutEcrire,
  peutSupprimer: peutEcrire,
  peutGererEquipe: false,
  peutGererParametres: false,
  peutVoirAudit: false,
});

describe('count line', () => {
  it.each([
    [0, false, true, '0 élément'],
    [1, false, true, '1 élément'],
    [3, true, true, '3 éléments (exemples)'],
    [4, false, true, '4 éléments'],
    [2, true, false, '2 éléments (exemples) · Lecture seule'],
  ])('%i listed, examples only %s, may write %s: %s', (count, examples, write, expected) => {
    expect(countLine(Array.from({ length: count }, () => ({})), examples, rights(write))).toBe(expected);
  });
});

describe('titles', () => {
  it('names each view for the shell and in the sub-view bar', () => {
    expect(shellTitle('liste', false, module)).toBe('Dossiers juridiques & Contentieux');
    expect(shellTitle('formulaire', false, module)).toBe('Nouveau — Dossier juridique');
    expect(shellTitle('formulaire', true, module)).toBe('Modifier — Dossier juridique');
    expect(shellTitle('fiche', false, module)).toBe('Fiche — Dossier juridique');
    expect(subViewTitle('formulaire', false, module)).toBe('Nouveau · Dossier juridique');
    expect(subViewTitle('formulaire', true, module)).toBe('Modifier · Dossier juridique');
    expect(subViewTitle('fiche', false, module)).toBe('Fiche · Dossier juridique');
  });

  it('names the sheet by the first column, else by the start of the id', () => {
    expect(sheetName(module, { id: 'ex-module1-1', code_dossier: 'DOS-LEX-2026-01' })).toBe('DOS-LEX-2026-01');
    expect(sheetName(module, { id: '6f1c2a90-0b1d-4c55', code_dossier: '  ' })).toBe('6f1c2a90');
  });
});

describe('sort clicks', () => {
  it('sorts a new column ascending and flips the sorted one', () => {
    const start = { colonne: 'date_ouverture', sens: 'desc' as const };
    expect(nextSort(start, 'client_nom')).toEqual({ colonne: 'client_nom', sens: 'asc' });
    expect(nextSort(start, 'date_ouverture')).toEqual({ colonne: 'date_ouverture', sens: 'asc' });
    expect(nextSort({ colonne: 'client_nom', sens: 'asc' }, 'client_nom')).toEqual({ colonne: 'client_nom', sens: 'desc' });
  });
});

describe('select all', () => {
  it('adds the listed records and keeps a selection made under another search', () => {
    expect([...toggleAllListed(new Set(['hors-liste']), ['a', 'b'])].sort()).toEqual(['a', 'b', 'hors-liste']);
  });
  it('clears the selection when as many records are selected as are listed', () => {
    expect(toggleAllListed(new Set(['a', 'b']), ['a', 'b']).size).toBe(0);
  });
});
