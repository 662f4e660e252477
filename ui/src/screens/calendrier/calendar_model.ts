// The calendar screen's pure side: days as AAAA-MM-JJ texts, the month and
// week grids (weeks start on Monday), keyboard moves of the focused day and
// the titles. Which records are due, and when, is the host's business.
import type { CalendarExported, DatedItem } from '../../host/agenda_commands';
import { MONTH_NAMES } from '../../form/calendar';

export type CalendarView = 'mois' | 'semaine';

const DAY_MS = 86_400_000;

export const WEEKDAY_LONG_NAMES = ['lundi', 'mardi', 'mercredi', 'jeudi', 'vendredi', 'samedi', 'dimanche'] as const;
export const WEEKDAY_SHORT_NAMES = ['Lun', 'Mar', 'Mer', 'Jeu', 'Ven', 'Sam', 'Dim'] as const;

function twoDigits(value: number): string {
  return String(value).padStart(2, '0');
}

// The device's local day: the host counts buckets from the day the user lives in.
export function localDay(now: Date): string {
  return `${now.getFullYear()}-${twoDigits(now.getMonth() + 1)}-${twoDigits(now.getDate())}`;
}

export interface DayParts {
  year: number;
  month: number; // 1 to 12
  day: number;
}

export function dayParts(iso: string): DayParts {
  return { year: Number(iso.slice(0, 4)), month: Number(iso.slice(5, 7)), day: Number(iso.slice(8, 10)) };
}

function isoOfUtc(time: number): string {
  const date = new Date(time);
  return `${String(date.getUTCFullYear()).padStart(4, '0')}-${twoDigits(date.getUTCMonth() + 1)}-${twoDigits(date.getUTCDate())}`;
}

function utcOf(iso: string): number {
  const { year, month, day } = dayParts(iso);
  return Date.UTC(year, month - 1, day);
}

export function addDays(iso: string, days: number): string {
  return isoOfUtc(utcOf(iso) + days * DAY_MS);
}

function daysInMonth(year: number, month: number): number {
  return new Date(Date.UTC(year, month, 0)).getUTCDate();
}

// The same day number `months` later, or the last day of a shorter month:
// where PageUp and PageDown take the focus.
export function addMonths(iso: string, months: number): string {
  const { year, month, day } = dayParts(iso);
  const index = year * 12 + (month - 1) + months;
  const targetYear = Math.floor(index / 12);
  const targetMonth = (index % 12) + 1;
  const targetDay = Math.min(day, daysInMonth(targetYear, targetMonth));
  return `${String(targetYear).padStart(4, '0')}-${twoDigits(targetMonth)}-${twoDigits(targetDay)}`;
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
  const first = `${String(year).padStart(4, '0')}-${twoDigits(month)}-01`;
  const last = addDays(first, daysInMonth(year, month) - 1);
  const weeks: string[][] = [];
  for (let monday = mondayOf(first); monday <= last; monday = addDays(monday, 7)) weeks.push(weekDays(monday));
  return weeks;
}

export function sameMonth(a: string, b: string): boolean {
  return a.slice(0, 7) === b.slice(0, 7);
}

// The days a view shows around the focused day.
export function visibleDays(view: CalendarView, focus: string): string[] {
  if (view === 'semaine') return weekDays(focus);
  const { year, month } = dayParts(focus);
  return monthGrid(year, month).flat();
}

// Where a key takes the focused day; null for a key the grid leaves alone.
export function movedFocus(key: string, focus: string, today: string): string | null {
  switch (key) {
    case 'ArrowLeft':
      return addDays(focus, -1);
    case 'ArrowRight':
      return addDays(focus, 1);
    case 'ArrowUp':
      return addDays(focus, -7);
    case 'ArrowDown':
      return addDays(focus, 7);
    case 'PageUp':
      return addMonths(focus, -1);
    case 'PageDown':
      return addMonths(focus, 1);
    case 'Home':
      return today;
    default:
      return null;
  }
}

// The previous or next page of a view: a month, or a week.
export function shiftedPage(view: CalendarView, focus: string, direction: -1 | 1): string {
  return view === 'mois' ? addMonths(focus, direction) : addDays(focus, 7 * direction);
}

export function businessDate(iso: string): string {
  return `${iso.slice(8, 10)}/${iso.slice(5, 7)}/${iso.slice(0, 4)}`;
}

export function monthTitle(iso: string): string {
  const { year, month } = dayParts(iso);
  return `${MONTH_NAMES[month - 1] ?? ''} ${year}`;
}

export function weekTitle(iso: string): string {
  const days = weekDays(iso);
  return `Semaine du ${businessDate(days[0] ?? iso)} au ${businessDate(days[6] ?? iso)}`;
}

// "lundi 14 décembre 2026"
export function dayTitle(iso: string): string {
  const { year, month, day } = dayParts(iso);
  const weekday = WEEKDAY_LONG_NAMES[weekdayIndex(iso)] ?? '';
  return `${weekday} ${day} ${(MONTH_NAMES[month - 1] ?? '').toLowerCase()} ${year}`;
}

// The items of each day, in the host's order.
export function itemsByDay(items: readonly DatedItem[]): Map<string, DatedItem[]> {
  const days = new Map<string, DatedItem[]>();
  for (const item of items) {
    const list = days.get(item.date);
    if (list === undefined) days.set(item.date, [item]);
    else list.push(item);
  }
  return days;
}

// "3 échéances", "1 échéance", "Aucune échéance".
export function itemCount(count: number): string {
  if (count === 0) return 'Aucune échéance';
  return count === 1 ? '1 échéance' : `${count} échéances`;
}

export function exportedMessage({ chemin, evenements }: CalendarExported): string {
  const count = evenements === 1 ? '1 échéance exportée' : `${evenements} échéances exportées`;
  return `${count}. Fichier enregistré dans : ${chemin}`;
}
