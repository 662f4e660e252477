// The encrypted backup dialog's rules and texts, apart from the component.

// Restore holds the chosen file until the host has it; the passphrase never
// leaves the dialog's state, which closing discards.
export type BackupMode = { type: 'export' } | { type: 'restore'; file: File };

export const BACKUP_FILE_TYPES = 'application/json,.json';

export const PASSPHRASE_MIN_CHARACTERS = 6;
export const PASSPHRASE_TOO_SHORT = 'La phrase secrète doit contenir au moins 6 caractères.';
export const BACKUP_FAILED = 'Échec de la sauvegarde.';
const SAVING_FAILED_PREFIX = "Échec d'enregistrement Windows : ";
// The host's file saving starts each of its failures with one of these.
const SAVING_FAILURES = ['Création dossier impossible : ', 'Écriture fichier impossible : '];

export interface BackupTexts {
  titre: string;
  bouton: string;
  enCours: string;
}

export function backupTexts(mode: BackupMode): BackupTexts {
  return mode.type === 'export'
    ? { titre: 'Exporter une sauvegarde chiffrée', bouton: 'Chiffrer et enregistrer', enCours: 'Chiffrement en cours…' }
    : { titre: 'Restaurer une sauvegarde chiffrée', bouton: 'Déchiffrer et restaurer', enCours: 'Restauration en cours…' };
}

// Counted in characters as typed, as the host counts them, not in UTF-16 units.
export function passphraseLongEnough(phrase: string): boolean {
  return Array.from(phrase).length >= PASSPHRASE_MIN_CHARACTERS;
}

export function backupCreatedMessage(chemin: string): string {
  return `Sauvegarde chiffrée AES-256-GCM créée. Fichier enregistré dans : ${chemin}`;
}

// A failed export either failed to save the file (the dialog closes and the
// settings screen says why) or failed before (the dialog stays open).
export type ExportFailure = { fermer: true; message: string } | { fermer: false; message: string };

export function exportFailure(error: string): ExportFailure {
  if (SAVING_FAILURES.some((prefix) => error.startsWith(prefix))) {
    return { fermer: true, message: SAVING_FAILED_PREFIX + error };
  }
  return { fermer: false, message: error.trim() === '' ? BACKUP_FAILED : error };
}
