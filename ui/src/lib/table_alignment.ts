// How the cells of a module's list table are aligned and padded, the same in
// the table, the viewer, the printout and the PDF. The host composes documents
// with the same rules (src/documents/table_alignment.cpp); both run the cases
// of tests/vectors/alignment.json.

import type { ColumnAlignment } from '../host/types';
import { isObject } from './objects';
import { type KeyValueStore, readJsonObject, writeJson } from './preferences';

export type VerticalAlignment = 'top' | 'middle' | 'bottom';
export type Density = 'compact' | 'normal' | 'confort';

// A partial setting of one cell or one column; absent members fall through.
export interface AlignmentOverride {
  h?: ColumnAlignment;
  v?: VerticalAlignment;
  pad?: Density;
}

export interface TableAlignmentSettings {
  densiteGlobale: Density;
  colonnes: Record<string, AlignmentOverride>; // by field key
  cellules: Record<string, AlignmentOverride>; // by cell key
}

export interface CellAlignment {
  h: ColumnAlignment;
  v: VerticalAlignment;
  pad: Density;
}

// The row id of a column's heading cell.
export const HEADER_ROW_ID = '__header__';

// Bounds of what sanitising keeps from a hostile value: a module has a few
// dozen fields, and a lawyer aligns cells by hand, so thousands of entries or
// long keys only come from a damaged or forged value.
export const MAX_COLUMN_ENTRIES = 200;
export const MAX_CELL_ENTRIES = 5000;
export const MAX_KEY_CHARACTERS = 200;

const HORIZONTALS: readonly ColumnAlignment[] = ['left', 'center', 'right'];
const VERTICALS: readonly VerticalAlignment[] = ['top', 'middle', 'bottom'];
const DENSITIES: readonly Density[] = ['compact', 'normal', 'confort'];

export function defaultAlignment(): TableAlignmentSettings {
  return { densiteGlobale: 'normal', colonnes: {}, cellules: {} };
}

export function cellKey(rowId: string, fieldKey: string): string {
  return `${rowId}::${fieldKey}`;
}

function word<T extends string>(value: unknown, allowed: readonly T[]): T | undefined {
  return allowed.find((candidate) => candidate === value);
}

function sanitiseOverride(value: unknown): AlignmentOverride {
  if (!isObject(value)) return {};
  const entry: AlignmentOverride = {};
  const h = word(value.h, HORIZONTALS);
  const v = word(value.v, VERTICALS);
  const pad = word(value.pad, DENSITIES);
  if (h) entry.h = h;
  if (v) entry.v = v;
  if (pad) entry.pad = pad;
  return entry;
}

function isEmpty(entry: AlignmentOverride): boolean {
  return !entry.h && !entry.v && !entry.pad;
}

function acceptableKey(key: string): boolean {
  if (key === '') return false;
  let characters = 0;
  for (const _ of key) {
    if (++characters > MAX_KEY_CHARACTERS) return false;
  }
  return true;
}

// Code point order, the order the host keeps keys in (UTF-8 bytes): a
// surrogate stands for a code point above every other UTF-16 unit.
function byCodePoint(a: string, b: string): number {
  const length = Math.min(a.length, b.length);
  for (let k = 0; k < length; k++) {
    const x = a.charCodeAt(k);
    const y = b.charCodeAt(k);
    if (x === y) continue;
    const xSurrogate = x >= 0xd800 && x <= 0xdfff;
    const ySurrogate = y >= 0xd800 && y <= 0xdfff;
    if (xSurrogate !== ySurrogate) return xSurrogate ? 1 : -1;
    return x - y;
  }
  return a.length - b.length;
}

// Past the bound, the entries first in key order are kept, as the host keeps them.
function sanitiseOverrides(value: unknown, bound: number): Record<string, AlignmentOverride> {
  if (!isObject(value)) return {};
  const entries: [string, AlignmentOverride][] = [];
  for (const [key, member] of Object.entries(value)) {
    if (!acceptableKey(key)) continue;
    const entry = sanitiseOverride(member);
    if (!isEmpty(entry)) entries.push([key, entry]);
  }
  if (entries.length > bound) entries.sort(([a], [b]) => byCodePoint(a, b)).length = bound;
  // fromEntries defines own members, so keys such as "__proto__" stay plain keys.
  return Object.fromEntries(entries);
}

// Settings from any value: a non-object gives the defaults, an unknown density
// `normal`; an override keeps only its members holding an allowed word and is
// dropped when none is left; an empty or overlong key is dropped.
export function sanitiseAlignment(value: unknown): TableAlignmentSettings {
  if (!isObject(value)) return defaultAlignment();
  return {
    densiteGlobale: word(value.densiteGlobale, DENSITIES) ?? 'normal',
    colonnes: sanitiseOverrides(value.colonnes, MAX_COLUMN_ENTRIES),
    cellules: sanitiseOverrides(value.cellules, MAX_CELL_ENTRIES),
  };
}

function entryAt(entries: Record<string, AlignmentOverride>, key: string): AlignmentOverride | undefined {
  return Object.hasOwn(entries, key) ? entries[key] : undefined;
}

const CALCULATED_NUMBER_WORDS = [
  'total', 'reste', 'valeur', 'montant', 'cout', 'recette', 'solde', 'net', 'brut', 'prix', 'part', 'ecart',
  'arriere', 'avance', 'moyenne', 'note', 'taux', 'qte', 'quantite', 'nb', 'nombre',
];
const NUMBER_WORDS = [
  'montant', 'prix', 'total', 'reste', 'solde', 'tarif', 'cout', 'recette', 'salaire', 'frais', 'ecolage',
  'acompte', 'versement', 'qte', 'quantite', 'moyenne',
];
const CENTRED_PREFIXES = [
  'code', 'ref', 'reference', 'numero', 'num', 'matricule', 'immatriculation', 'prefixe', 'identifiant',
];
const CENTRED_WORDS = ['date', 'statut', 'etat'];

// Field keys and type names are ASCII identifiers; only ASCII letters fold.
function asciiLower(text: string): string {
  return text.replace(/[A-Z]/g, (letter) => letter.toLowerCase());
}

// Numbers right, references, dates and statuses centred, the rest left.
export function defaultHorizontal(fieldKey: string, fieldType: string): ColumnAlignment {
  const type = asciiLower(fieldType);
  const key = asciiLower(fieldKey);
  const holdsAny = (words: string[]): boolean => words.some((w) => key.includes(w));
  const numeric =
    type === 'montant' || type === 'decimal' || type === 'entier'
      ? true
      : type === 'calcule'
        ? holdsAny(CALCULATED_NUMBER_WORDS)
        : holdsAny(NUMBER_WORDS);
  if (numeric) return 'right';
  const trimmed = key.trim();
  const wordId = trimmed.startsWith('id') && !/^[a-z0-9]/.test(trimmed.slice(2));
  if (
    type === 'date' ||
    type === 'statut' ||
    wordId ||
    CENTRED_PREFIXES.some((prefix) => trimmed.startsWith(prefix)) ||
    holdsAny(CENTRED_WORDS)
  ) {
    return 'center';
  }
  return 'left';
}

// Each member from the cell's entry, else the column's, else the default.
// Headings resolve with HEADER_ROW_ID.
export function resolveAlignment(
  settings: TableAlignmentSettings,
  rowId: string,
  fieldKey: string,
  fieldType: string,
): CellAlignment {
  const cell = entryAt(settings.cellules, cellKey(rowId, fieldKey));
  const column = entryAt(settings.colonnes, fieldKey);
  return {
    h: cell?.h ?? column?.h ?? defaultHorizontal(fieldKey, fieldType),
    v: cell?.v ?? column?.v ?? 'middle',
    pad: cell?.pad ?? column?.pad ?? settings.densiteGlobale,
  };
}

export function overrideCount(settings: TableAlignmentSettings): number {
  return (
    Object.keys(settings.cellules).length +
    Object.keys(settings.colonnes).length +
    (settings.densiteGlobale !== 'normal' ? 1 : 0)
  );
}

// The entry merged with the change; a new entry past the bound, or under a key
// the sanitising would drop, leaves the entries as they were.
function merged(
  entries: Record<string, AlignmentOverride>,
  key: string,
  change: AlignmentOverride,
  bound: number,
): Record<string, AlignmentOverride> {
  if (!acceptableKey(key)) return entries;
  const old = entryAt(entries, key);
  if (!old && (isEmpty(change) || Object.keys(entries).length >= bound)) return entries;
  const entry = { ...old, ...sanitiseOverride(change) };
  return { ...entries, [key]: entry };
}

export function setCellOverride(
  settings: TableAlignmentSettings,
  rowId: string,
  fieldKey: string,
  change: AlignmentOverride,
): TableAlignmentSettings {
  return { ...settings, cellules: merged(settings.cellules, cellKey(rowId, fieldKey), change, MAX_CELL_ENTRIES) };
}

export function setColumnOverride(
  settings: TableAlignmentSettings,
  fieldKey: string,
  change: AlignmentOverride,
): TableAlignmentSettings {
  return { ...settings, colonnes: merged(settings.colonnes, fieldKey, change, MAX_COLUMN_ENTRIES) };
}

export function setDensity(settings: TableAlignmentSettings, density: Density): TableAlignmentSettings {
  return { ...settings, densiteGlobale: density };
}

// CSS padding of viewer and printout cells.
export const VIEWER_PADDING: Readonly<Record<Density, string>> = {
  compact: '6px 9px',
  normal: '10px 12px',
  confort: '14px 16px',
};

// A type, not an interface, so that it passes as a style object.
export type CellStyle = {
  textAlign: ColumnAlignment;
  verticalAlign: VerticalAlignment;
  padding: string;
};

// A resolved cell as the list table and the viewer draw it.
export function cellStyle(alignment: CellAlignment): CellStyle {
  return { textAlign: alignment.h, verticalAlign: alignment.v, padding: VIEWER_PADDING[alignment.pad] };
}

// Every module's settings, per device, in one object keyed by module id.
export const ALIGNMENT_KEY = 'talmor-table-align-v1';

// The module's settings as stored, sanitised; nothing readable gives the defaults.
export function loadAlignment(store: KeyValueStore | null, moduleId: string): TableAlignmentSettings {
  const stored = readJsonObject(store, ALIGNMENT_KEY);
  return sanitiseAlignment(stored !== null && Object.hasOwn(stored, moduleId) ? stored[moduleId] : undefined);
}

// Replaces the module's entry and answers what was kept. The other modules'
// entries are written back sanitised; a refused write leaves the change to
// last until the module is opened again.
export function saveAlignment(
  store: KeyValueStore | null,
  moduleId: string,
  settings: TableAlignmentSettings,
): TableAlignmentSettings {
  const kept = sanitiseAlignment(settings);
  const stored = readJsonObject(store, ALIGNMENT_KEY) ?? {};
  const modules = Object.fromEntries(
    Object.entries(stored).map(([id, entry]): [string, TableAlignmentSettings] => [id, sanitiseAlignment(entry)]),
  );
  writeJson(store, ALIGNMENT_KEY, { ...modules, [moduleId]: kept });
  return kept;
}

export function resetAlignment(store: KeyValueStore | null, moduleId: string): TableAlignmentSettings {
  return saveAlignment(store, moduleId, defaultAlignment());
}
