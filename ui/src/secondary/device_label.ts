// How the principal's team screen names a collaborator's device, from the
// browser's user-agent text; the first match wins.
const LABELS: readonly [RegExp, string][] = [
  [/android/i, 'Téléphone / Tablette Android'],
  [/iPhone|iPad|iOS/, 'iPhone / iPad'],
  [/Windows/, 'Ordinateur Windows'],
  [/Mac/, 'Ordinateur Mac'],
];

export function deviceLabel(userAgent: string): string {
  return LABELS.find(([pattern]) => pattern.test(userAgent))?.[1] ?? 'Navigateur collaborateur';
}
