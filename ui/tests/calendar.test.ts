// @vitest-environment happy-dom
import { h, render } from 'preact';
import { act } from 'preact/test-utils';
import { describe, expect, it, vi } from 'vitest';
import { dateSegment, maskAtCaret, openingMonth, shiftYears, yearRange } from '../src/form/calendar';
import { dayParts, isoDay, monthGrid, sameMonth } from '../src/lib/calendar_days';
import { isoToBusinessDate, localBusinessDate } from '../src/lib/dates';
import { CalendarPanel } from '../src/form/calendar_panel';
import { createCalendarBack } from '../src/shell/calendar_back';

describe('month grid', () => {
  it.each([
    ['December 2026 starts on a Tuesday', 2026, 12, 1, 31],
    ['February 2026 starts on a Sunday', 2026, 2, 6, 28],
    ['February 2028 is a leap month', 2028, 2, 1, 29],
    ['June 2026 starts on a Monday', 2026, 6, 0, 30],
    ['January 1920 starts on a Thursday', 1920, 1, 3, 31],
  ])('%s', (_name, year, month, blanks, days) => {
    const cells = monthGrid(year, month).flat();
    const first = isoDay({ year, month, day: 1 });
    // The previous month's days lead, the month's days follow in order, the next month's close the week.
    expect(cells.indexOf(first)).toBe(blanks);
    expect(cells.slice(blanks, blanks + days).map(dayParts)).toEqual(
      Array.from({ length: days }, (_, index) => ({ year, month, day: index + 1 })),
    );
    expect(cells.filter((iso) => sameMonth(iso, first))).toHaveLength(days);
  });
});

describe('calendar panel', () => {
  const now = new Date(2026, 10, 20, 10, 0);

  it.each([
    ['a valid date opens its month', '05/03/2031', { year: 2031, month: 3 }],
    ['a date with blanks around it still counts', ' 29/02/2028 ', { year: 2028, month: 2 }],
    ['an impossible date opens the current month', '31/04/2026', { year: 2026, month: 11 }],
    ['a partial date opens the current month', '12/05', { year: 2026, month: 11 }],
    ['a year below the drop-down opens on its first year', '15/06/1905', { year: 1920, month: 6 }],
    ['a year above the drop-down opens on its last year', '15/06/2099', { year: 2050, month: 6 }],
  ])('%s', (_name, text, expected) => {
    expect(openingMonth(text, now)).toEqual(expected);
  });

  it('offers the years 1920 to 2050 and jumps ten years within them', () => {
    const years = yearRange();
    expect([years.length, years[0], years[years.length - 1]]).toEqual([131, 1920, 2050]);
    expect([shiftYears(2026, -10), shiftYears(1925, -10), shiftYears(2026, 10), shiftYears(2045, 10)]).toEqual([
      2016, 1920, 2036, 2050,
    ]);
  });

  it('writes chosen days and today with two-digit day and month', () => {
    expect(isoToBusinessDate(isoDay({ year: 2026, month: 3, day: 5 }))).toBe('05/03/2026');
    expect(localBusinessDate(new Date(2027, 0, 9, 23, 59))).toBe('09/01/2027');
  });
});

describe('calendar panel drawing', () => {
  it("lays the field's month out from Monday, marks its day and picks an ISO day", () => {
    document.body.innerHTML = '<div id="racine"></div>';
    const root = document.getElementById('racine') as HTMLElement;
    const onPick = vi.fn();
    const props = { label: 'Date', value: '05/03/2031', alignRight: false, onToday() {}, onSystem() {}, onClose() {} };
    act(() => render(h(CalendarPanel, { ...props, onPick }), root));
    const cells = [...root.querySelectorAll('.calendrier-grille > :not(.calendrier-semaine)')];
    // March 2031 starts on a Saturday: five blanks, then the 31 days; April's days stay blank.
    expect(cells.slice(0, 5).every((cell) => cell.tagName === 'SPAN' && cell.textContent === '')).toBe(true);
    const days = [...root.querySelectorAll<HTMLButtonElement>('.calendrier-jour')];
    expect(days.map((day) => Number(day.textContent))).toEqual(Array.from({ length: 31 }, (_, index) => index + 1));
    expect(cells.indexOf(days[0] as Element)).toBe(5);
    expect(root.querySelector('.calendrier-choisi')?.getAttribute('aria-label')).toBe('5 mars 2031');
    act(() => days[16]?.click());
    expect(onPick).toHaveBeenCalledWith('2031-03-17');
    act(() => render(null, root));
  });
});

describe('date input typing', () => {
  it.each([
    [0, [0, 2]],
    [2, [0, 2]],
    [3, [3, 5]],
    [5, [3, 5]],
    [6, [6, 10]],
    [10, [6, 10]],
  ])('a caret at %i selects %j', (caret, expected) => {
    expect(dateSegment(caret)).toEqual(expected);
  });

  it.each([
    ['a digit typed at the end', '12/053', 6, { text: '12/05/3', caret: 7 }],
    ['a third digit gets its slash', '123', 3, { text: '12/3', caret: 4 }],
    ['a digit typed after a slash', '12/105/20', 4, { text: '12/10/520', caret: 4 }],
    ['a typed slash is not kept', '12/', 3, { text: '12', caret: 2 }],
    ['the first digit deleted', '2/05/2026', 0, { text: '20/52/026', caret: 0 }],
    ['a pasted ISO date', '2026-11-20T10:00:00Z', 20, { text: '20/11/2026', caret: 10 }],
  ])('%s', (_name, raw, caret, expected) => {
    expect(maskAtCaret(raw, caret)).toEqual(expected);
  });
});

describe('calendar back signal', () => {
  it('closes the open calendars and says so, then finds none', () => {
    const signals = createCalendarBack();
    const close = vi.fn();
    const unregister = signals.register(close);
    expect(signals.raise()).toBe(true);
    expect(close).toHaveBeenCalledTimes(1);
    unregister();
    expect(signals.raise()).toBe(false);
    expect(close).toHaveBeenCalledTimes(1);
  });
});
