import { describe, expect, it, vi } from 'vitest';
import {
  businessDateOf,
  dateSegment,
  maskAtCaret,
  monthCells,
  openingMonth,
  shiftYears,
  todayText,
  yearRange,
} from '../src/form/calendar';
import { createCalendarBack } from '../src/shell/calendar_back';

const blanksAndDays = (cells: (number | null)[]) => {
  const blanks = cells.filter((cell) => cell === null).length;
  return { blanks, days: cells.length - blanks, first: cells[blanks], last: cells[cells.length - 1] };
};

describe('month grid', () => {
  it.each([
    ['December 2026 starts on a Tuesday', 2026, 12, 1, 31],
    ['February 2026 starts on a Sunday', 2026, 2, 6, 28],
    ['February 2028 is a leap month', 2028, 2, 1, 29],
    ['June 2026 starts on a Monday', 2026, 6, 0, 30],
    ['January 1920 starts on a Thursday', 1920, 1, 3, 31],
  ])('%s', (_name, year, month, blanks, days) => {
    const cells = monthCells(year, month);
    expect(blanksAndDays(cells)).toEqual({ blanks, days, first: 1, last: days });
    // Blanks only lead: the days follow in order.
    expect(cells.slice(blanks)).toEqual(Array.from({ length: days }, (_, index) => index + 1));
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
    expect(businessDateOf({ year: 2026, month: 3, day: 5 })).toBe('05/03/2026');
    expect(todayText(new Date(2027, 0, 9, 23, 59))).toBe('09/01/2027');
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
