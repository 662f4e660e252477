// @vitest-environment happy-dom
import { h, render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { A4Document } from '../src/documents/a4_document';
import { DocumentViewer, type DocumentViewerProps } from '../src/documents/document_viewer';
import { type ShellApi, ShellContext } from '../src/shell/shell_context';
import { a4Document, rows } from './support/a4_documents';

let root: HTMLElement;

beforeEach(() => {
  document.body.innerHTML = '<div id="racine"></div>';
  root = document.getElementById('racine') as HTMLElement;
});

afterEach(() => {
  act(() => render(null, root));
});

function show(document: A4Document, props: Partial<DocumentViewerProps> = {}) {
  const handlers = {
    onChangerOrientation: vi.fn(),
    onImprimer: vi.fn(async () => undefined),
    onTelechargerPdf: vi.fn(async () => undefined),
    onPartagerPdf: vi.fn(async () => undefined),
    onFermer: vi.fn(),
  };
  act(() => render(h(DocumentViewer, { document, operationStatus: null, ...handlers, ...props }), root));
  return handlers;
}

const button = (name: string) =>
  [...root.querySelectorAll('button')].find((candidate) => candidate.textContent?.trim() === name || candidate.getAttribute('aria-label') === name) as HTMLButtonElement;
const text = (selector: string) => root.querySelector(selector)?.textContent ?? null;

const listOf19 = () =>
  a4Document({
    lignes: rows(19),
    ligneTotaux: ['TOTAL (19)', '', '19 000 FCFA'],
    mentionSommeEnLettres: 'Dix-neuf mille francs CFA',
  });

describe('document viewer', () => {
  it('names the dialog after the document and shows its sheet', () => {
    show(listOf19());
    const dialog = root.querySelector('[role="dialog"]');
    const label = document.getElementById(dialog?.getAttribute('aria-labelledby') ?? '');
    expect(label?.textContent).toBe('Visualiseur PDF A4 : État — Dossiers juridiques & Contentieux');
    expect(text('.a4-sous-titre')).toBe('Format Portrait (A4 vertical) (210 × 297 mm) · 3 colonnes');
    expect(text('.a4-mentions')).toBe('République du Congo\nUnité * Travail * Progrès\nDate : 13/12/2026\nFormat : A4 Portrait');
  });

  it('shows 19 portrait rows on two pages with totals, words and signature on the last only', () => {
    show(listOf19());
    expect(text('.visualiseur-page')).toBe('Page 1 sur 2');
    expect(root.querySelectorAll('.a4-tableau tbody tr')).toHaveLength(18);
    expect(root.querySelector('.a4-totaux')).toBeNull();
    expect(root.querySelector('.a4-signature')).toBeNull();
    expect(root.querySelector('.a4-somme')).toBeNull();
    expect(text('.a4-pied strong')).toBe('A4 Portrait · Page 1 sur 2');
    expect(button('Préc.').disabled).toBe(true);

    act(() => button('Suiv.').click());
    expect(text('.visualiseur-page')).toBe('Page 2 sur 2');
    expect(root.querySelectorAll('.a4-tableau tbody tr')).toHaveLength(2);
    expect(text('.a4-tableau tbody tr td')).toBe('DOS-19');
    expect(text('.a4-totaux')).toBe('TOTAL (19)19 000 FCFA');
    expect(text('.a4-somme')).toBe('Arrêté le présent document à la somme de : Dix-neuf mille francs CFA.');
    expect(text('.a4-signature-nom')).toBe('Maître Jean Okemba');
    expect(button('Suiv.').disabled).toBe(true);
  });

  it('pads each cell by its density', () => {
    show(
      a4Document({
        lignes: [['1', '2', '3']],
        alignementsCellules: [[{ h: 'right', v: 'top', pad: 'compact' }, { h: 'center', v: 'bottom', pad: 'confort' }]],
      }),
    );
    const cells = [...root.querySelectorAll<HTMLElement>('.a4-tableau td')];
    expect(cells.map((cell) => [cell.style.textAlign, cell.style.verticalAlign, cell.style.padding])).toEqual([
      ['right', 'top', '6px 9px'],
      ['center', 'bottom', '14px 16px'],
      ['left', 'middle', '10px 12px'],
    ]);
  });

  it('shows its own progress text before the last result, then the result', async () => {
    let finish: () => void = () => undefined;
    const pending = new Promise<void>((resolve) => {
      finish = resolve;
    });
    const onTelechargerPdf = vi.fn(() => pending);
    show(a4Document({ orientation: 'landscape' }), {
      operationStatus: 'Fichier enregistré dans : /tmp/a.pdf',
      onTelechargerPdf,
    });
    expect(text('.visualiseur-statut')).toBe('Fichier enregistré dans : /tmp/a.pdf');
    act(() => button('Enregistrer PDF').click());
    expect(text('.visualiseur-statut')).toBe('Enregistrement du PDF A4 Paysage…');
    await act(async () => {
      finish();
      await pending;
    });
    expect(text('.visualiseur-statut')).toBe('Fichier enregistré dans : /tmp/a.pdf');
    expect(onTelechargerPdf).toHaveBeenCalledOnce();
  });

  it('shares through the caller when it gives a share, else saves the PDF for sharing', async () => {
    const onPartager = vi.fn();
    const first = show(a4Document(), { onPartager });
    await act(async () => button('Partager').click());
    expect(onPartager).toHaveBeenCalledOnce();
    expect(first.onPartagerPdf).not.toHaveBeenCalled();

    act(() => render(null, root));
    const second = show(a4Document(), { onPartagerPdf: vi.fn(async () => Promise.reject(new Error('x'))) });
    await act(async () => {
      button('Partager').click();
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
    expect(text('.visualiseur-statut')).toBe('Partage PDF impossible.');
    expect(second.onFermer).not.toHaveBeenCalled();
  });

  it('closes the menu with Escape first, then the viewer', () => {
    const onOuvrirExterne = vi.fn();
    const handlers = show(a4Document(), { onOuvrirExterne });
    act(() => button('Autres options PDF').click());
    expect(text('[role="menu"]')).toBe('Ouvrir dans lecteur externe');
    const dialog = root.querySelector('[role="dialog"]') as HTMLElement;
    act(() => {
      dialog.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    });
    expect(root.querySelector('[role="menu"]')).toBeNull();
    expect(handlers.onFermer).not.toHaveBeenCalled();
    act(() => {
      dialog.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    });
    expect(handlers.onFermer).toHaveBeenCalledOnce();
  });

  it("takes the shell's back action while open: the menu first, then the viewer", () => {
    let back: (() => boolean) | null = null;
    const shell = { setDocumentBack: (handler: (() => boolean) | null) => (back = handler) } as unknown as ShellApi;
    const handlers = {
      onChangerOrientation: vi.fn(),
      onImprimer: vi.fn(async () => undefined),
      onTelechargerPdf: vi.fn(async () => undefined),
      onPartagerPdf: vi.fn(async () => undefined),
      onOuvrirExterne: vi.fn(),
      onFermer: vi.fn(),
    };
    const viewer = h(DocumentViewer, { document: a4Document(), operationStatus: null, ...handlers });
    act(() => render(h(ShellContext.Provider, { value: shell }, viewer), root));
    act(() => button('Autres options PDF').click());
    act(() => {
      expect(back?.()).toBe(true);
    });
    expect(root.querySelector('[role="menu"]')).toBeNull();
    expect(handlers.onFermer).not.toHaveBeenCalled();
    act(() => {
      expect(back?.()).toBe(true);
    });
    expect(handlers.onFermer).toHaveBeenCalledOnce();
    act(() => render(null, root));
    expect(back).toBeNull();
  });

  it('opens the external reader from the menu and asks for the other orientation', () => {
    const onOuvrirExterne = vi.fn();
    const handlers = show(a4Document(), { onOuvrirExterne });
    act(() => button('Autres options PDF').click());
    act(() => button('Ouvrir dans lecteur externe').click());
    expect(onOuvrirExterne).toHaveBeenCalledOnce();
    expect(root.querySelector('[role="menu"]')).toBeNull();
    act(() => button('Paysage').click());
    expect(handlers.onChangerOrientation).toHaveBeenCalledWith('landscape');
  });

  it('switches to manual zoom with − and +', () => {
    show(a4Document());
    const start = text('.visualiseur-zoom');
    act(() => button('Agrandir le zoom').click());
    expect(button('Largeur').getAttribute('aria-pressed')).toBe('false');
    expect(text('.visualiseur-zoom')).not.toBe(start);
  });
});
