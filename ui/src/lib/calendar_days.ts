// Days as AAAA-MM-JJ texts in the local calendar: arithmetic on them and the
// month grid, for the date entry's panel and the calendar screen. Weeks
// start on Monday.

export const MONTH_NAMES = [
  'Janvier', 'Février', 'Mars', 'Avril', 'Mai', 'Juin',
  'Juillet', 'Août', 'Septembre', 'Octobre', 'Novembre', 'Décembre',
] as const;

const DAY_MS = 86_400_000;

export interface CalendarDay {
  year: number;
  month: number; // 1 to 12
  day: number;
}

export function twoDigits(value: number): string {
  return String(value).padStart(2, '0');
}

export function isoDay({ year, month, day }: CalendarDay): string {
  return `${String(year).padStart(4, '0')}-${twoDigits(month)}-${twoDigits(day)}`;
}

export function dayParts(iso: string): CalendarDay {
  return { year: Number(iso.slice(0, 4)), month: Number(iso.slice(5, 7)), day: Number(iso.slice(8, 10)) };
}

// The device's local day: the host counts buckets from the day the user lives in.
export function localDay(now: Date): string {
  return isoDay({ year: now.getFullYear(), month: now.getMonth() + 1, day: now.getDate() });
}

export function daysInMonth(year: number, month: number): number {
  return new Date(Date.UTC(year, month, 0)).getUTCDate();
}

function isoOfUtc(time: number): string {
  const date = new Date(time);
  return isoDay({ year: date.getUTCFullYear(), month: date.getUTCMonth() + 1, day: date.getUTCDate() });
}

function utcOf(iso: string): number {
  const { year, month, day } = dayParts(iso);
  return Date.UTC(year, month - 1, day);
}

export function addDays(iso: string, days: number): string {
  return isoOfUtc(utcOf(iso) + days * DAY_MS);
}

// The same day number `months` later, or the last day of a shorter month.
export function addMonths(iso: string, months: number): string {
  const { year, month, day } = dayParts(iso);
  const index = year * 12 + (month - 1) + months;
  const targetYear = Math.floor(index / 12);
  const targetMonth = (index % 12) + 1;
  return isoDay({ year: targetYear, month: targetMonth, day: Math.min(day, daysInMonth(targetYear, targetMonth)) });
}

// 0 for Monday to 6 for Sunday.
export function weekdayIndex(iso: string): number {
  return (new Date(utcOf(iso)).getUTCDay() + 6) % 7;
}

export function mondayOf(iso: string): string {
  return addDays(iso, -weekdayIndex(iso));
}

export function weekDays(iso: string): string[] {
  const monday = mondayOf(iso);
  return Array.from({ length: 7 }, (_, index) => addDays(monday, index));
}

// The weeks that hold a day of the month, each Monday to Sunday: the days
// of the neighbouring months fill the first and last weeks.
export function monthGrid(year: number, month: number): string[][] {
  const first = isoDay({ year, month, day: 1 });
  const last = addDays(first, daysInMonth(year, month) - 1);
  const weeks: string[][] = [];
  for (let monday = mondayOf(first); monday <= last; monday = addDays(monday, 7)) weeks.push(weekDays(monday));
  return weeks;
}

export function sameMonth(a: string, b: string): boolean {
  return a.slice(0, 7) === b.slice(0, 7);
}
