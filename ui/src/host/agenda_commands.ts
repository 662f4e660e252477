// The deadline commands (docs/host_api.md, "Deadlines"). The host owns the
// rules (followed fields, buckets, holidays, the delay calculator): the
// answers are only checked for shape here. They read the whole store, so a
// collaborator's device gets the principal-only message from the client.
import { isObject } from '../lib/objects';
import { callHost } from './client';
import { checked } from './commands';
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

// Texts of the answers are labels, paths and one sentence; lists are bounded
// by the host's own limits, checked again here.
const TEXT_LIMIT = 5000;
const ITEMS_LIMIT = 100_000;
const ISO_DAY = /^\d{4}-\d{2}-\d{2}$/;
const TIME = /^\d{2}:\d{2}$/;

const isText = (value: unknown): value is string => typeof value === 'string' && value.length <= TEXT_LIMIT;
const isIsoDay = (value: unknown): value is string => typeof value === 'string' && ISO_DAY.test(value);
const isCount = (value: unknown): value is number =>
  typeof value === 'number' && Number.isSafeInteger(value) && value >= 0;
const isTextList = (value: unknown): value is string[] =>
  Array.isArray(value) && value.length <= ITEMS_LIMIT && value.every(isText);

export function isDatedItem(value: unknown): value is DatedItem {
  if (!isObject(value)) return false;
  const texts = [
    'moduleId',
    'table',
    'id',
    'libelle',
    'icone',
    'statut',
    'champ',
    'libelleChamp',
    'genre',
    'titre',
    'details',
    'resume',
  ];
  const { date, heure, cloture, preEcheance } = value;
  return (
    texts.every((member) => isText(value[member])) &&
    isIsoDay(date) &&
    (heure === null || (typeof heure === 'string' && TIME.test(heure))) &&
    typeof cloture === 'boolean' &&
    typeof preEcheance === 'boolean'
  );
}

const isItems = (value: unknown): value is DatedItem[] =>
  Array.isArray(value) && value.length <= ITEMS_LIMIT && value.every(isDatedItem);

function isDateField(value: unknown): value is DateField {
  return isObject(value) && isText(value['moduleId']) && isText(value['champ']) && isText(value['libelle']);
}

function isSettings(value: unknown): value is DeadlineSettings {
  if (!isObject(value)) return false;
  const { champsSuivis, rappelsMinutes, preEcheanceJours, feriesUtilisateur } = value;
  return (
    isObject(champsSuivis) &&
    Object.values(champsSuivis).every(isTextList) &&
    Array.isArray(rappelsMinutes) &&
    rappelsMinutes.every(isCount) &&
    (preEcheanceJours === null || isCount(preEcheanceJours)) &&
    isTextList(feriesUtilisateur) &&
    feriesUtilisateur.every(isIsoDay)
  );
}

function isSettingsRead(value: unknown): value is DeadlineSettingsRead {
  const champsDate = isObject(value) ? value['champsDate'] : undefined;
  return isSettings(value) && Array.isArray(champsDate) && champsDate.every(isDateField);
}

function isBucket(value: unknown): value is RadarBucket {
  return isObject(value) && isCount(value['nombre']) && isItems(value['premiers']);
}

function isRadar(value: unknown): value is Radar {
  return (
    isObject(value) &&
    isBucket(value['enRetard']) &&
    isBucket(value['aujourdhui']) &&
    isBucket(value['septJours']) &&
    isBucket(value['trenteJours'])
  );
}

function isCalendarExported(value: unknown): value is CalendarExported {
  return isObject(value) && isText(value['chemin']) && isText(value['nomFichier']) && isCount(value['evenements']);
}

function isDelayResult(value: unknown): value is DelayResult {
  return isObject(value) && isIsoDay(value['date']) && isText(value['explication']);
}

export async function lireReglagesEcheances(): Promise<HostResult<DeadlineSettingsRead>> {
  return checked(await callHost<unknown>('lire_reglages_echeances'), isSettingsRead);
}

// Answers the stored settings.
export async function enregistrerReglagesEcheances(reglages: DeadlineSettings): Promise<HostResult<DeadlineSettings>> {
  const { champsSuivis, rappelsMinutes, preEcheanceJours, feriesUtilisateur } = reglages;
  return checked(
    await callHost<unknown>('enregistrer_reglages_echeances', {
      champsSuivis,
      rappelsMinutes,
      preEcheanceJours,
      feriesUtilisateur,
    }),
    isSettings,
  );
}

// `aujourdhui`: this device's local day, AAAA-MM-JJ; `premiers`: items kept per bucket.
export async function radarEcheances(aujourdhui: string, premiers: number): Promise<HostResult<Radar>> {
  return checked(await callHost<unknown>('radar_echeances', { aujourdhui, premiers }), isRadar);
}

// The items dated from `du` to `au` included, in date order.
export async function lireEcheances(du: string, au: string): Promise<HostResult<DatedItem[]>> {
  return checked(await callHost<unknown>('lire_echeances', { du, au }), isItems);
}

export async function exporterCalendrierIcs(aujourdhui: string): Promise<HostResult<CalendarExported>> {
  return checked(await callHost<unknown>('exporter_calendrier_ics', { aujourdhui }), isCalendarExported);
}

export async function calculerDelai(depart: string, quantite: number, unite: DelayUnit): Promise<HostResult<DelayResult>> {
  return checked(await callHost<unknown>('calculer_delai', { depart, quantite, unite }), isDelayResult);
}
