// The calendar screen's pure side: the days a view shows, keyboard moves of
// the focused day and the titles. Which records are due, and when, is the
// host's business.
import type { CalendarExported, DatedItem } from '../../host/agenda_commands';
import { addDays, addMonths, dayParts, MONTH_NAMES, monthGrid, weekdayIndex, weekDays } from '../../lib/calendar_days';
import { isoToBusinessDate } from '../../lib/dates';

export type CalendarView = 'mois' | 'semaine';

export const WEEKDAY_LONG_NAMES = ['lundi', 'mardi', 'mercredi', 'jeudi', 'vendredi', 'samedi', 'dimanche'] as const;
export const WEEKDAY_SHORT_NAMES = ['Lun', 'Mar', 'Mer', 'Jeu', 'Ven', 'Sam', 'Dim'] as const;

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

export function monthTitle(iso: string): string {
  const { year, month } = dayParts(iso);
  return `${MONTH_NAMES[month - 1] ?? ''} ${year}`;
}

export function weekTitle(iso: string): string {
  const days = weekDays(iso);
  return `Semaine du ${isoToBusinessDate(days[0] ?? iso)} au ${isoToBusinessDate(days[6] ?? iso)}`;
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
