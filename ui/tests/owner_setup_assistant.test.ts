import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Country } from '../src/host/types';
import {
  type AssistantDraft,
  DRAFT_KEY,
  initialDraft,
  removeDraft,
  restoreDraft,
  saveDraft,
} from '../src/screens/assistant/draft';
import { buildStructure } from '../src/screens/assistant/structure';

const CONGO: Country = { nom: 'République du Congo', code: 'CG', indicatif: '+242', devise: 'XAF', deviseAffichee: 'FCFA', mentionsDroite: 'République du Congo\nDevise : FCFA (XAF)' };
const RDC: Country = {
  nom: 'République démocratique du Congo',
  code: 'CD',
  indicatif: '+243',
  devise: 'CDF',
  deviseAffichee: 'CDF',
  mentionsDroite: 'République démocratique du Congo\nDevise : CDF (CDF)',
};
const SENEGAL: Country = { nom: 'Sénégal', code: 'SN', indicatif: '+221', devise: 'XOF', deviseAffichee: 'FCFA', mentionsDroite: 'Sénégal\nDevise : FCFA (XOF)' };
const CODES = [SENEGAL.code, CONGO.code, RDC.code];

const FULL_DRAFT: AssistantDraft = {
  etape: 2,
  identifiant: 'Maître',
  nomOrganisme: 'Cabinet Ngoma',
  paysCode: 'SN',
  villeSignature: 'Dakar',
  signataireNom: 'Awa Ndiaye',
  signataireFonction: 'Avocate',
};

describe('restoreDraft', () => {
  const cases: { name: string; stored: string | null; expected: AssistantDraft }[] = [
    { name: 'nothing stored', stored: null, expected: initialDraft() },
    { name: 'not JSON', stored: '{etape: 2', expected: initialDraft() },
    { name: 'JSON null', stored: 'null', expected: initialDraft() },
    { name: 'JSON array', stored: '[2, "x"]', expected: initialDraft() },
    { name: 'JSON text', stored: '"etape"', expected: initialDraft() },
    { name: 'every member', stored: JSON.stringify(FULL_DRAFT), expected: FULL_DRAFT },
    {
      name: 'members of the wrong type are skipped one by one',
      stored: JSON.stringify({ etape: '2', identifiant: 7, nomOrganisme: 'Cabinet', villeSignature: null }),
      expected: { ...initialDraft(), nomOrganisme: 'Cabinet' },
    },
    { name: 'a step other than 1 or 2', stored: '{"etape": 3}', expected: initialDraft() },
    { name: 'an unknown country', stored: '{"paysCode": "FR", "etape": 2}', expected: { ...initialDraft(), etape: 2 } },
    {
      name: 'emptied texts stay empty',
      stored: '{"signataireFonction": "", "villeSignature": ""}',
      expected: { ...initialDraft(), signataireFonction: '', villeSignature: '' },
    },
    {
      name: 'foreign members, a PIN among them, are left out',
      stored: '{"pin": "123456", "identifiant": "moi"}',
      expected: { ...initialDraft(), identifiant: 'moi' },
    },
  ];
  it.each(cases)('$name', ({ stored, expected }) => {
    expect(restoreDraft(stored, CODES)).toStrictEqual(expected);
  });

  it('starts from the documented initial values', () => {
    expect(initialDraft()).toStrictEqual({
      etape: 1,
      identifiant: 'proprietaire',
      nomOrganisme: '',
      paysCode: 'CG',
      villeSignature: 'Brazzaville',
      signataireNom: '',
      signataireFonction: 'Le Directeur',
    });
  });
});

describe('draft storage', () => {
  afterEach(() => {
    vi.unstubAllGlobals();
  });

  it('writes exactly the draft members under its key and removes them', () => {
    const store = new Map<string, string>();
    vi.stubGlobal('window', {
      localStorage: {
        getItem: (key: string) => store.get(key) ?? null,
        setItem: (key: string, value: string) => store.set(key, value),
        removeItem: (key: string) => store.delete(key),
      },
    });
    saveDraft(FULL_DRAFT);
    expect(Object.keys(JSON.parse(store.get(DRAFT_KEY) ?? '{}')).sort()).toStrictEqual(
      Object.keys(initialDraft()).sort(),
    );
    expect(restoreDraft(store.get(DRAFT_KEY) ?? null, CODES)).toStrictEqual(FULL_DRAFT);
    removeDraft();
    expect(store.has(DRAFT_KEY)).toBe(false);
  });

  it('keeps working when storage refuses', () => {
    const refuse = () => {
      throw new DOMException('quota', 'QuotaExceededError');
    };
    vi.stubGlobal('window', { localStorage: { getItem: refuse, setItem: refuse, removeItem: refuse } });
    expect(() => saveDraft(FULL_DRAFT)).not.toThrow();
    expect(() => removeDraft()).not.toThrow();
  });
});

describe('buildStructure', () => {
  const cases: { name: string; draft: Partial<AssistantDraft>; country: Country; expected: object }[] = [
    {
      name: 'step 2 never opened',
      draft: {},
      country: CONGO,
      expected: {
        nomOrganisme: 'Mon Entreprise',
        niveaux: [],
        paysCode: 'CG',
        devise: 'FCFA',
        mentionsDroite: 'République du Congo\nDevise : FCFA (XAF)',
        villeSignature: 'Brazzaville',
        signataireTitre: '',
        signataireNom: '',
        signataireFonction: 'Le Directeur',
        afficherLogo: false,
        apposerSignature: false,
        apposerCachet: false,
      },
    },
    {
      name: 'emptied or blank fields take their fallbacks',
      draft: { nomOrganisme: '   ', villeSignature: '', signataireNom: '  ', signataireFonction: ' ' },
      country: CONGO,
      expected: {
        nomOrganisme: 'Mon Entreprise',
        villeSignature: 'Brazzaville',
        signataireNom: '',
        signataireFonction: 'Le Responsable',
      },
    },
    {
      name: 'typed values are trimmed',
      draft: {
        nomOrganisme: '  Cabinet Ngoma ',
        villeSignature: ' Pointe-Noire',
        signataireNom: 'Me Jean Ngoma  ',
        signataireFonction: ' Avocat au Barreau ',
      },
      country: CONGO,
      expected: {
        nomOrganisme: 'Cabinet Ngoma',
        villeSignature: 'Pointe-Noire',
        signataireNom: 'Me Jean Ngoma',
        signataireFonction: 'Avocat au Barreau',
      },
    },
    {
      name: 'the country sets code, displayed currency and header lines',
      draft: { paysCode: 'CD' },
      country: RDC,
      expected: {
        paysCode: 'CD',
        devise: 'CDF',
        mentionsDroite: 'République démocratique du Congo\nDevise : CDF (CDF)',
      },
    },
  ];
  it.each(cases)('$name', ({ draft, country, expected }) => {
    expect(buildStructure({ ...initialDraft(), ...draft }, country)).toMatchObject(expected);
  });

  it('never carries the identifiant or the draft step', () => {
    const structure = buildStructure(FULL_DRAFT, SENEGAL);
    expect(structure).not.toHaveProperty('identifiant');
    expect(structure).not.toHaveProperty('etape');
  });
});
