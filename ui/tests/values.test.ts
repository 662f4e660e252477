import { describe, expect, it } from 'vitest';
import type { Country, FieldType } from '../src/host/types';
import { displayValue, formatAmount, isAmountField, numberInputDisplay, numberInputParse } from '../src/lib/amounts';
import { countryByCode, countryOptionLabel } from '../src/lib/countries';
import {
  checkDateOnLeave,
  checkDateWhileTyping,
  isoToBusinessDate,
  maskTypedDate,
  validateDate,
} from '../src/lib/dates';
import { readNumber } from '../src/lib/numbers';
import { readVectors } from './support/vectors';

// The cases the native helpers are tested against too; the typing groups
// (date mask and checks, number inputs) only the interface has.
interface Vectors {
  validateDate: { input: string; valid: boolean; iso?: string; message?: string }[];
  maskTypedDate: { input: string; expected: string }[];
  typedKeys: { keys: string; required: boolean; expected: string; message: string | null }[];
  checkDateWhileTyping: { input: string; required: boolean; message: string | null }[];
  checkDateOnLeave: { input: string; required: boolean; message: string | null }[];
  isoToBusinessDate: { input: string; expected: string }[];
  formatAmount: { value?: number | null; currency?: string; expected: string }[];
  isAmountField: { key: string; type: FieldType; expected: boolean }[];
  displayValue: { field: { cle: string; type: FieldType }; value?: unknown; currency: string; expected: string }[];
  numberInputDisplay: { value?: unknown; focused: boolean; expected: string }[];
  numberInputParse: { input: string; expected: number | null }[];
  readNumber: { value: unknown; expected: number | null }[];
  countries: (Country & { label: string })[];
  countryByCode: { code: string; expected: Country & { label: string } }[];
}

const vectors = readVectors<Vectors>('values.json');

const countries: Country[] = vectors.countries.map(({ label: _label, ...country }) => country);

describe('dates', () => {
  it.each(vectors.validateDate)('validateDate($input)', ({ input, valid, iso, message }) => {
    expect(validateDate(input)).toEqual(valid ? { valid, iso } : { valid, message });
  });
  it.each(vectors.maskTypedDate)('maskTypedDate($input)', ({ input, expected }) => {
    expect(maskTypedDate(input)).toBe(expected);
  });
  it.each(vectors.typedKeys)('typing $keys key by key', ({ keys, required, expected, message }) => {
    let text = '';
    for (const key of keys) text = maskTypedDate(text + key);
    expect(text).toBe(expected);
    expect(checkDateWhileTyping(text, required)).toBe(message);
  });
  it.each(vectors.checkDateWhileTyping)('checkDateWhileTyping($input, $required)', ({ input, required, message }) => {
    expect(checkDateWhileTyping(input, required)).toBe(message);
  });
  it.each(vectors.checkDateOnLeave)('checkDateOnLeave($input, $required)', ({ input, required, message }) => {
    expect(checkDateOnLeave(input, required)).toBe(message);
  });
  it.each(vectors.isoToBusinessDate)('isoToBusinessDate($input)', ({ input, expected }) => {
    expect(isoToBusinessDate(input)).toBe(expected);
  });
});

describe('amounts and numbers', () => {
  it.each(vectors.formatAmount)('formatAmount($value, $currency)', ({ value, currency, expected }) => {
    expect(currency === undefined ? formatAmount(value) : formatAmount(value, currency)).toBe(expected);
  });
  it.each(vectors.isAmountField)('isAmountField($key, $type)', ({ key, type, expected }) => {
    expect(isAmountField(key, type)).toBe(expected);
  });
  it.each(vectors.displayValue)('displayValue($field.cle, $value)', ({ field, value, currency, expected }) => {
    expect(displayValue(field, value, currency)).toBe(expected);
  });
  it.each(vectors.numberInputDisplay)('numberInputDisplay($value, $focused)', ({ value, focused, expected }) => {
    expect(numberInputDisplay(value, focused)).toBe(expected);
  });
  it.each(vectors.numberInputParse)('numberInputParse($input)', ({ input, expected }) => {
    expect(numberInputParse(input)).toBe(expected);
  });
  it.each(vectors.readNumber)('readNumber($value)', ({ value, expected }) => {
    expect(readNumber(value)).toBe(expected);
  });
});

describe('countries', () => {
  it.each(vectors.countries)('countryOptionLabel($code)', ({ label, ...country }) => {
    expect(countryOptionLabel(country)).toBe(label);
  });
  it.each(vectors.countryByCode)('countryByCode($code)', ({ code, expected }) => {
    const { label, ...country } = expected;
    const found = countryByCode(countries, code);
    expect(found).toEqual(country);
    expect(countryOptionLabel(found)).toBe(label);
  });
});
