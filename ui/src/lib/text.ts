// White space trimmed the way the native side trims (ASCII controls \t..\r,
// blanks and the Unicode space separators), which is also String.trim's set.
export function trimText(text: string): string {
  return text.trim();
}

const COMBINING_MARKS = /[\u0300-\u036f]/g;

// Lower case without accents, so that "Réf." and "REF." or "pénal" and
// "PENAL" compare alike.
export function foldText(text: string): string {
  return text.normalize('NFD').replace(COMBINING_MARKS, '').toLowerCase();
}

// Length in characters (code points), as the native side counts it.
export function characterCount(text: string): number {
  return [...text].length;
}
