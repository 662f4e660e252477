import type { FieldType } from '../host/types';
import { groupWholeNumber, readNumber, roundHalfUp } from './numbers';
import { trimText } from './text';

const MISSING = '—';

// Keys that name a count, a rate, a duration or a score: never money.
const NOT_AMOUNT_WORDS = [
  'pct', 'pourcent', 'taux', 'nb_', 'nombre_', 'quantite', 'qte', 'duree', 'mois', 'jour', 'heure', 'age',
  'note', 'score', 'km', 'kilometr', 'annee',
];

// Keys that name money.
const AMOUNT_WORDS = [
  'montant', 'solde', 'total', 'verse', 'attendu', 'arriere', 'avance', 'cout', 'prix', 'valeur', 'recette',
  'charge', 'benefice', 'marge', 'reste', 'acompte', 'tarif', 'frais', 'cotisation', 'offrande', 'dime',
  'loyer', 'salaire', 'caution', 'plafond', 'contrib', 'part_proprietaire', 'part_conducteur',
  'part_chauffeur', 'part_controleur', 'penalite', 'amende',
];

// An amount rounded to the unit (halves upward), grouped by three, then the
// currency label. Anything that is not a number counts 0.
export function formatAmount(value: unknown, currency = 'FCFA'): string {
  const number = typeof value === 'number' && Number.isFinite(value) ? value : 0;
  return `${groupWholeNumber(roundHalfUp(number))} ${currency}`;
}

// Whether a field holds money: every montant field, and calcule or entier
// fields whose key names money unless it names a count, rate or duration.
export function isAmountField(key: string, type: FieldType): boolean {
  if (type === 'montant') return true;
  const lower = key.toLowerCase();
  if (NOT_AMOUNT_WORDS.some((word) => lower.includes(word))) return false;
  return (type === 'calcule' || type === 'entier') && AMOUNT_WORDS.some((word) => lower.includes(word));
}

// A stored value written as text the way the interface writes it.
function valueText(value: unknown): string {
  if (typeof value === 'string') return value;
  if (typeof value === 'number' || typeof value === 'boolean') return String(value);
  return JSON.stringify(value) ?? '';
}

function isBlank(value: unknown): boolean {
  return value === undefined || value === null || (typeof value === 'string' && trimText(value) === '');
}

// How a stored value reads in lists, record sheets and documents.
export function displayValue(
  field: { cle: string; type: FieldType },
  stored: unknown,
  currency: string,
): string {
  if (isAmountField(field.cle, field.type)) return formatAmount(readNumber(stored) ?? 0, currency);
  if (isBlank(stored)) return MISSING;
  if (field.type === 'entier') {
    const number = readNumber(stored);
    if (number !== null) return groupWholeNumber(roundHalfUp(number));
  }
  const trimmed = trimText(valueText(stored));
  return trimmed === '' ? MISSING : trimmed;
}

// The text of an amount or whole-number input: the raw value while focused,
// else its whole part grouped by three.
export function numberInputDisplay(stored: unknown, focused: boolean): string {
  if (stored === undefined || stored === null || stored === '') return '';
  if (focused) return valueText(stored);
  const number = readNumber(stored);
  return number !== null ? groupWholeNumber(number) : valueText(stored);
}

// The value stored for what was typed in an amount or whole-number input;
// null is the empty value. Only digits and "-" count, so "12,5" gives 125.
export function numberInputParse(typed: string): number | null {
  const kept = typed.replace(/[^0-9-]/g, '');
  if (kept === '' || kept === '-') return null;
  return readNumber(kept);
}
