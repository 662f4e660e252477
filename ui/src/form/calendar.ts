// The pure side of the date entry: the calendar panel's opening month and
// year range, the segment a double click selects and where the caret lands
// once typed digits are re-masked.
import { type CalendarDay, dayParts } from '../lib/calendar_days';
import { maskTypedDate, validateDate } from '../lib/dates';

// Weeks start on Monday.
export const WEEKDAY_NAMES = ['Lu', 'Ma', 'Me', 'Je', 'Ve', 'Sa', 'Di'] as const;

// The year drop-down; validation accepts 1900 to 2100, so the years outside
// it are typed.
export const FIRST_YEAR = 1920;
export const LAST_YEAR = 2050;

// The day a text names when it is a valid business date.
export function dayOfText(text: string): CalendarDay | null {
  const check = validateDate(text);
  if (!check.valid) return null;
  return dayParts(check.iso);
}

function clampYear(year: number): number {
  return Math.min(LAST_YEAR, Math.max(FIRST_YEAR, year));
}

// The month the panel opens on: the field's date when valid, else the
// current month; a year outside the drop-down is brought to its nearest end.
export function openingMonth(text: string, now: Date): { year: number; month: number } {
  const day = dayOfText(text);
  if (day !== null) return { year: clampYear(day.year), month: day.month };
  return { year: clampYear(now.getFullYear()), month: now.getMonth() + 1 };
}

// "-10a" and "+10a", kept inside the drop-down's years.
export function shiftYears(year: number, delta: number): number {
  return clampYear(year + delta);
}

export function yearRange(): number[] {
  return Array.from({ length: LAST_YEAR - FIRST_YEAR + 1 }, (_, index) => FIRST_YEAR + index);
}

// The part of JJ/MM/AAAA under the caret, as [start, end).
export function dateSegment(caret: number): [number, number] {
  if (caret <= 2) return [0, 2];
  if (caret <= 5) return [3, 5];
  return [6, 10];
}

const ISO_START = /^\s*\d{4}-\d{2}-\d{2}/;

// The masked text of what was typed, and the caret after as many digits as
// stood before it, so that editing inside a date does not jump to its end.
export function maskAtCaret(raw: string, caret: number): { text: string; caret: number } {
  const text = maskTypedDate(raw);
  // A pasted ISO date is converted as a whole.
  if (ISO_START.test(raw)) return { text, caret: text.length };
  const digitsBefore = raw.slice(0, caret).replace(/\D/g, '').length;
  if (digitsBefore === 0) return { text, caret: 0 };
  let seen = 0;
  for (let index = 0; index < text.length; index += 1) {
    if (/\d/.test(text.charAt(index))) seen += 1;
    if (seen === digitsBefore) return { text, caret: index + 1 };
  }
  return { text, caret: text.length };
}
