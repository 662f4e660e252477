// What the alignment mode of the list table edits: the target cell, the scope
// a button acts on, and the settings each button gives. Pure, so that the
// table, the toolbar and the tests share one reading of the rules.
import type { ColumnAlignment, FieldDefinition } from '../../host/types';
import {
  type AlignmentOverride,
  type CellAlignment,
  type Density,
  HEADER_ROW_ID,
  overrideCount,
  resolveAlignment,
  setCellOverride,
  setColumnOverride,
  setDensity,
  type TableAlignmentSettings,
  type VerticalAlignment,
} from '../../lib/table_alignment';

export type AlignmentScope = 'cellule' | 'colonne';

// A heading (rowId HEADER_ROW_ID) or a record's cell, by record id and field key.
export interface AlignmentTarget {
  rowId: string;
  fieldKey: string;
}

// One toolbar button's change: a single member.
export type AlignmentChange = { h: ColumnAlignment } | { v: VerticalAlignment } | { pad: Density };

export const TOGGLE_TITLE = "Ajuster l'alignement horizontal, vertical et les marges de chaque cellule du tableau";
export const NO_TARGET_TEXT = 'Cliquez sur une cellule du tableau';
export const SORT_TITLE = 'Cliquer pour trier (double-clic pour aligner)';
export const ALIGN_COLUMN_TITLE = 'Cliquer pour aligner cette colonne';

export function headingTarget(fieldKey: string): AlignmentTarget {
  return { rowId: HEADER_ROW_ID, fieldKey };
}

// Where the mode starts without a target: the first shown record's cell in
// the first column; none while nothing is listed.
export function firstCell(firstColumn: FieldDefinition | undefined, firstRecordId: string | undefined): AlignmentTarget | null {
  if (firstColumn === undefined || firstRecordId === undefined) return null;
  return { rowId: firstRecordId, fieldKey: firstColumn.cle };
}

export function isHeading(target: AlignmentTarget): boolean {
  return target.rowId === HEADER_ROW_ID;
}

export function sameTarget(a: AlignmentTarget | null, b: AlignmentTarget): boolean {
  return a !== null && a.rowId === b.rowId && a.fieldKey === b.fieldKey;
}

// A heading is aligned as a column, a body cell as itself.
export function scopeOf(target: AlignmentTarget): AlignmentScope {
  return isHeading(target) ? 'colonne' : 'cellule';
}

export function toggleLabel(settings: TableAlignmentSettings): string {
  const count = overrideCount(settings);
  return count > 0 ? `Alignement (${count})` : 'Alignement';
}

// The target as the table shows it: its column and its record's place in
// the shown list, from 1 (0 for a heading).
export interface ShownTarget {
  target: AlignmentTarget;
  field: FieldDefinition;
  rowNumber: number;
}

// Null when the target's record is no longer listed (a search hides it) or
// its field is not one of the module's: the toolbar then has no target.
export function shownTarget(
  target: AlignmentTarget | null,
  fields: readonly FieldDefinition[],
  rowIndex: (rowId: string) => number,
): ShownTarget | null {
  if (target === null) return null;
  const field = fields.find((candidate) => candidate.cle === target.fieldKey);
  if (field === undefined) return null;
  if (isHeading(target)) return { target, field, rowNumber: 0 };
  const index = rowIndex(target.rowId);
  return index < 0 ? null : { target, field, rowNumber: index + 1 };
}

export function targetText(shown: ShownTarget | null): string {
  if (shown === null) return NO_TARGET_TEXT;
  const { target, field, rowNumber } = shown;
  return isHeading(target) ? `En-tête · ${field.libelle}` : `Ligne ${rowNumber} · ${field.libelle}`;
}

// The alignment the toolbar shows as active: the target's, or without one
// left, middle and the table's density.
export function activeAlignment(
  settings: TableAlignmentSettings,
  target: AlignmentTarget | null,
  fieldType: string,
): CellAlignment {
  if (target === null) return { h: 'left', v: 'middle', pad: settings.densiteGlobale };
  return resolveAlignment(settings, target.rowId, target.fieldKey, fieldType);
}

// The settings after a button: without a target only the margins act, on the
// whole table; with one, the change merges into the column's entry or the
// target cell's own entry (the heading's alone when the target is a heading).
export function applyChange(
  settings: TableAlignmentSettings,
  target: AlignmentTarget | null,
  scope: AlignmentScope,
  change: AlignmentChange,
): TableAlignmentSettings {
  if (target === null) return 'pad' in change ? setDensity(settings, change.pad) : settings;
  const override: AlignmentOverride = change;
  return scope === 'colonne'
    ? setColumnOverride(settings, target.fieldKey, override)
    : setCellOverride(settings, target.rowId, target.fieldKey, override);
}
