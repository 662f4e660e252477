// The automatic backup commands (docs/host_api.md, "Backup"). The host owns
// the rules (retention, age, the check); answers are only checked for shape.
import { callHost } from './client';
import { checked, isObject } from './commands';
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

const FREQUENCIES: readonly string[] = ['fermeture', 'quotidienne', 'hebdomadaire'];

function isCount(value: unknown): value is number {
  return typeof value === 'number' && Number.isSafeInteger(value) && value >= 0;
}

function isSettings(value: unknown): value is AutoBackupSettings {
  return (
    isObject(value) &&
    typeof value['dossier'] === 'string' &&
    typeof value['frequence'] === 'string' &&
    FREQUENCIES.includes(value['frequence']) &&
    isCount(value['jours']) &&
    isCount(value['semaines']) &&
    isCount(value['mois'])
  );
}

function isState(value: unknown): value is AutoBackupState {
  return (
    isObject(value) &&
    isSettings(value['reglages']) &&
    (value['derniere'] === null || typeof value['derniere'] === 'string') &&
    (value['jours'] === null || isCount(value['jours'])) &&
    typeof value['enRetard'] === 'boolean' &&
    (value['echec'] === null || typeof value['echec'] === 'string') &&
    typeof value['phraseGardee'] === 'boolean' &&
    (value['gardePhrase'] === 'memoire' || value['gardePhrase'] === 'service_secrets') &&
    (value['message'] === undefined || typeof value['message'] === 'string')
  );
}

export async function lireSauvegardeAutomatique(): Promise<HostResult<AutoBackupState>> {
  return checked(await callHost<unknown>('lire_sauvegarde_automatique'), isState);
}

export async function enregistrerSauvegardeAutomatique(
  reglages: AutoBackupSettings,
): Promise<HostResult<AutoBackupState>> {
  return checked(await callHost<unknown>('enregistrer_sauvegarde_automatique', { reglages }), isState);
}

// `phrase`, when given, is kept in the host's memory for the backups that follow.
export async function sauvegarderMaintenant(phrase?: string): Promise<HostResult<AutoBackupState>> {
  const args = phrase === undefined ? {} : { phrase };
  return checked(await callHost<unknown>('sauvegarder_maintenant', args), isState);
}

// "il y a 0 jour", "il y a 1 jour", "il y a 3 jours".
export function lastBackupText(state: AutoBackupState): string {
  if (state.derniere === null || state.jours === null) return 'Aucune sauvegarde';
  return `Dernière sauvegarde : il y a ${state.jours} ${state.jours > 1 ? 'jours' : 'jour'}`;
}
