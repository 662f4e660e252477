// The assistant's fields as kept between reloads in localStorage. The PIN is
// deliberately not part of it: a secret never goes to persistent storage.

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
  if (stored === null) return draft;
  let parsed: unknown;
  try {
    parsed = JSON.parse(stored);
  } catch {
    return draft;
  }
  if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed)) return draft;
  const members = parsed as Record<string, unknown>;
  if (members.etape === 1 || members.etape === 2) draft.etape = members.etape;
  for (const name of TEXT_MEMBERS) {
    const value = members[name];
    if (typeof value === 'string') draft[name] = value;
  }
  if (!countryCodes.includes(draft.paysCode)) draft.paysCode = initialDraft().paysCode;
  return draft;
}

export function loadDraft(countryCodes: readonly string[]): AssistantDraft {
  let stored: string | null = null;
  try {
    stored = localStorage.getItem(DRAFT_KEY);
  } catch {
    // Storage may be disabled; the initial values serve then.
  }
  return restoreDraft(stored, countryCodes);
}

// A storage failure only means the draft does not survive a reload.
export function saveDraft(draft: AssistantDraft): void {
  try {
    localStorage.setItem(DRAFT_KEY, JSON.stringify(draft));
  } catch {
    // Nothing to do: the assistant keeps working from memory.
  }
}

export function removeDraft(): void {
  try {
    localStorage.removeItem(DRAFT_KEY);
  } catch {
    // Same as saveDraft.
  }
}
