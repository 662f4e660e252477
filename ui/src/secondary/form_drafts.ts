// What a collaborator typed into a record's form and has not saved yet, kept
// in the preferences store per account, module and record, so that a
// sign-out (5 minutes idle, a revoked session, a closed tab) never throws it
// away: the next sign-in offers it back.
import type { FormValues } from '../form/form_values';
import { twoDigits } from '../lib/calendar_days';
import { localBusinessDate } from '../lib/dates';
import { isObject } from '../lib/objects';
import { type KeyValueStore, readJsonObject, removePreference, writeJson } from '../lib/preferences';

export const FORM_DRAFTS_KEY = 'talmor-wifi-brouillons';
// Beyond this many drafts the oldest goes first; a draft longer than the
// text bound is not kept (a record that large is refused anyway).
export const FORM_DRAFTS_LIMIT = 20;
export const FORM_DRAFT_MAX_CHARACTERS = 256 * 1024;

export interface DraftPlace {
  compteId: string;
  moduleId: string;
  ficheId: string;
}

export interface FormDraft extends DraftPlace {
  valeurs: FormValues;
  // What names the record in the offer, as its sheet's heading does.
  libelle: string;
  conserve_le: string;
  // Chosen from the offer after a sign-in: the form opens on it at once.
  repris: boolean;
}

function isDraft(value: unknown): value is FormDraft {
  return (
    isObject(value) &&
    ['compteId', 'moduleId', 'ficheId', 'libelle', 'conserve_le'].every((key) => typeof value[key] === 'string') &&
    isObject(value['valeurs']) &&
    typeof value['repris'] === 'boolean'
  );
}

function readDrafts(store: KeyValueStore | null): FormDraft[] {
  const drafts = readJsonObject(store, FORM_DRAFTS_KEY)?.['brouillons'];
  return Array.isArray(drafts) ? drafts.filter(isDraft) : [];
}

// Sent on the window when a record form on a collaborator's device opens or
// closes, so that the offer made at the sign-in steps aside for the form's own.
export const DRAFT_FORM_EVENT = 'talmor-formulaire-brouillon';

export interface DraftFormDetail {
  place: DraftPlace;
  ouvert: boolean;
}

export const placeKey = (place: DraftPlace) => JSON.stringify([place.compteId, place.moduleId, place.ficheId]);

export const samePlace = (draft: DraftPlace, place: DraftPlace) =>
  draft.compteId === place.compteId && draft.moduleId === place.moduleId && draft.ficheId === place.ficheId;

function writeDrafts(store: KeyValueStore | null, drafts: readonly FormDraft[]): void {
  if (drafts.length === 0) removePreference(store, FORM_DRAFTS_KEY);
  else writeJson(store, FORM_DRAFTS_KEY, { brouillons: drafts.slice(-FORM_DRAFTS_LIMIT) });
}

export function readFormDraft(store: KeyValueStore | null, place: DraftPlace): FormDraft | null {
  return readDrafts(store).find((draft) => samePlace(draft, place)) ?? null;
}

// The account's drafts, oldest first.
export function accountDrafts(store: KeyValueStore | null, compteId: string): FormDraft[] {
  return readDrafts(store).filter((draft) => draft.compteId === compteId);
}

// Replaces the draft of the same place; the newest goes last.
export function keepFormDraft(store: KeyValueStore | null, draft: FormDraft): void {
  if (JSON.stringify(draft.valeurs).length > FORM_DRAFT_MAX_CHARACTERS) return;
  writeDrafts(store, [...readDrafts(store).filter((kept) => !samePlace(kept, draft)), draft]);
}

export function forgetFormDraft(store: KeyValueStore | null, place: DraftPlace): void {
  const drafts = readDrafts(store);
  const left = drafts.filter((kept) => !samePlace(kept, place));
  if (left.length !== drafts.length) writeDrafts(store, left);
}

export function markDraftResumed(store: KeyValueStore | null, place: DraftPlace): void {
  writeDrafts(
    store,
    readDrafts(store).map((kept) => (samePlace(kept, place) ? { ...kept, repris: true } : kept)),
  );
}

// "14/12/2026 à 18:30", in the device's time.
export function draftMoment(iso: string): string {
  const at = new Date(iso);
  if (Number.isNaN(at.getTime())) return '';
  return `${localBusinessDate(at)} à ${twoDigits(at.getHours())}:${twoDigits(at.getMinutes())}`;
}
