// The values of the record form: what a new record proposes, the kept entry
// that survives leaving the form, computed fields and the checks before a save.
// Pure: the component feeds the clock and the preferences store in.
import type { Fiche, FieldDefinition, ModuleDefinition } from '../host/types';
import { localBusinessDate, validateDate } from '../lib/dates';
import { type KeyValueStore, readJsonObject, removePreference, writeJson } from '../lib/preferences';
import { readNumber } from '../lib/numbers';

export type FormValues = Record<string, unknown>;
export type FieldErrors = Record<string, string>;

export const ROLE_REFUSAL = 'Rôle Lecteur : enregistrement refusé (lecture seule).';
export const SAVE_NOT_APPLIED = 'Enregistrement non appliqué.';

// What the workspace says once a save went through.
export function savedMessage(editing: boolean): string {
  return editing ? 'Modifications enregistrées.' : 'Enregistrement créé avec succès.';
}

// Kept entries are per machine, module and mode; training keeps its own.
export function keptEntryKey(moduleId: string, training: boolean): string {
  return `talmor-draft-${moduleId}-${training ? 'form' : 'op'}`;
}

export function readKeptEntry(store: KeyValueStore | null, key: string): FormValues | null {
  return readJsonObject(store, key);
}

export function writeKeptEntry(store: KeyValueStore | null, key: string, values: FormValues): void {
  writeJson(store, key, values);
}

// A store that refuses keeps the entry; the next new form shows it again.
export function removeKeptEntry(store: KeyValueStore | null, key: string): void {
  removePreference(store, key);
}

export function isEmptyValue(value: unknown): boolean {
  return value === undefined || value === null || value === '';
}

// A value as the text the user sees or typed.
export function valueText(value: unknown): string {
  if (value === undefined || value === null) return '';
  if (typeof value === 'string') return value;
  if (typeof value === 'number' || typeof value === 'boolean') return String(value);
  return JSON.stringify(value) ?? '';
}

// PREFIX-YEAR-NNNN: the local year and the last four digits of the clock in
// milliseconds. Two records made in the same ten seconds may share a code.
export function proposedCode(prefix: string, now: Date): string {
  const year = String(now.getFullYear()).padStart(4, '0');
  const digits = String(now.getTime() % 10000).padStart(4, '0');
  return `${prefix}-${year}-${digits}`;
}

// The `auto` rule, else today for a date, the first option of a list, or empty.
export function proposedValue(field: FieldDefinition, now: Date): unknown {
  const rule = field.auto;
  if (rule === 'aujourdhui') return localBusinessDate(now);
  if (rule !== null && typeof rule === 'object') return proposedCode(rule.code, now);
  if ((field.type === 'select' || field.type === 'statut') && field.options.length > 0) return field.options[0];
  if (field.type === 'date') return localBusinessDate(now);
  return '';
}

// A new record's values: what was kept, with every missing or empty value
// proposed afresh. A kept code therefore comes back unchanged.
export function newRecordValues(module: ModuleDefinition, kept: FormValues | null, now: Date): FormValues {
  const values: FormValues = { ...kept };
  for (const field of module.champs) {
    if (isEmptyValue(values[field.cle])) values[field.cle] = proposedValue(field, now);
  }
  return values;
}

// An edited record's values: its business fields (empty when missing) and its id.
export function editValues(module: ModuleDefinition, record: Fiche): FormValues {
  const values: FormValues = {};
  for (const field of module.champs) values[field.cle] = record[field.cle] ?? '';
  values['id'] = record['id'];
  return values;
}

function numberOrZero(value: unknown): number {
  return readNumber(value ?? '') ?? 0;
}

// Every computed field recomputed from the other values; never below 0.
export function withComputedFields(module: ModuleDefinition, values: FormValues): FormValues {
  const next = { ...values };
  for (const field of module.champs) {
    const formula = field.calcule;
    if (field.type !== 'calcule' || formula === undefined || formula === null) continue;
    next[field.cle] = Math.max(0, numberOrZero(next[formula.minuend]) - numberOrZero(next[formula.subtrahend]));
  }
  return next;
}

// One message per field, the first rule that fails: required, then a date
// that does not exist, then a negative number.
export function validateValues(fields: readonly FieldDefinition[], values: FormValues): FieldErrors {
  const errors: FieldErrors = {};
  for (const field of fields) {
    const value = values[field.cle];
    const text = valueText(value).trim();
    if (field.obligatoire && text === '') {
      errors[field.cle] = `Le champ « ${field.libelle} » est obligatoire.`;
    } else if (field.type === 'date' && text !== '') {
      const check = validateDate(valueText(value));
      if (!check.valid) errors[field.cle] = check.message;
    } else if ((field.type === 'entier' || field.type === 'montant') && !isEmptyValue(value)) {
      const number = readNumber(value);
      if (number !== null && number < 0) errors[field.cle] = `Le champ « ${field.libelle} » ne peut pas être négatif.`;
    }
  }
  return errors;
}

// The record handed to the store: the values with computed fields, never an
// example any more, and the edited id when editing.
export function recordToSave(module: ModuleDefinition, values: FormValues, editedId: string | null): Fiche {
  const record: Fiche = { ...withComputedFields(module, values), est_exemple: false };
  if (editedId !== null) record['id'] = editedId;
  return record;
}

// The host refused an edit because the record was saved elsewhere since the
// form opened: what is typed stays, and the user chooses.
export function newerVersionMessage(refusal: string): string {
  return `${refusal} Vos saisies sont conservées : « Enregistrer » remplace la version enregistrée, « Annuler » la garde.`;
}
