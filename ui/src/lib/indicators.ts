// Indicator cards above the list and the totals row of the phone table,
// computed over the listed records on every keystroke. The cards mirror the
// native rule case for case (tests/vectors/rules.json).
import type { Fiche, IndicatorDefinition } from '../host/types';
import { readNumber } from './numbers';
import { isExample } from './records';

function statusText(record: Fiche): string {
  const status = record['statut'];
  return typeof status === 'string' ? status : '';
}

function numberOrZero(record: Fiche, key: string): number {
  const number = readNumber(record[key]);
  return number !== null && Number.isFinite(number) ? number : 0;
}

// The value of an indicator card over the given records.
export function evaluateIndicator(indicator: IndicatorDefinition, records: readonly Fiche[]): number {
  const formula = indicator.formule;
  switch (formula.type) {
    case 'total':
      return records.length;
    case 'statut': {
      // Plain loops: each keystroke runs every card over the listed records,
      // tens of thousands of them, and builds no array on the way.
      let count = 0;
      for (const record of records) {
        if (statusText(record) === formula.option) count += 1;
      }
      return count;
    }
    case 'somme': {
      // Records of the excluded status keep counting in totals of records,
      // never in sums of money.
      let sum = 0;
      for (const record of records) {
        if (statusText(record) !== formula.statutExclu) sum += numberOrZero(record, formula.champ);
      }
      return sum;
    }
  }
}

// The records indicators are computed on: the listed ones without the
// examples while a real record remains among them, else all listed ones.
export function indicatorBase(listed: readonly Fiche[]): readonly Fiche[] {
  // Most lists hold no example: they are given back as they are, uncopied.
  if (!listed.some(isExample)) return listed;
  const real = listed.filter((record) => !isExample(record));
  return real.length > 0 ? real : listed;
}

// The sum under an amount column of the phone table: values that are not
// numbers are skipped, the sum is rounded to two decimals.
export function columnTotal(records: readonly Fiche[], key: string): number {
  let sum = 0;
  for (const record of records) {
    const number = readNumber(record[key]);
    if (number !== null) sum += number;
  }
  return Math.round(sum * 100) / 100;
}
