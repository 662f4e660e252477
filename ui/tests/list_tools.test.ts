// @vitest-environment happy-dom
import { h, render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { defaultOrientations } from '../src/documents/orientation';
import { ListTools, SelectionDocuments } from '../src/screens/module/list_tools';
import type { CsvExchange } from '../src/screens/module/use_csv_exchange';
import type { ModuleDocuments } from '../src/screens/module/use_module_documents';
import type { TableAlignment } from '../src/screens/module/use_table_alignment';
import { defaultAlignment } from '../src/lib/table_alignment';
import { litigationFiles } from './support/form_modules';

let root: HTMLElement;

beforeEach(() => {
  document.body.innerHTML = '<div id="racine"></div>';
  root = document.getElementById('racine') as HTMLElement;
});

afterEach(() => {
  act(() => render(null, root));
});

function documents(): ModuleDocuments {
  return {
    orientations: defaultOrientations(),
    chooseOrientation: vi.fn(),
    preview: vi.fn(),
    print: vi.fn(),
    whatsApp: vi.fn(),
    isOpen: false,
    close: vi.fn(),
    viewer: null,
  };
}

// The alignment mode off, its toggle watched.
function alignmentTools(): { alignment: TableAlignment; onToggleAlignment: () => void } {
  return {
    alignment: {
      settings: defaultAlignment(),
      mode: false,
      target: null,
      scope: 'cellule',
      toggle: vi.fn(),
      select: vi.fn(),
      setScope: vi.fn(),
      apply: vi.fn(),
      reset: vi.fn(),
    },
    onToggleAlignment: vi.fn(),
  };
}

function csvTools(canImport = true): CsvExchange {
  return { canImport, busy: false, exportCsv: vi.fn(), importCsv: vi.fn() };
}

const button = (name: string) =>
  [...root.querySelectorAll('button')].find((candidate) => candidate.textContent?.trim() === name);
const LISTED = [{ id: 'b' }, { id: 'a' }];

describe('list document tools', () => {
  it('previews the listed records in their order, the blank form, and remembers the list orientation', () => {
    const docs = documents();
    act(() => render(h(ListTools, { ...alignmentTools(), csv: csvTools(), module: litigationFiles, listed: LISTED, phone: false, documents: docs }), root));
    act(() => button('PDF / Imprimer la liste')?.click());
    expect(docs.preview).toHaveBeenCalledWith('liste', LISTED, `État — ${litigationFiles.nom}`);
    act(() => button('Fiche vierge papier')?.click());
    expect(docs.preview).toHaveBeenCalledWith('vierge', [], `Fiche de saisie vierge — ${litigationFiles.nom}`);
    act(() => button('Portrait')?.click());
    expect(docs.chooseOrientation).toHaveBeenCalledWith('liste', 'portrait');
  });

  it('disables the list document when nothing is listed, on wide screens and phones', () => {
    act(() => render(h(ListTools, { ...alignmentTools(), csv: csvTools(), module: litigationFiles, listed: [], phone: false, documents: documents() }), root));
    expect(button('PDF / Imprimer la liste')?.disabled).toBe(true);
    expect(button('Fiche vierge papier')?.disabled).toBe(false);
    act(() => render(h(ListTools, { ...alignmentTools(), csv: csvTools(), module: litigationFiles, listed: [], phone: true, documents: documents() }), root));
    expect(button('PDF')?.disabled).toBe(true);
  });

  it('keeps the tools in a disclosure on phones, closed once a tool is chosen', () => {
    const docs = documents();
    act(() => render(h(ListTools, { ...alignmentTools(), csv: csvTools(), module: litigationFiles, listed: LISTED, phone: true, documents: docs }), root));
    expect(button('Fiche vierge papier')).toBeUndefined();
    act(() => button('Outils ▾')?.click());
    act(() => button('Fiche vierge papier')?.click());
    expect(docs.preview).toHaveBeenCalledWith('vierge', [], `Fiche de saisie vierge — ${litigationFiles.nom}`);
    expect(button('Outils ▾')).toBeDefined();
    act(() => button('PDF')?.click());
    expect(docs.preview).toHaveBeenLastCalledWith('liste', LISTED, `État — ${litigationFiles.nom}`);
  });

  it('offers the alignment mode among the tools, closing the phone disclosure', () => {
    const tools = alignmentTools();
    act(() => render(h(ListTools, { ...tools, csv: csvTools(), module: litigationFiles, listed: LISTED, phone: true, documents: documents() }), root));
    act(() => button('Outils ▾')?.click());
    act(() => button('Alignement')?.click());
    expect(tools.onToggleAlignment).toHaveBeenCalledTimes(1);
    expect(button('Alignement')).toBeUndefined();
  });

  it('names the selection by its count and prints only its listed records', () => {
    const docs = documents();
    act(() =>
      render(h(SelectionDocuments, { module: litigationFiles, count: 2, records: [{ id: 'a' }], documents: docs }), root),
    );
    act(() => button('PDF / Imprimer la sélection (2)')?.click());
    act(() => button('Imprimer')?.click());
    const titre = `${litigationFiles.nom} — Sélection (2)`;
    expect(docs.preview).toHaveBeenCalledWith('liste', [{ id: 'a' }], titre);
    expect(docs.print).toHaveBeenCalledWith('liste', [{ id: 'a' }], titre);
  });
});

describe('list CSV tools', () => {
  it('exports the listed records, disabled on an empty list', () => {
    const csv = csvTools();
    act(() => render(h(ListTools, { ...alignmentTools(), csv, module: litigationFiles, listed: LISTED, phone: false, documents: documents() }), root));
    act(() => button('CSV')?.click());
    expect(csv.exportCsv).toHaveBeenCalledWith(LISTED);
    act(() => render(h(ListTools, { ...alignmentTools(), csv, module: litigationFiles, listed: [], phone: false, documents: documents() }), root));
    expect(button('CSV')?.disabled).toBe(true);
    expect(button('Importer CSV')?.disabled).toBe(false);
  });

  it('offers the import only to roles that may write, and lets the same file be chosen again', () => {
    act(() => render(h(ListTools, { ...alignmentTools(), csv: csvTools(false), module: litigationFiles, listed: LISTED, phone: false, documents: documents() }), root));
    expect(button('Importer CSV')).toBeUndefined();
    const csv = csvTools();
    act(() => render(h(ListTools, { ...alignmentTools(), csv, module: litigationFiles, listed: LISTED, phone: false, documents: documents() }), root));
    const input = root.querySelector<HTMLInputElement>('input[type="file"]');
    expect(input?.accept).toBe('.csv,text/csv');
    const file = new File(['client_nom\nA'], 'a.csv', { type: 'text/csv' });
    Object.defineProperty(input, 'files', { value: [file], configurable: true });
    act(() => {
      input?.dispatchEvent(new Event('change'));
    });
    expect(csv.importCsv).toHaveBeenCalledWith(file);
    expect(input?.value).toBe('');
  });
});
