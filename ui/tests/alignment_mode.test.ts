// @vitest-environment happy-dom
import { Fragment, h, render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { Fiche, RolePermissions } from '../src/host/types';
import { prepareRows } from '../src/lib/search';
import { ALIGNMENT_KEY, loadAlignment } from '../src/lib/table_alignment';
import { firstCell } from '../src/screens/module/alignment_editing';
import { AlignmentToggle } from '../src/screens/module/alignment_toolbar';
import { ListView } from '../src/screens/module/list_view';
import { useListPipeline } from '../src/screens/module/use_list_pipeline';
import { useTableAlignment } from '../src/screens/module/use_table_alignment';
import { wideTableFields } from '../src/screens/module/wide_columns';
import { defaultListContext, recordId } from '../src/screens/module/workspace_model';
import { litigationFiles } from './support/form_modules';
import { memoryStore } from './support/memory_store';

const RIGHTS: RolePermissions = {
  peutEcrire: true,
  peutSupprimer: true,
  peutGererEquipe: true,
  peutGererParametres: true,
  peutVoirAudit: true,
};

function record(id: string, client: string): Fiche {
  return { id, code_dossier: id, client_nom: client, statut: 'En instruction', date_ouverture: '2026-11-02' };
}

const RECORDS = [record('DOS-1', 'Okemba'), record('DOS-2', 'Mabiala'), record('DOS-3', 'Ngoma')];

let root: HTMLElement;

beforeEach(() => {
  document.body.innerHTML = '<div id="racine"></div>';
  root = document.getElementById('racine') as HTMLElement;
});

afterEach(() => {
  act(() => render(null, root));
});

// The alignment toggle and the list view of module 1 wired as the workspace
// wires them, over a store of its own.
function show(store: ReturnType<typeof memoryStore>, records: Fiche[] = RECORDS) {
  const rows = prepareRows(records);
  function Workspace() {
    const list = useListPipeline(litigationFiles, rows, { ...defaultListContext(litigationFiles), triColonne: 'code_dossier', triSens: 'asc' });
    const alignment = useTableAlignment('module1', store);
    const first = list.listedRecords[0];
    const toggle = h(AlignmentToggle, {
      alignment,
      onToggle: () =>
        alignment.toggle(firstCell(wideTableFields(litigationFiles)[0], first === undefined ? undefined : recordId(first))),
    });
    return h(Fragment, null, toggle, h(ListView, {
      module: litigationFiles,
      permissions: RIGHTS,
      currency: 'FCFA',
      colonnesTelephone: null,
      loading: false,
      total: rows.length,
      list,
      alignment,
      selectionActions: null,
      onDeleteSelection: () => undefined,
      onNew: () => undefined,
      onOpen: () => undefined,
      onEdit: () => undefined,
      onActions: () => undefined,
    }));
  }
  act(() => render(h(Workspace, {}), root));
}

function button(text: string, within: ParentNode = root): HTMLButtonElement {
  const found = Array.from(within.querySelectorAll('button')).find((b) => b.textContent?.trim() === text);
  if (found === undefined) throw new Error(`no button ${text}`);
  return found;
}

function toolbar(): HTMLElement | null {
  return root.querySelector('[role="toolbar"][aria-label="Alignement et espacement des cellules du tableau"]');
}

function group(label: string): HTMLElement {
  const found = toolbar()?.querySelector<HTMLElement>(`[role="group"][aria-label="${label}"]`);
  if (found === undefined || found === null) throw new Error(`no group ${label}`);
  return found;
}

function pressed(label: string): string[] {
  return Array.from(group(label).querySelectorAll('button'))
    .filter((b) => b.getAttribute('aria-pressed') === 'true')
    .map((b) => b.textContent ?? '');
}

// Columns: selection, code, date, client, matter, court, status, actions.
const CLIENT = 3;
function headingOf(column: number): HTMLTableCellElement {
  return root.querySelectorAll<HTMLTableCellElement>('thead th')[column] as HTMLTableCellElement;
}
function bodyCell(row: number, column: number): HTMLTableCellElement {
  const rows = root.querySelectorAll('tbody tr[data-ligne]');
  return rows[row]?.querySelectorAll<HTMLTableCellElement>('td')[column] as HTMLTableCellElement;
}

const click = (element: HTMLElement) => act(() => element.click());
const doubleClick = (element: HTMLElement) =>
  act(() => {
    element.dispatchEvent(new MouseEvent('dblclick', { bubbles: true }));
  });

describe('alignment mode of the list table', () => {
  it('turns on with the first shown record cell of the first column, scope "Cellule"', () => {
    show(memoryStore());
    const toggle = button('Alignement');
    expect(toggle.title).toBe("Ajuster l'alignement horizontal, vertical et les marges de chaque cellule du tableau");
    expect(toolbar()).toBeNull();
    click(toggle);
    expect(toolbar()?.querySelector('.alignement-cible')?.textContent).toBe('Ligne 1 · Réf. dossier');
    expect(pressed('Portée')).toEqual(['Cellule']);
    expect(pressed('Horizontal')).toEqual(['Centré']);
    expect(pressed('Vertical')).toEqual(['Milieu']);
    expect(pressed('Marges')).toEqual(['Normal']);
    expect(bodyCell(0, 1).classList.contains('cellule-ciblee')).toBe(true);
    click(button('Alignement'));
    expect(toolbar()).toBeNull();
  });

  it('sorts on a heading click with the mode off, selects the column on a double-click', () => {
    show(memoryStore());
    const sortButton = () => headingOf(CLIENT).querySelector('button') as HTMLButtonElement;
    expect(sortButton().title).toBe('Cliquer pour trier (double-clic pour aligner)');
    click(sortButton());
    expect(headingOf(CLIENT).getAttribute('aria-sort')).toBe('ascending');
    doubleClick(sortButton());
    expect(toolbar()?.querySelector('.alignement-cible')?.textContent).toBe('En-tête · Client / Justiciable');
    expect(pressed('Portée')).toEqual(['Colonne']);
    expect(sortButton().title).toBe('Cliquer pour aligner cette colonne');
    // With the mode on a click selects and no longer sorts.
    click(headingOf(1).querySelector('button') as HTMLButtonElement);
    expect(headingOf(CLIENT).getAttribute('aria-sort')).toBe('ascending');
    expect(toolbar()?.querySelector('.alignement-cible')?.textContent).toBe('En-tête · Réf. dossier');
  });

  it('a double-click on a body cell turns the mode on and targets that cell', () => {
    show(memoryStore());
    doubleClick(bodyCell(1, CLIENT));
    expect(toolbar()?.querySelector('.alignement-cible')?.textContent).toBe('Ligne 2 · Client / Justiciable');
    expect(pressed('Portée')).toEqual(['Cellule']);
    expect(bodyCell(1, CLIENT).classList.contains('cellule-ciblee')).toBe(true);
  });

  it('a column setting reaches the heading and every cell, a cell setting its cell alone, each saved at once', () => {
    const store = memoryStore();
    show(store);
    doubleClick(headingOf(CLIENT).querySelector('button') as HTMLButtonElement);
    click(button('Droite', group('Horizontal')));
    expect([headingOf(CLIENT), bodyCell(0, CLIENT), bodyCell(2, CLIENT)].map((c) => c.style.textAlign)).toEqual([
      'right',
      'right',
      'right',
    ]);
    expect(loadAlignment(store, 'module1').colonnes).toEqual({ client_nom: { h: 'right' } });
    expect(button('Alignement (1)').getAttribute('aria-pressed')).toBe('true');

    click(bodyCell(1, CLIENT));
    expect(pressed('Portée')).toEqual(['Cellule']);
    click(button('Centré', group('Horizontal')));
    click(button('Bas', group('Vertical')));
    click(button('Confort', group('Marges')));
    const target = bodyCell(1, CLIENT);
    expect([target.style.textAlign, target.style.verticalAlign, target.style.padding]).toEqual(['center', 'bottom', '14px 16px']);
    expect(bodyCell(0, CLIENT).style.textAlign).toBe('right');
    expect(bodyCell(0, CLIENT).style.padding).toBe('10px 12px');
    expect(pressed('Horizontal')).toEqual(['Centré']);
    expect(loadAlignment(store, 'module1').cellules).toEqual({ 'DOS-2::client_nom': { h: 'center', v: 'bottom', pad: 'confort' } });
    expect(button('Alignement (2)')).toBeDefined();

    click(button('Réinitialiser'));
    expect(JSON.parse(store.entries[ALIGNMENT_KEY] ?? '')).toEqual({ module1: { densiteGlobale: 'normal', colonnes: {}, cellules: {} } });
    expect(bodyCell(1, CLIENT).style.textAlign).toBe('left');
    expect(toolbar()?.querySelector('.alignement-cible')?.textContent).toBe('Ligne 2 · Client / Justiciable');
    expect(button('Alignement').getAttribute('aria-pressed')).toBe('true');
  });

  it('a target hidden by a search leaves the toolbar without one, so only the margins act', () => {
    const store = memoryStore();
    show(store);
    doubleClick(bodyCell(1, CLIENT));
    const search = root.querySelector<HTMLInputElement>('input[type="search"]') as HTMLInputElement;
    act(() => {
      search.value = 'Ngoma';
      search.dispatchEvent(new Event('input', { bubbles: true }));
    });
    expect(toolbar()?.querySelector('.alignement-cible')?.textContent).toBe('Cliquez sur une cellule du tableau');
    click(button('Compact', group('Marges')));
    expect(loadAlignment(store, 'module1')).toEqual({ densiteGlobale: 'compact', colonnes: {}, cellules: {} });
  });

  it('a heading set in cell scope changes that heading alone', () => {
    show(memoryStore());
    const status = 6;
    doubleClick(headingOf(status).querySelector('button') as HTMLButtonElement);
    click(button('Cellule', group('Portée')));
    click(button('Gauche', group('Horizontal')));
    expect(headingOf(status).style.textAlign).toBe('left');
    expect(bodyCell(0, status).style.textAlign).toBe('center');
  });

  it('without a record the horizontal and vertical buttons wait for a target and the margins set the table', () => {
    const store = memoryStore();
    show(store, []);
    click(button('Alignement'));
    expect(toolbar()?.querySelector('.alignement-cible')?.textContent).toBe('Cliquez sur une cellule du tableau');
    expect(Array.from(group('Horizontal').querySelectorAll('button')).every((b) => b.disabled)).toBe(true);
    expect(Array.from(group('Vertical').querySelectorAll('button')).every((b) => b.disabled)).toBe(true);
    expect(pressed('Horizontal')).toEqual(['Gauche']);
    click(button('Compact', group('Marges')));
    expect(loadAlignment(store, 'module1').densiteGlobale).toBe('compact');
    expect(pressed('Marges')).toEqual(['Compact']);
    expect(button('Alignement (1)')).toBeDefined();
  });

  it('reads the stored settings again when the module opens', () => {
    const store = memoryStore({
      [ALIGNMENT_KEY]: JSON.stringify({ module1: { densiteGlobale: 'compact', colonnes: { client_nom: { v: 'top' } } } }),
    });
    show(store);
    expect(button('Alignement (2)')).toBeDefined();
    expect([bodyCell(0, CLIENT).style.verticalAlign, bodyCell(0, CLIENT).style.padding]).toEqual(['top', '6px 9px']);
    expect(headingOf(1).style.padding).toBe('6px 9px');
  });
});
