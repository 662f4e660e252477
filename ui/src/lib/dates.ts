// Business dates are JJ/MM/AAAA texts; ISO dates (AAAA-MM-JJ) serve the
// native date picker and sorting only.
import { daysInMonth, localDay } from './calendar_days';
import { trimText } from './text';

const FORMAT_MESSAGE = 'Format attendu : JJ/MM/AAAA (ex. 20/11/2026).';
const MONTH_MESSAGE = 'Le mois doit être compris entre 01 et 12.';
const YEAR_MESSAGE = "L'année doit être comprise entre 1900 et 2100.";
const DAY_MESSAGE = 'Le jour doit être compris entre 01 et 31.';
const REQUIRED_MESSAGE = 'La date est obligatoire (format JJ/MM/AAAA).';

const BUSINESS_DATE = /^\d{2}\/\d{2}\/\d{4}$/;
const ISO_PREFIX = /^\d{4}-\d{2}-\d{2}/;

export type DateValidation = { valid: true; iso: string } | { valid: false; message: string };

function digitsOf(text: string): string {
  return text.replace(/\D/g, '');
}

// Full validation of a business date, on the trimmed text.
export function validateDate(text: string): DateValidation {
  const date = trimText(text);
  if (!BUSINESS_DATE.test(date)) return { valid: false, message: FORMAT_MESSAGE };
  const day = Number(date.slice(0, 2));
  const month = Number(date.slice(3, 5));
  const year = Number(date.slice(6, 10));
  if (month < 1 || month > 12) return { valid: false, message: MONTH_MESSAGE };
  if (year < 1900 || year > 2100) return { valid: false, message: YEAR_MESSAGE };
  if (day < 1 || day > daysInMonth(year, month)) {
    return { valid: false, message: `La date ${date} n'existe pas dans le calendrier.` };
  }
  return { valid: true, iso: `${date.slice(6, 10)}-${date.slice(3, 5)}-${date.slice(0, 2)}` };
}

function messageOf(validation: DateValidation): string | null {
  return validation.valid ? null : validation.message;
}

// The message under a date input while the user types, or null.
export function checkDateWhileTyping(text: string, required: boolean): string | null {
  if (trimText(text) === '') return required ? REQUIRED_MESSAGE : null;
  const digits = digitsOf(text);
  if (digits.length >= 2) {
    const day = Number(digits.slice(0, 2));
    if (day < 1 || day > 31) return DAY_MESSAGE;
  }
  if (digits.length >= 4) {
    const month = Number(digits.slice(2, 4));
    if (month < 1 || month > 12) return MONTH_MESSAGE;
  }
  if ([...text].length === 10) return messageOf(validateDate(text));
  return null;
}

// The message when the user leaves a date input, or null.
export function checkDateOnLeave(text: string, required: boolean): string | null {
  if (trimText(text) === '') return required ? REQUIRED_MESSAGE : null;
  return messageOf(validateDate(text));
}

// JJ/MM/AAAA when the text begins with AAAA-MM-JJ, else the text unchanged.
export function isoToBusinessDate(text: string): string {
  if (!ISO_PREFIX.test(text)) return text;
  return `${text.slice(8, 10)}/${text.slice(5, 7)}/${text.slice(0, 4)}`;
}

// The local calendar day of a moment, as JJ/MM/AAAA.
export function localBusinessDate(at: Date): string {
  return isoToBusinessDate(localDay(at));
}

// The input's text after a keystroke or a paste: digits re-masked as
// JJ/MM/AAAA, or a pasted ISO date converted.
export function maskTypedDate(raw: string): string {
  const trimmed = trimText(raw);
  if (ISO_PREFIX.test(trimmed)) return isoToBusinessDate(trimmed);
  const digits = digitsOf(raw).slice(0, 8);
  if (digits.length <= 2) return digits;
  if (digits.length <= 4) return `${digits.slice(0, 2)}/${digits.slice(2)}`;
  return `${digits.slice(0, 2)}/${digits.slice(2, 4)}/${digits.slice(4)}`;
}
