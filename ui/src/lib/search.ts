// Search and status filter of the module list, recomputed on every keystroke
// over the whole loaded list.
import type { Fiche } from '../host/types';
import { valueText } from './records';
import { byModificationDescending } from './sorting';
import { foldText, trimText } from './text';

// The status filter value that lets every record through.
export const ALL_STATUSES = 'TOUS';

// The search text as typed, ready for a substring test.
export function normaliseSearch(text: string): string {
  return trimText(foldText(text));
}

const ASCII_ONLY = /^[\x00-\x7f]*$/;

// Every property value of the record, system fields included, joined with
// single blanks and folded: the text a search looks into. Computed once per
// record when the list loads. Values repeat across records (statuses,
// options, long standard texts), so `folded` keeps each non-ASCII value's
// folding for the whole load; ASCII values (ids, timestamps, flags) only need
// lower case.
function recordSearchText(record: Fiche, folded: Map<string, string>): string {
  const parts: string[] = [];
  for (const value of Object.values(record)) {
    const text = valueText(value);
    if (ASCII_ONLY.test(text)) {
      parts.push(text.toLowerCase());
      continue;
    }
    let fold = folded.get(text);
    if (fold === undefined) {
      fold = foldText(text);
      folded.set(text, fold);
    }
    parts.push(fold);
  }
  return parts.join(' ');
}

// A loaded record with its search text, folded once when the list loads so
// that a keystroke only runs substring tests.
export interface ListRow {
  record: Fiche;
  searchText: string;
}

// The loaded list: each record with its search text, the most recently
// modified first.
export function prepareRows(records: readonly Fiche[]): ListRow[] {
  const folded = new Map<string, string>();
  return byModificationDescending(
    records.map((record) => ({ record, searchText: recordSearchText(record, folded) })),
    (row) => row.record,
  );
}

// The rows that pass the status filter (when the module has a status field)
// and hold the search text; the order is kept.
export function filterRows(
  rows: readonly ListRow[],
  search: string,
  statusKey: string | null,
  statusFilter: string,
): ListRow[] {
  const query = normaliseSearch(search);
  const byStatus = statusKey !== null && statusFilter !== ALL_STATUSES;
  if (query === '' && !byStatus) return [...rows];
  return rows.filter(
    (row) =>
      (!byStatus || valueText(row.record[statusKey]) === statusFilter) &&
      (query === '' || row.searchText.includes(query)),
  );
}

// A filter's outcome with what it was asked, so that the next keystroke can
// start from it.
export interface FilteredRows {
  source: readonly ListRow[];
  query: string;
  statusKey: string | null;
  statusFilter: string;
  rows: ListRow[];
}

// filterRows of `source`, starting from the previous outcome when the new
// search text holds the previous one over the same rows and status filter:
// every row that matches now matched then, in the same order, so typing one
// more character tests only the rows still listed. The rows are not to be
// changed: they may be handed on to the next call.
export function filterRowsFrom(
  previous: FilteredRows | null,
  source: readonly ListRow[],
  search: string,
  statusKey: string | null,
  statusFilter: string,
): FilteredRows {
  const query = normaliseSearch(search);
  const narrowing =
    previous !== null &&
    previous.source === source &&
    previous.statusKey === statusKey &&
    previous.statusFilter === statusFilter &&
    query.includes(previous.query);
  const rows = filterRows(narrowing ? previous.rows : source, search, statusKey, statusFilter);
  // A character that kept every row gives back the same list, so that what
  // is computed from it (indicators) is not computed again.
  const unchanged = narrowing && rows.length === previous.rows.length;
  return { source, query, statusKey, statusFilter, rows: unchanged ? previous.rows : rows };
}
