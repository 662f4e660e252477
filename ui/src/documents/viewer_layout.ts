// The arithmetic of the on-screen A4 sheet: its size, how the table rows are
// cut into viewer pages, the alignment each cell takes and the zoom. The PDF
// and the printout paginate by themselves; these pages only make the sheet
// readable.
import type { CellAlignment } from '../lib/table_alignment';
import type { A4Document } from './a4_document';
import { type Orientation, orientationLongLabel } from './orientation';

export interface SheetSize {
  width: number;
  height: number;
}

export function sheetSize(orientation: Orientation): SheetSize {
  return orientation === 'landscape' ? { width: 1123, height: 794 } : { width: 794, height: 1123 };
}

export function rowsPerPage(orientation: Orientation): number {
  return orientation === 'landscape' ? 12 : 18;
}

export function pairColumns(orientation: Orientation): number {
  return orientation === 'landscape' ? 3 : 2;
}

// Table rows [start, end) shown on one viewer page.
export interface ViewerPage {
  start: number;
  end: number;
}

// A document with sections or pairs is one page; a table is cut into pages of
// 18 (portrait) or 12 (landscape) rows; there is always at least one page.
export function paginate(document: A4Document): ViewerPage[] {
  const total = document.lignes.length;
  const onePage = (document.sections?.length ?? 0) > 0 || (document.pairesFiche?.length ?? 0) > 0;
  if (onePage || total === 0) return [{ start: 0, end: total }];
  const size = rowsPerPage(document.orientation);
  const pages: ViewerPage[] = [];
  for (let start = 0; start < total; start += size) pages.push({ start, end: Math.min(total, start + size) });
  return pages;
}

export function subtitleText(document: A4Document): string {
  if (document.sousTitre !== undefined) return document.sousTitre;
  const millimetres = document.orientation === 'landscape' ? '297 × 210 mm' : '210 × 297 mm';
  const base = `Format ${orientationLongLabel(document.orientation)} (${millimetres})`;
  return document.entetes.length > 0 ? `${base} · ${document.entetes.length} colonnes` : base;
}

function columnFallback(document: A4Document, column: number): CellAlignment {
  return { h: document.alignements?.[column] ?? 'left', v: 'middle', pad: document.densiteTableau };
}

export function headingAlignment(document: A4Document, column: number): CellAlignment {
  return document.alignementsEntetes?.[column] ?? columnFallback(document, column);
}

// `row` is the absolute row index, whatever page shows it.
export function bodyAlignment(document: A4Document, row: number, column: number): CellAlignment {
  return document.alignementsCellules?.[row]?.[column] ?? columnFallback(document, column);
}

export function totalsAlignment(document: A4Document, column: number): CellAlignment['h'] {
  return document.alignements?.[column] ?? (column === 0 ? 'left' : 'right');
}

export type ZoomMode = 'width' | 'page' | 'manual';

const MIN_ZOOM = 0.2;
const MAX_ZOOM = 2;
const ZOOM_STEP = 0.12;
// Smaller changes are layout noise, not a new fit.
const ZOOM_TOLERANCE = 0.004;

function clampZoom(zoom: number): number {
  return Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, zoom));
}

function round(value: number, decimals: number): number {
  const scale = 10 ** decimals;
  return Math.round(value * scale) / scale;
}

// The zoom that fits the sheet in the stage's inner size, or null in manual
// mode. `contentHeight` is the larger of the sheet height and its content's.
export function fitZoom(
  mode: ZoomMode,
  stage: SheetSize,
  sheetWidth: number,
  contentHeight: number,
): number | null {
  if (mode === 'manual') return null;
  const usableWidth = Math.max(240, stage.width - 20);
  const usableHeight = Math.max(240, stage.height - 20);
  const byWidth = usableWidth / sheetWidth;
  const fit = mode === 'width' ? Math.min(1, byWidth) : Math.min(1, Math.min(byWidth, usableHeight / contentHeight));
  return clampZoom(round(fit, 4));
}

// The zoom to apply: the fit when it moved by more than the tolerance.
export function nextZoom(current: number, fit: number | null): number {
  if (fit === null || Math.abs(fit - current) <= ZOOM_TOLERANCE) return current;
  return fit;
}

export function stepZoom(zoom: number, direction: 1 | -1): number {
  return clampZoom(round(zoom + direction * ZOOM_STEP, 3));
}

export function scaledFrame(sheetWidth: number, contentHeight: number, zoom: number): SheetSize {
  return { width: Math.ceil(sheetWidth * zoom), height: Math.ceil(contentHeight * zoom) };
}

export function zoomLabel(zoom: number): string {
  return `${Math.round(zoom * 100)} %`;
}
