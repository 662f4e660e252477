// The assistant's fields as kept between reloads in localStorage. The PIN is
// deliberately not part of it: a secret never goes to persistent storage.
import { parseJsonObject, preferencesStore, readPreference, removePreference, writeJson } from '../../lib/preferences';

export const DRAFT_KEY = 'talmor-assistant-draft-v1';

export type AssistantStep = 1 | 2;

export interface AssistantDraft {
  etape: AssistantStep;
  identifiant: string;
  nomOrganisme: string;
  paysCode: string;
  villeSignature: string;
  signataireNom: string;
  signataireFonction: string;
}

type TextMember = Exclude<keyof AssistantDraft, 'etape'>;

const TEXT_MEMBERS: readonly TextMember[] = [
  'identifiant',
  'nomOrganisme',
  'paysCode',
  'villeSignature',
  'signataireNom',
  'signataireFonction',
];

export function initialDraft(): AssistantDraft {
  return {
    etape: 1,
    identifiant: 'proprietaire',
    nomOrganisme: '',
    paysCode: 'CG',
    villeSignature: 'Brazzaville',
    signataireNom: '',
    signataireFonction: 'Le Directeur',
  };
}

// Lays the stored draft over the initial values. Anything unreadable (not
// JSON, not an object, a member of the wrong type, a step other than 1 or 2,
// a country the list does not hold) leaves the initial value in place.
export function restoreDraft(stored: string | null, countryCodes: readonly string[]): AssistantDraft {
  const draft = initialDraft();
  const members = parseJsonObject(stored);
  if (members === null) return draft;
  if (members.etape === 1 || members.etape === 2) draft.etape = members.etape;
  for (const name of TEXT_MEMBERS) {
    const value = members[name];
    if (typeof value === 'string') draft[name] = value;
  }
  if (!countryCodes.includes(draft.paysCode)) draft.paysCode = initialDraft().paysCode;
  return draft;
}

// Without storage the initial values serve, and the draft does not survive a
// reload; the assistant keeps working from memory.
export function loadDraft(countryCodes: readonly string[]): AssistantDraft {
  return restoreDraft(readPreference(preferencesStore(), DRAFT_KEY), countryCodes);
}

export function saveDraft(draft: AssistantDraft): void {
  writeJson(preferencesStore(), DRAFT_KEY, draft);
}

export function removeDraft(): void {
  removePreference(preferencesStore(), DRAFT_KEY);
}
