// What a loaded record says about itself: its values as text, whether it is
// an example, the text that names it. The label rule mirrors the native one
// case for case (tests/vectors/display.json).
import type { Fiche, FieldDefinition } from '../host/types';
import { trimText } from './text';

// A stored value written as text: flags read "true"/"false", numbers their
// shortest digits, a missing value nothing.
export function valueText(value: unknown): string {
  if (value === undefined || value === null) return '';
  if (typeof value === 'string') return value;
  if (typeof value === 'number' || typeof value === 'boolean') return String(value);
  return JSON.stringify(value) ?? '';
}

export function isExample(record: Fiche): boolean {
  return record['est_exemple'] === true || record['est_exemple'] === 'true';
}

// The module's status field, when it has one.
export function statusField(champs: readonly FieldDefinition[]): FieldDefinition | undefined {
  return champs.find((field) => field.type === 'statut');
}

function scalarText(value: unknown): string {
  if (typeof value === 'string') return trimText(value);
  if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  return '';
}

const LABEL_KEY_PREFIXES = ['numero', 'reference', 'code'];

// Code point order, which is the byte order of the keys' UTF-8 form: the
// order in which the host lists a record's keys.
function compareCodePoints(a: string, b: string): number {
  const left = [...a];
  const right = [...b];
  const common = Math.min(left.length, right.length);
  for (let i = 0; i < common; i += 1) {
    const difference = (left[i]?.codePointAt(0) ?? 0) - (right[i]?.codePointAt(0) ?? 0);
    if (difference !== 0) return difference;
  }
  return left.length - right.length;
}

// The text that names a record in titles and confirmations: the trimmed
// value of its first property whose key begins with "numero", "reference" or
// "code" and is not blank, else its id. Keys are taken in the host's order,
// so that a record built here is named as the host names it.
export function recordLabel(record: Fiche): string {
  const candidates = Object.keys(record)
    .filter((key) => LABEL_KEY_PREFIXES.some((prefix) => key.startsWith(prefix)))
    .sort(compareCodePoints);
  for (const key of candidates) {
    const text = scalarText(record[key]);
    if (text !== '') return text;
  }
  return scalarText(record['id']);
}
