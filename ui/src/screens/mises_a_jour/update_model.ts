// Texts and pure rules of the "Mises à jour & Nouveautés" screen.
import type { ChangeCategory, ChangeLogVersion, UpdateManifest } from '../../host/types';
import { localBusinessDate } from '../../lib/dates';

export const CHECKING_STATUS = 'Vérification ponctuelle auprès de TALMOR en cours…';
export const DOWNLOAD_STEP = 'Téléchargement sécurisé de la mise à jour…';
export const INSTALL_FAILURE_PREFIX = 'Échec de la mise à jour Linux : ';
export const NOTICE =
  "L'installation d'une nouvelle version conserve l'intégralité de vos dossiers, fiches et réglages : " +
  'une sauvegarde locale préventive est faite avant le téléchargement.' +
  " Aucune connexion Internet automatique n'est jamais lancée sans votre accord.";

const MEGABYTE = 1_048_576;

// "Version installée : 2.1.0 · Dernière vérification : 14/12/2026", the
// date in local time; "· 100 % hors ligne par défaut" when never checked.
export function versionLine(version: string, lastCheckMs: number | null): string {
  if (lastCheckMs === null) return `Version installée : ${version} · 100 % hors ligne par défaut`;
  return `Version installée : ${version} · Dernière vérification : ${localBusinessDate(new Date(lastCheckMs))}`;
}

// "Empreinte vérifiée : <16 digits>…", with " · Taille : 12,5 Mo" when the size is given.
export function manifestDetails(manifest: UpdateManifest): string {
  const digest = manifest.sha256_binaire.trim().toLowerCase().slice(0, 16);
  const size = manifest.size_bytes;
  const sized =
    typeof size === 'number' && Number.isFinite(size) && size > 0
      ? ` · Taille : ${(size / MEGABYTE).toFixed(1).replace('.', ',')} Mo`
      : '';
  return `Empreinte vérifiée : ${digest}…${sized}`;
}

export interface Progress {
  pourcentage: number;
  etape: string;
  recus?: number;
  attendus?: number;
}

// The step, the percentage and, when known, the megabytes received and expected.
export function progressLabel(progress: Progress): string {
  const base = `${progress.etape} ${Math.round(progress.pourcentage)} %`;
  if (progress.recus === undefined) return base;
  const received = (progress.recus / MEGABYTE).toFixed(2);
  const expected = progress.attendus === undefined ? '' : ` / ${(progress.attendus / MEGABYTE).toFixed(2)} Mo`;
  return `${base} (${received} Mo${expected})`;
}

// The bar is never drawn emptier than 2 % nor fuller than 100 %.
export function progressWidth(progress: Progress): number {
  return Math.min(100, Math.max(2, progress.pourcentage));
}

// The host's refusal as the screen shows it.
export function installFailure(message: string): string {
  return message.startsWith('Échec de la mise à jour') ? message : `${INSTALL_FAILURE_PREFIX}${message}`;
}

export type JournalFilter = 'Tout' | ChangeCategory;
export const JOURNAL_FILTERS: readonly JournalFilter[] = ['Tout', 'Nouveautés', 'Améliorations', 'Corrections'];

export interface JournalBlock {
  version: string;
  date: string;
  resume: string;
  actuelle: boolean;
  changements: ChangeLogVersion['changements'];
}

// The versions with the entries of the chosen category; a version left
// with none is not shown. The first version of the journal is the running one.
export function journalBlocks(versions: readonly ChangeLogVersion[], filter: JournalFilter): JournalBlock[] {
  return versions.flatMap((version, index) => {
    const changements = version.changements.filter((entry) => filter === 'Tout' || entry.categorie === filter);
    if (changements.length === 0) return [];
    return [{ version: version.version, date: version.date, resume: version.resume, actuelle: index === 0, changements }];
  });
}

// "1 point", "3 points".
export function pointsBadge(count: number): string {
  return `${count} point${count > 1 ? 's' : ''}`;
}

// The colour class of an entry's category badge.
export function categoryTone(category: ChangeCategory): 'vert' | 'neutre' | 'orange' {
  if (category === 'Nouveautés') return 'vert';
  if (category === 'Corrections') return 'orange';
  return 'neutre';
}
