// Sorting the list: the base order of a loaded list and the sort by a column.
import type { Fiche, FieldType } from '../host/types';
import { isAmountField } from './amounts';
import { readNumber } from './numbers';
import { valueText } from './records';

export type SortDirection = 'asc' | 'desc';

const collator = new Intl.Collator('fr');

const BUSINESS_DATE = /^(\d{2})\/(\d{2})\/(\d{4})$/;

// A JJ/MM/AAAA date as AAAA-MM-JJ so that text order is calendar order.
function dateSortKey(value: unknown): string {
  const text = valueText(value);
  const parts = BUSINESS_DATE.exec(text);
  return parts === null ? text : `${parts[3]}-${parts[2]}-${parts[1]}`;
}

function compareCodeUnits(a: string, b: string): number {
  if (a === b) return 0;
  return a < b ? -1 : 1;
}

function sortedByKey<T, K>(items: readonly T[], keyOf: (item: T) => K, compare: (a: K, b: K) => number): T[] {
  const keyed = items.map((item, index) => ({ item, index, key: keyOf(item) }));
  keyed.sort((a, b) => compare(a.key, b.key) || a.index - b.index);
  return keyed.map(({ item }) => item);
}

// The most recently modified first: the base order of every later sort.
export function byModificationDescending<T>(items: readonly T[], recordOf: (item: T) => Fiche): T[] {
  return sortedByKey(items, (item) => valueText(recordOf(item)['modifie_le']), (a, b) => compareCodeUnits(b, a));
}

// Sorts stably by one field: amounts and whole numbers numerically (empty
// counts 0), dates in calendar order, other fields in French collation. Each
// record's key is computed once, not once per comparison.
export function sortByField<T>(
  items: readonly T[],
  recordOf: (item: T) => Fiche,
  field: { cle: string; type: FieldType },
  direction: SortDirection,
): T[] {
  const sign = direction === 'asc' ? 1 : -1;
  const value = (item: T) => recordOf(item)[field.cle];
  if (isAmountField(field.cle, field.type) || field.type === 'entier') {
    return sortedByKey(items, (item) => readNumber(value(item)) ?? 0, (a, b) => sign * (a - b));
  }
  if (field.type === 'date') {
    return sortedByKey(items, (item) => dateSortKey(value(item)), (a, b) => sign * compareCodeUnits(a, b));
  }
  return sortedByKey(items, (item) => valueText(value(item)), (a, b) => sign * collator.compare(a, b));
}
