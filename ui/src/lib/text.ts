// White space trimmed the way the native side trims (ASCII controls \t..\r,
// blanks and the Unicode space separators), which is also String.trim's set.
export function trimText(text: string): string {
  return text.trim();
}
