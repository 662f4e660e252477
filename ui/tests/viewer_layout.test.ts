import { describe, expect, it } from 'vitest';
import {
  bodyAlignment,
  fitZoom,
  headingAlignment,
  nextZoom,
  paginate,
  scaledFrame,
  stepZoom,
  subtitleText,
  totalsAlignment,
  zoomLabel,
} from '../src/documents/viewer_layout';
import { a4Document, rows } from './support/a4_documents';

describe('viewer pages', () => {
  it.each([
    { name: '19 portrait rows', orientation: 'portrait', count: 19, pages: [[0, 18], [18, 19]] },
    { name: '18 portrait rows', orientation: 'portrait', count: 18, pages: [[0, 18]] },
    { name: '25 landscape rows', orientation: 'landscape', count: 25, pages: [[0, 12], [12, 24], [24, 25]] },
    { name: 'no row', orientation: 'portrait', count: 0, pages: [[0, 0]] },
  ] as const)('cuts $name', ({ orientation, count, pages }) => {
    const document = a4Document({ orientation, lignes: rows(count) });
    expect(paginate(document).map((page) => [page.start, page.end])).toEqual(pages);
  });

  it('keeps a document with pairs or sections on one page', () => {
    const pair = { libelle: 'Client', valeur: 'Okemba', estMontant: false, pleineLargeur: false };
    expect(paginate(a4Document({ lignes: rows(40), pairesFiche: [pair] }))).toEqual([{ start: 0, end: 40 }]);
    const section = { titre: 'Aide', paragraphes: ['Texte'] };
    expect(paginate(a4Document({ lignes: rows(40), sections: [section] }))).toHaveLength(1);
  });
});

describe('subtitle', () => {
  it.each([
    { sousTitre: 'Document officiel', orientation: 'portrait', entetes: ['A'], text: 'Document officiel' },
    {
      sousTitre: undefined,
      orientation: 'landscape',
      entetes: ['A', 'B', 'C'],
      text: 'Format Paysage (A4 horizontal) (297 × 210 mm) · 3 colonnes',
    },
    { sousTitre: undefined, orientation: 'portrait', entetes: [], text: 'Format Portrait (A4 vertical) (210 × 297 mm)' },
  ] as const)('reads "$text"', ({ sousTitre, orientation, entetes, text }) => {
    const document = a4Document({ orientation, entetes: [...entetes] });
    if (sousTitre !== undefined) document.sousTitre = sousTitre;
    expect(subtitleText(document)).toBe(text);
  });
});

describe('cell alignment', () => {
  const document = a4Document({
    lignes: rows(20),
    alignements: ['center', 'left', 'right'],
    alignementsEntetes: [{ h: 'right', v: 'top', pad: 'compact' }],
    alignementsCellules: [[], [], [], [], [], [], [], [], [], [], [], [], [], [], [], [], [], [], [], [{ h: 'left', v: 'bottom', pad: 'confort' }]],
    densiteTableau: 'compact',
  });

  it('takes the cell, then the column, then left, middle and the table density', () => {
    expect(headingAlignment(document, 0)).toEqual({ h: 'right', v: 'top', pad: 'compact' });
    expect(headingAlignment(document, 2)).toEqual({ h: 'right', v: 'middle', pad: 'compact' });
    expect(bodyAlignment(document, 0, 0)).toEqual({ h: 'center', v: 'middle', pad: 'compact' });
    expect(bodyAlignment(a4Document(), 0, 1)).toEqual({ h: 'left', v: 'middle', pad: 'normal' });
  });

  it('finds a cell by its absolute row on a later page', () => {
    expect(bodyAlignment(document, 19, 0)).toEqual({ h: 'left', v: 'bottom', pad: 'confort' });
  });

  it('aligns totals as their column, else the label left and the sums right', () => {
    expect(totalsAlignment(document, 0)).toBe('center');
    expect(totalsAlignment(a4Document(), 0)).toBe('left');
    expect(totalsAlignment(a4Document(), 2)).toBe('right');
  });
});

describe('zoom', () => {
  it.each([
    { mode: 'width', stage: { width: 600, height: 500 }, sheet: 794, content: 1123, zoom: 0.7305 },
    { mode: 'width', stage: { width: 2000, height: 500 }, sheet: 794, content: 1123, zoom: 1 },
    { mode: 'page', stage: { width: 1000, height: 600 }, sheet: 794, content: 1123, zoom: 0.5165 },
    { mode: 'page', stage: { width: 1000, height: 600 }, sheet: 794, content: 1500, zoom: 0.3867 },
    // The usable size never drops below 240: a tiny stage still shows a readable sheet.
    { mode: 'width', stage: { width: 100, height: 100 }, sheet: 1123, content: 794, zoom: 0.2137 },
    { mode: 'page', stage: { width: 100, height: 100 }, sheet: 794, content: 5000, zoom: 0.2 },
  ] as const)('fits $mode in $stage.width × $stage.height', ({ mode, stage, sheet, content, zoom }) => {
    expect(fitZoom(mode, stage, sheet, content)).toBe(zoom);
  });

  it('leaves a manual zoom alone and ignores changes of 4 thousandths or less', () => {
    expect(fitZoom('manual', { width: 600, height: 500 }, 794, 1123)).toBeNull();
    expect(nextZoom(0.7, null)).toBe(0.7);
    expect(nextZoom(0.7, 0.7035)).toBe(0.7);
    expect(nextZoom(0.7, 0.7045)).toBe(0.7045);
  });

  it('steps by 0.12 within 0.2 and 2', () => {
    expect(stepZoom(1, 1)).toBe(1.12);
    expect(stepZoom(0.7305, -1)).toBe(0.611);
    expect(stepZoom(0.25, -1)).toBe(0.2);
    expect(stepZoom(1.95, 1)).toBe(2);
  });

  it('frames the scaled sheet and shows a rounded percentage', () => {
    expect(scaledFrame(794, 1123, 0.7305)).toEqual({ width: 581, height: 821 });
    expect(zoomLabel(0.7305)).toBe('73 %');
  });
});
