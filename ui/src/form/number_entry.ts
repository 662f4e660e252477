// Amount and whole-number inputs store the number read at every keystroke.
import { numberInputParse } from '../lib/amounts';
import { readNumber } from '../lib/numbers';

// The empty value of a number field.
export type NumberValue = number | '';

function sameNumber(parsed: number | null, stored: unknown): boolean {
  if (parsed === null) return stored === undefined || stored === null || stored === '';
  return readNumber(stored) === parsed && stored !== '';
}

// A sign typed before its digits, over an empty input or a selected value.
function signAlone(typed: string): boolean {
  return typed.replace(/[^0-9-]/g, '') === '-';
}

// The value stored for what was typed, and the text the focused input keeps
// showing. A keystroke that leaves the value as it was (a blank between
// thousands) or types a sign alone keeps the typed text, so the next digit
// adds to it; one that changes the value shows that value as stored.
export function typedNumber(typed: string, stored: unknown): { value: NumberValue; shown: string | null } {
  const parsed = numberInputParse(typed);
  return { value: parsed ?? '', shown: sameNumber(parsed, stored) || signAlone(typed) ? typed : null };
}
