// How the journal screen writes an entry.

// "Copié" stays this long in place of the copy icon.
export const COPIED_MS = 1800;

// The ISO instant as date and time to the second: "2026-12-13 09:30:01".
export function journalTime(horodatage: string): string {
  return horodatage.replace('T', ' ').slice(0, 19);
}

export function shortHash(hash: string): string {
  return hash.slice(0, 10);
}

export function copyTitle(hash: string): string {
  return `Copier l'empreinte intégrale : ${hash}`;
}
