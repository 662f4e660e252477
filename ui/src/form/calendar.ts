// The pure side of the date entry: today's business date, the calendar
// panel's month grid and year range, the segment a double click selects and
// where the caret lands once typed digits are re-masked.
import { maskTypedDate, validateDate } from '../lib/dates';

export const MONTH_NAMES = [
  'Janvier', 'Février', 'Mars', 'Avril', 'Mai', 'Juin',
  'Juillet', 'Août', 'Septembre', 'Octobre', 'Novembre', 'Décembre',
] as const;

// Weeks start on Monday.
export const WEEKDAY_NAMES = ['Lu', 'Ma', 'Me', 'Je', 'Ve', 'Sa', 'Di'] as const;

// The year drop-down; validation accepts 1900 to 2100, so the years outside
// it are typed.
export const FIRST_YEAR = 1920;
export const LAST_YEAR = 2050;

export interface CalendarDay {
  year: number;
  month: number; // 1 to 12
  day: number;
}

function twoDigits(value: number): string {
  return String(value).padStart(2, '0');
}

export function businessDateOf({ year, month, day }: CalendarDay): string {
  return `${twoDigits(day)}/${twoDigits(month)}/${String(year).padStart(4, '0')}`;
}

// Today in the local calendar as JJ/MM/AAAA.
export function todayText(now: Date): string {
  return businessDateOf({ year: now.getFullYear(), month: now.getMonth() + 1, day: now.getDate() });
}

// The day a text names when it is a valid business date.
export function dayOfText(text: string): CalendarDay | null {
  const check = validateDate(text);
  if (!check.valid) return null;
  const [year, month, day] = check.iso.split('-').map(Number);
  return { year: year ?? 0, month: month ?? 0, day: day ?? 0 };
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

function daysInMonth(year: number, month: number): number {
  return new Date(Date.UTC(year, month, 0)).getUTCDate();
}

// The cells of a month, Monday first: one blank per day between the previous
// Monday and the first of the month, then the days.
export function monthCells(year: number, month: number): (number | null)[] {
  const weekday = new Date(Date.UTC(year, month - 1, 1)).getUTCDay(); // 0 = Sunday
  const blanks = (weekday + 6) % 7;
  const cells: (number | null)[] = Array.from({ length: blanks }, () => null);
  for (let day = 1; day <= daysInMonth(year, month); day += 1) cells.push(day);
  return cells;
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
