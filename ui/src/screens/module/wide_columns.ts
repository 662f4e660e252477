// Which of a module's listed columns the wide table shows, and how wide each
// is, for the width of its frame.
import type { FieldDefinition, ModuleDefinition } from '../../host/types';
import { isAmountField } from '../../lib/amounts';

// Widths in pixels of the columns that hold short values; text columns share
// the rest, never less than TEXT_COLUMN_MIN each.
export const SELECTION_COLUMN = 40;
export const ACTIONS_COLUMN = 124;
const TEXT_COLUMN_MIN = 104;
const FIRST_COLUMN = 144;
const STATUS_COLUMN = 148;
// A status badge cut short still names the whole status in its tooltip.
const NARROW_STATUS_COLUMN = 120;

function fixedWidth(field: FieldDefinition): number | undefined {
  if (isAmountField(field.cle, field.type)) return 132;
  switch (field.type) {
    case 'date':
      return 104;
    case 'statut':
      return STATUS_COLUMN;
    case 'entier':
      return 92;
    default:
      return undefined;
  }
}

export interface WideColumn {
  field: FieldDefinition;
  // Fixed, or undefined for a column sharing the room the others leave.
  width: number | undefined;
  // What the column needs at least.
  least: number;
}

function column(field: FieldDefinition, first: boolean): WideColumn {
  const width = fixedWidth(field) ?? (first ? FIRST_COLUMN : undefined);
  return { field, width, least: width ?? TEXT_COLUMN_MIN };
}

// The least width of a table of these columns, selection and actions included.
export function tableMinWidth(columns: readonly WideColumn[]): number {
  return columns.reduce((sum, { least }) => sum + least, SELECTION_COLUMN + ACTIONS_COLUMN);
}

// The room left once the fixed columns are served goes to the text columns;
// with none shown, to the first column, which names the record.
function sharingTheRest(columns: WideColumn[]): WideColumn[] {
  if (columns.some(({ width }) => width === undefined)) return columns;
  return columns.map((shown, index) => (index === 0 ? { ...shown, width: undefined } : shown));
}

// The columns a frame of `frameWidth` pixels holds without scrolling sideways,
// in their listed order: the first one and the status always, since they name
// the record and its state, then each other one, in order, that still fits.
// The actions column is always there, so a narrow window still opens and
// edits every record; when even the name and state do not fit, the name takes
// what is left and the status narrows. A frame not measured yet (0) shows all.
export function fittingColumns(colonnes: readonly FieldDefinition[], frameWidth: number): WideColumn[] {
  const all = colonnes.map((field, index) => column(field, index === 0));
  if (frameWidth <= 0 || tableMinWidth(all) <= frameWidth) return sharingTheRest(all);
  const status = colonnes.find((field) => field.type === 'statut');
  const kept = new Set(all.filter((candidate, index) => index === 0 || candidate.field === status));
  for (const candidate of all) {
    if (kept.has(candidate)) continue;
    if (tableMinWidth([...kept, candidate]) <= frameWidth) kept.add(candidate);
  }
  const shown = all.filter((candidate) => kept.has(candidate));
  if (tableMinWidth(shown) <= frameWidth) return sharingTheRest(shown);
  return shown.map((narrowed, index) => {
    if (index === 0) return { ...narrowed, width: undefined, least: TEXT_COLUMN_MIN };
    if (narrowed.field === status) return { ...narrowed, width: NARROW_STATUS_COLUMN, least: NARROW_STATUS_COLUMN };
    return narrowed;
  });
}

// The fields of the wide table's columns: the module's first six listed ones.
export function wideTableFields(module: ModuleDefinition): FieldDefinition[] {
  return module.colonnes
    .slice(0, 6)
    .map((cle) => module.champs.find((field) => field.cle === cle))
    .filter((field): field is FieldDefinition => field !== undefined);
}
