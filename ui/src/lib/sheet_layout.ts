// The layout of the record sheet's field grid. It mirrors the native rule
// case for case (tests/vectors/rules.json).
import type { Fiche, FieldDefinition } from '../host/types';
import { displayValue } from './amounts';
import { characterCount } from './text';

export type SheetWidth = 'full' | 'half';

const LONGEST_HALF_TEXT = 26;

// The width of each field's item on the record sheet, in field order: full
// for a textarea or a display text longer than 26 characters, else half;
// halves pair up in order and one left without a partner takes the full width.
export function sheetWidths(champs: readonly FieldDefinition[], record: Fiche, currency: string): SheetWidth[] {
  const widths: SheetWidth[] = champs.map(() => 'full');
  let waiting: number | null = null;
  champs.forEach((field, index) => {
    const half =
      field.type !== 'textarea' &&
      characterCount(displayValue(field, record[field.cle], currency)) <= LONGEST_HALF_TEXT;
    if (!half) {
      waiting = null;
    } else if (waiting !== null) {
      widths[waiting] = 'half';
      widths[index] = 'half';
      waiting = null;
    } else {
      waiting = index;
    }
  });
  return widths;
}
