// Number reading and layout shared by amounts, inputs and lists. These mirror
// the native helpers case for case (tests/vectors/values.json).

// Blanks that users and spreadsheets put between thousands.
const DIGIT_GROUP_BLANKS = /[ \u00A0\u202F]/g;
const PLAIN_DECIMAL = /^[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?$/;

// A stored value read as a number. A text loses its digit-group blanks, its
// first "," becomes ".", and the rest must be a plain decimal number; an
// empty text reads 0. Anything else gives null.
export function readNumber(value: unknown): number | null {
  if (typeof value === 'number') return Number.isFinite(value) ? value : null;
  if (typeof value !== 'string') return null;
  const text = value.replace(DIGIT_GROUP_BLANKS, '').replace(',', '.').trim();
  if (text === '') return 0;
  if (!PLAIN_DECIMAL.test(text)) return null;
  const number = Number(text);
  return Number.isFinite(number) ? number : null;
}

// Nearest whole number, halves upward: 2.5 -> 3, -1500.5 -> -1500.
export function roundHalfUp(value: number): number {
  if (!Number.isFinite(value)) return value;
  const floor = Math.floor(value);
  return value - floor >= 0.5 ? floor + 1 : floor;
}

function groupDigits(digits: string): string {
  let out = '';
  for (let i = 0; i < digits.length; i += 1) {
    if (i > 0 && (digits.length - i) % 3 === 0) out += ' ';
    out += digits[i];
  }
  return out;
}

// The whole part (towards zero) grouped by three with blanks: 1234567.9 -> "1 234 567".
export function groupWholeNumber(value: number): string {
  const whole = Number.isFinite(value) ? Math.trunc(value) : 0;
  const magnitude = BigInt(Math.abs(whole)).toString();
  return (whole < 0 ? '-' : '') + groupDigits(magnitude);
}
