// The automatic backup commands (docs/host_api.md, "Backup"). The host owns
// the rules (retention, age, the check); answers are only checked for shape.
import { callHost } from './client';
import { count, flag, nullable, oneOf, optional, shape, text } from './answer_checks';
import type { HostResult } from './types';

export type BackupFrequency = 'fermeture' | 'quotidienne' | 'hebdomadaire';

export interface AutoBackupSettings {
  dossier: string;
  frequence: BackupFrequency;
  jours: number;
  semaines: number;
  mois: number;
}

export interface AutoBackupState {
  reglages: AutoBackupSettings;
  derniere: string | null;
  jours: number | null;
  enRetard: boolean;
  echec: string | null;
  phraseGardee: boolean;
  gardePhrase: 'memoire' | 'service_secrets';
  message?: string;
}

const isSettings = shape<AutoBackupSettings>({
  dossier: text,
  frequence: oneOf('fermeture', 'quotidienne', 'hebdomadaire'),
  jours: count,
  semaines: count,
  mois: count,
});

const isState = shape<AutoBackupState>({
  reglages: isSettings,
  derniere: nullable(text),
  jours: nullable(count),
  enRetard: flag,
  echec: nullable(text),
  phraseGardee: flag,
  gardePhrase: oneOf('memoire', 'service_secrets'),
  message: optional(text),
});

export function lireSauvegardeAutomatique(): Promise<HostResult<AutoBackupState>> {
  return callHost('lire_sauvegarde_automatique', isState);
}

export function enregistrerSauvegardeAutomatique(reglages: AutoBackupSettings): Promise<HostResult<AutoBackupState>> {
  return callHost('enregistrer_sauvegarde_automatique', isState, { reglages });
}

// `phrase`, when given, is kept in the host's memory for the backups that follow.
export function sauvegarderMaintenant(phrase?: string): Promise<HostResult<AutoBackupState>> {
  return callHost('sauvegarder_maintenant', isState, phrase === undefined ? {} : { phrase });
}

// "il y a 0 jour", "il y a 1 jour", "il y a 3 jours".
export function lastBackupText(state: AutoBackupState): string {
  if (state.derniere === null || state.jours === null) return 'Aucune sauvegarde';
  return `Dernière sauvegarde : il y a ${state.jours} ${state.jours > 1 ? 'jours' : 'jour'}`;
}
