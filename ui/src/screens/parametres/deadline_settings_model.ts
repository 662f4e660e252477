// The deadline settings as the section edits them: lead times chosen among
// usual ones, the pre-deadline days, the holidays typed as JJ/MM/AAAA lines.
import { isoToBusinessDate, validateDate } from '../../lib/dates';
import { trimText } from '../../lib/text';

export const DEADLINES_SAVED_MESSAGE = 'Réglages des échéances et rappels enregistrés.';
export const PRE_DAYS_MESSAGE = 'Le rappel avant échéance se compte en jours entiers.';

const HOUR = 60;
const DAY = 24 * HOUR;

export const LEAD_TIME_PRESETS: readonly number[] = [15, HOUR, 2 * HOUR, DAY, 2 * DAY, 7 * DAY];

// "15 minutes", "1 heure", "2 jours", "1 semaine".
export function leadTimeLabel(minutes: number): string {
  const plural = (count: number, word: string) => `${count} ${word}${count > 1 ? 's' : ''}`;
  if (minutes > 0 && minutes % (7 * DAY) === 0) return plural(minutes / (7 * DAY), 'semaine');
  if (minutes > 0 && minutes % DAY === 0) return plural(minutes / DAY, 'jour');
  if (minutes > 0 && minutes % HOUR === 0) return plural(minutes / HOUR, 'heure');
  return plural(minutes, 'minute');
}

// The presets, with any other stored lead time kept among them, shortest first.
export function leadTimeChoices(stored: readonly number[]): number[] {
  return [...new Set([...LEAD_TIME_PRESETS, ...stored])].sort((a, b) => a - b);
}

export function toggled(list: readonly number[], value: number, on: boolean): number[] {
  const rest = list.filter((entry) => entry !== value);
  return on ? [...rest, value].sort((a, b) => a - b) : rest;
}

export function holidaysText(isoDays: readonly string[]): string {
  return isoDays.map(isoToBusinessDate).join('\n');
}

export type ParsedHolidays = { ok: true; jours: string[] } | { ok: false; erreur: string };

// One date a line (commas and semicolons also separate), blank lines left
// out, each checked as the forms check a date; duplicates kept once, in order.
// How many the settings hold is the host's rule.
export function parseHolidays(text: string): ParsedHolidays {
  const entries = text
    .split(/[\n,;]/)
    .map(trimText)
    .filter((entry) => entry !== '');
  const jours: string[] = [];
  for (const entry of entries) {
    const check = validateDate(entry);
    if (!check.valid) return { ok: false, erreur: `Jour férié « ${entry} » : ${check.message}` };
    if (!jours.includes(check.iso)) jours.push(check.iso);
  }
  return { ok: true, jours: jours.sort() };
}

// A whole number of days; the range allowed is the host's rule.
export function readPreDays(text: string): number | null {
  const digits = text.trim();
  return /^\d{1,3}$/.test(digits) ? Number(digits) : null;
}
