// Listing rules of the module workspace: record labels, status badges, short
// column labels, search, sort, indicators and phone totals. The label and
// badge rules mirror the native ones case for case (tests/vectors/display.json).
import type { Fiche, FieldDefinition, FieldType, IndicatorDefinition } from '../host/types';
import { displayValue, isAmountField } from './amounts';
import { readNumber } from './numbers';
import { trimText } from './text';

const MISSING = '—';
const LONGEST_SHORT_LABEL = 12;
const COMBINING_MARKS = /[\u0300-\u036f]/g;

// Lower case without accents, so that "Réf." and "REF." or "pénal" and
// "PENAL" compare alike.
function foldText(text: string): string {
  return text.normalize('NFD').replace(COMBINING_MARKS, '').toLowerCase();
}

// The search text as typed, ready for a substring test.
export function normaliseSearch(text: string): string {
  return trimText(foldText(text));
}

// A stored value written as text: flags read "true"/"false", numbers their
// shortest digits, a missing value nothing.
function valueText(value: unknown): string {
  if (value === undefined || value === null) return '';
  if (typeof value === 'string') return value;
  if (typeof value === 'number' || typeof value === 'boolean') return String(value);
  return JSON.stringify(value) ?? '';
}

const ASCII_ONLY = /^[\x00-\x7f]*$/;

// Every property value of the record, system fields included, joined with
// single blanks and folded: the text a search looks into. Computed once per
// record when the list loads. Values repeat across records (statuses,
// options, long standard texts), so `folded` keeps each non-ASCII value's
// folding for the whole load; ASCII values (ids, timestamps, flags) only need
// lower case.
function recordSearchText(record: Fiche, folded: Map<string, string> = new Map()): string {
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

export function isExample(record: Fiche): boolean {
  return record['est_exemple'] === true || record['est_exemple'] === 'true';
}

function scalarText(value: unknown): string {
  if (typeof value === 'string') return trimText(value);
  if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  return '';
}

const LABEL_KEY_PREFIXES = ['numero', 'reference', 'code'];

// The text that names a record in titles and confirmations: the trimmed
// value of its first property whose key begins with "numero", "reference" or
// "code" and is not blank, else its id.
export function recordLabel(record: Fiche): string {
  for (const [key, value] of Object.entries(record)) {
    if (!LABEL_KEY_PREFIXES.some((prefix) => key.startsWith(prefix))) continue;
    const text = scalarText(value);
    if (text !== '') return text;
  }
  return scalarText(record['id']);
}

function characterCount(text: string): number {
  return [...text].length;
}

// A text of at most 12 characters stays; a longer one gives its first word
// when that word has a reasonable length, else stays whole.
function shortened(text: string, separators: RegExp, shortestWord: number): string {
  if (characterCount(text) <= LONGEST_SHORT_LABEL) return text;
  const word = text.split(separators)[0] ?? text;
  const length = characterCount(word);
  return length >= shortestWord && length <= LONGEST_SHORT_LABEL ? word : text;
}

interface LabelRule {
  patterns: string[];
  label: string;
  // Also matches when the text holds it anywhere.
  anywhere?: string;
}

const STATUS_RULES: LabelRule[] = [
  { patterns: ['conforme', 'en règle'], label: 'Conforme' },
  { patterns: ['acquisition'], label: 'Acquisition' },
  { patterns: ['partiel'], label: 'Partiel' },
  { patterns: ['réparation', 'garage', 'immobilis', 'maintenance'], label: 'Réparation' },
  { patterns: ['déclaré', 'signalé'], label: 'Déclaré' },
  { patterns: ['versée', 'contribution vers'], label: 'Versée' },
  { patterns: ['versé', 'encaissé', 'soldé'], label: 'Versé' },
  { patterns: ['clos', 'clôturé', 'archivé', 'résolu', 'terminé'], label: 'Clos' },
  { patterns: ['en service', 'actif', 'active', 'exploitation'], label: 'Actif' },
  { patterns: ['attente', 'à valider', 'à prévoir'], label: 'En attente' },
  { patterns: ['en cours', 'suivi'], label: 'En cours' },
  { patterns: ['retard', 'impayé', 'arriéré', 'échu'], label: 'Retard' },
  { patterns: ['annulé', 'rejeté', 'suspendu', 'résilié'], label: 'Annulé' },
  { patterns: ['payé', 'réglé'], label: 'Payé' },
  { patterns: ['validé', 'confirmé', 'approuvé'], label: 'Validé' },
];

const STATUS_WORD_SEPARATORS = /[ \t\u00a0\-\u2013\u2014/]/;

// The text of a status badge on phones; the badge's tooltip gives the full status.
export function shortStatusLabel(status: string): string {
  const trimmed = trimText(status);
  if (trimmed === '') return MISSING;
  const key = foldText(trimmed);
  const rule = STATUS_RULES.find((candidate) => candidate.patterns.some((pattern) => key.includes(foldText(pattern))));
  return rule?.label ?? shortened(trimmed, STATUS_WORD_SEPARATORS, 4);
}

export type StatusColour = 'green' | 'orange' | 'red' | 'grey' | 'blue';

const COLOUR_RULES: { words: string[]; colour: StatusColour }[] = [
  { words: ['pay', 'valid', 'term', 'actif', 'service', 'confirm', 'conform', 'vers'], colour: 'green' },
  {
    words: ['attent', 'cours', 'bas', 'planif', 'garage', 'répar', 'repar', 'partiel', 'acquis', 'déclar', 'declar', 'suivi'],
    colour: 'orange',
  },
  { words: ['annul', 'rejet', 'retard', 'suspend', 'impay'], colour: 'red' },
  { words: ['archiv', 'clos', 'clôtur'], colour: 'grey' },
];

export function statusColour(status: string): StatusColour {
  const lower = status.toLowerCase();
  return COLOUR_RULES.find((rule) => rule.words.some((word) => lower.includes(word)))?.colour ?? 'blue';
}

const COLUMN_RULES: LabelRule[] = [
  { patterns: ['Statut'], label: 'Statut' },
  { patterns: ['Immatriculation'], label: 'Véhicule' },
  { patterns: ['Numéro', 'N°', 'Référence', 'Réf.'], label: 'Réf.' },
  { patterns: ['Catégorie'], label: 'Cat.' },
  { patterns: ['Conducteur'], label: 'Conducteur' },
  { patterns: ['Date'], label: 'Date' },
  { patterns: ['Montant réellement versé', 'Versé'], label: 'Versé' },
  { patterns: ['Montant attendu', 'Attendu'], label: 'Attendu' },
  { patterns: ['Reste à verser'], label: 'Arriéré', anywhere: 'arriéré' },
  { patterns: ['Solde'], label: 'Solde' },
  { patterns: ['Coût'], label: 'Coût' },
  { patterns: ['Montant', 'Total'], label: 'Montant' },
  { patterns: ['Prix', 'Valeur'], label: 'Prix' },
];

// The label without its parenthesised parts, with single blanks.
function withoutParentheses(label: string): string {
  let out = '';
  let depth = 0;
  for (const c of label) {
    if (c === '(') depth += 1;
    else if (c === ')' && depth > 0) depth -= 1;
    else if (depth === 0 && !(c === ' ' && (out === '' || out.endsWith(' ')))) out += c;
  }
  return out.replace(/ +$/, '');
}

// The header of a phone column: "Réf.", "Date", "Statut", "Tarif"...
export function shortColumnLabel(field: { libelle: string; type: FieldType }): string {
  if (field.type === 'statut') return 'Statut';
  const label = withoutParentheses(field.libelle);
  const key = foldText(label);
  const rule = COLUMN_RULES.find(
    (candidate) =>
      (candidate.anywhere !== undefined && key.includes(foldText(candidate.anywhere))) ||
      candidate.patterns.some((pattern) => key.startsWith(foldText(pattern))),
  );
  return rule?.label ?? shortened(label, / /, 3);
}

// The module's status field, when it has one.
export function statusField(champs: readonly FieldDefinition[]): FieldDefinition | undefined {
  return champs.find((field) => field.type === 'statut');
}

// Sorting

export type SortDirection = 'asc' | 'desc';

const collator = new Intl.Collator('fr');

function textOf(value: unknown): string {
  return value === undefined || value === null ? '' : valueText(value);
}

const BUSINESS_DATE = /^(\d{2})\/(\d{2})\/(\d{4})$/;

// A JJ/MM/AAAA date as AAAA-MM-JJ so that text order is calendar order.
function dateSortKey(value: unknown): string {
  const text = textOf(value);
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
function byModificationDescending<T>(items: readonly T[], recordOf: (item: T) => Fiche): T[] {
  return sortedByKey(items, (item) => textOf(recordOf(item)['modifie_le']), (a, b) => compareCodeUnits(b, a));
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
  return sortedByKey(items, (item) => textOf(value(item)), (a, b) => sign * collator.compare(a, b));
}

// Indicators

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
      // Records cancelled by an import keep counting in totals of records,
      // never in sums of money.
      let sum = 0;
      for (const record of records) {
        if (statusText(record) !== 'Annulée') sum += numberOrZero(record, formula.champ);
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

// Record sheet

export type SheetWidth = 'full' | 'half';

const LONGEST_HALF_TEXT = 26;

// The width of each field's item on the record sheet, in field order: full
// for a textarea or a display text longer than 26 characters, else half;
// halves pair up in order and one left without a partner takes the full width.
export function sheetWidths(champs: readonly FieldDefinition[], record: Fiche, currency: string): SheetWidth[] {
  const widths: SheetWidth[] = champs.map(() => 'full');
  let waiting: number | null = null;
  champs.forEach((field, index) => {
    const half =
      field.type !== 'textarea' &&
      characterCount(displayValue(field, record[field.cle], currency)) <= LONGEST_HALF_TEXT;
    if (!half) {
      waiting = null;
    } else if (waiting !== null) {
      widths[waiting] = 'half';
      widths[index] = 'half';
      waiting = null;
    } else {
      waiting = index;
    }
  });
  return widths;
}

// Search and filter

// The status filter value that lets every record through.
export const ALL_STATUSES = 'TOUS';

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
      (!byStatus || textOf(row.record[statusKey]) === statusFilter) && (query === '' || row.searchText.includes(query)),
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
