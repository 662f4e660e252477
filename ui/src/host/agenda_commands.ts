// The deadline commands (docs/host_api.md, "Deadlines"). The host owns the
// rules (followed fields, buckets, holidays, the delay calculator): the
// answers are only checked for shape here. They read the whole store, so a
// collaborator's device gets the principal-only message from the client.
import { callHost } from './client';
import { count, flag, listOf, matching, type Members, nullable, recordOf, shape, text } from './answer_checks';
import type { HostResult } from './types';

export interface DatedItem {
  moduleId: string;
  table: string;
  id: string;
  libelle: string;
  icone: string;
  statut: string;
  champ: string;
  libelleChamp: string;
  // AAAA-MM-JJ
  date: string;
  // HH:MM, or null for an all-day item.
  heure: string | null;
  // The record is in a closed status.
  cloture: boolean;
  // A reminder some days before the date, not the date itself.
  preEcheance: boolean;
  // The texts the host composes: which date it is ("Audience", "Échéance"),
  // the client or file, the court, nature and reference, and one line of all.
  genre: string;
  titre: string;
  details: string;
  resume: string;
}

export interface DateField {
  moduleId: string;
  champ: string;
  libelle: string;
}

export interface DeadlineSettings {
  champsSuivis: Record<string, string[]>;
  rappelsMinutes: number[];
  preEcheanceJours: number | null;
  feriesUtilisateur: string[];
}

export interface DeadlineSettingsRead extends DeadlineSettings {
  champsDate: DateField[];
}

export interface RadarBucket {
  nombre: number;
  premiers: DatedItem[];
}

export interface Radar {
  enRetard: RadarBucket;
  aujourdhui: RadarBucket;
  septJours: RadarBucket;
  trenteJours: RadarBucket;
}

export interface CalendarExported {
  chemin: string;
  nomFichier: string;
  evenements: number;
}

export type DelayUnit = 'jours' | 'semaines' | 'mois';

export interface DelayResult {
  date: string;
  explication: string;
}

const isIsoDay = matching(/^\d{4}-\d{2}-\d{2}$/);

const isDatedItem = shape<DatedItem>({
  moduleId: text,
  table: text,
  id: text,
  libelle: text,
  icone: text,
  statut: text,
  champ: text,
  libelleChamp: text,
  date: isIsoDay,
  heure: nullable(matching(/^\d{2}:\d{2}$/)),
  cloture: flag,
  preEcheance: flag,
  genre: text,
  titre: text,
  details: text,
  resume: text,
});

const isItems = listOf(isDatedItem);

const settingsMembers: Members<DeadlineSettings> = {
  champsSuivis: recordOf(listOf(text)),
  rappelsMinutes: listOf(count),
  preEcheanceJours: nullable(count),
  feriesUtilisateur: listOf(isIsoDay),
};
const isSettings = shape<DeadlineSettings>(settingsMembers);
const isSettingsRead = shape<DeadlineSettingsRead>({
  ...settingsMembers,
  champsDate: listOf(shape<DateField>({ moduleId: text, champ: text, libelle: text })),
});

const isBucket = shape<RadarBucket>({ nombre: count, premiers: isItems });
const isRadar = shape<Radar>({ enRetard: isBucket, aujourdhui: isBucket, septJours: isBucket, trenteJours: isBucket });
const isCalendarExported = shape<CalendarExported>({ chemin: text, nomFichier: text, evenements: count });
const isDelayResult = shape<DelayResult>({ date: isIsoDay, explication: text });

export function lireReglagesEcheances(): Promise<HostResult<DeadlineSettingsRead>> {
  return callHost('lire_reglages_echeances', isSettingsRead);
}

// Answers the stored settings.
export function enregistrerReglagesEcheances(reglages: DeadlineSettings): Promise<HostResult<DeadlineSettings>> {
  const { champsSuivis, rappelsMinutes, preEcheanceJours, feriesUtilisateur } = reglages;
  return callHost('enregistrer_reglages_echeances', isSettings, {
    champsSuivis,
    rappelsMinutes,
    preEcheanceJours,
    feriesUtilisateur,
  });
}

// `aujourdhui`: this device's local day, AAAA-MM-JJ; `premiers`: items kept per bucket.
export function radarEcheances(aujourdhui: string, premiers: number): Promise<HostResult<Radar>> {
  return callHost('radar_echeances', isRadar, { aujourdhui, premiers });
}

// The items dated from `du` to `au` included, in date order.
export function lireEcheances(du: string, au: string): Promise<HostResult<DatedItem[]>> {
  return callHost('lire_echeances', isItems, { du, au });
}

export function exporterCalendrierIcs(aujourdhui: string): Promise<HostResult<CalendarExported>> {
  return callHost('exporter_calendrier_ics', isCalendarExported, { aujourdhui });
}

export function calculerDelai(depart: string, quantite: number, unite: DelayUnit): Promise<HostResult<DelayResult>> {
  return callHost('calculer_delai', isDelayResult, { depart, quantite, unite });
}
