import { describe, expect, it } from 'vitest';
import type { Country, Structure } from '../src/host/types';
import {
  chooseSection,
  examplesCreatedMessage,
  examplesDeletedMessage,
  handwritten,
  IMAGE_SLOTS,
  isAcceptedImageDataUrl,
  ORIENTATION_SETTINGS,
  orientationConfirmation,
  sectionShown,
  type SettingsSection,
  withCountry,
  withImage,
} from '../src/screens/parametres/settings_model';

const COUNTRIES: Record<string, Country> = {
  cameroun: { nom: 'Cameroun', code: 'CM', indicatif: '+237', devise: 'XAF', deviseAffichee: 'FCFA', mentionsDroite: 'Cameroun\nDevise : FCFA (XAF)' },
  senegal: { nom: 'Sénégal', code: 'SN', indicatif: '+221', devise: 'XOF', deviseAffichee: 'FCFA', mentionsDroite: 'Sénégal\nDevise : FCFA (XOF)' },
  rdc: { nom: 'République démocratique du Congo', code: 'CD', indicatif: '+243', devise: 'CDF', deviseAffichee: 'CDF', mentionsDroite: 'République démocratique du Congo\nDevise : CDF (CDF)' },
};

const STRUCTURE: Structure = {
  nomOrganisme: 'Cabinet Mabiala',
  niveaux: [],
  paysCode: 'CG',
  devise: 'FCFA',
  mentionsDroite: 'République du Congo\nDevise : FCFA (XAF)',
  villeSignature: 'Pointe-Noire',
  signataireTitre: '',
  signataireNom: 'Serge Mabiala',
  signataireFonction: 'Avocat au barreau',
  afficherLogo: false,
  logoDataUrl: 'data:image/png;base64,AAAA',
  apposerSignature: true,
  signatureDataUrl: 'data:image/png;base64,BBBB',
  apposerCachet: true,
  cachetDataUrl: 'data:image/webp;base64,CCCC',
};

describe('country change', () => {
  it.each([
    ['cameroun', 'CM', 'FCFA', 'Cameroun\nDevise : FCFA (XAF)'],
    ['senegal', 'SN', 'FCFA', 'Sénégal\nDevise : FCFA (XOF)'],
    ['rdc', 'CD', 'CDF', 'République démocratique du Congo\nDevise : CDF (CDF)'],
  ])('%s sets code, currency and A4 header', (country, code, devise, mentions) => {
    const next = withCountry(STRUCTURE, COUNTRIES[country] as Country);
    expect([next.paysCode, next.devise, next.mentionsDroite]).toEqual([code, devise, mentions]);
  });

  it('leaves every other setting as it was and the original untouched', () => {
    const before = structuredClone(STRUCTURE);
    const next = withCountry(STRUCTURE, COUNTRIES['rdc'] as Country);
    const { paysCode: _p, devise: _d, mentionsDroite: _m, ...rest } = next;
    const { paysCode: _p0, devise: _d0, mentionsDroite: _m0, ...restBefore } = before;
    expect(rest).toEqual(restBefore);
    expect(STRUCTURE).toEqual(before);
  });
});

describe('section tabs', () => {
  it('shows one section when chosen and all again when chosen twice', () => {
    let section: SettingsSection | null = null;
    section = chooseSection(section, 'visuels');
    expect(section).toBe('visuels');
    expect(sectionShown(section, 'visuels')).toBe(true);
    expect(sectionShown(section, 'identite')).toBe(false);
    expect(chooseSection(section, 'orientation')).toBe('orientation');
    section = chooseSection(section, 'visuels');
    expect(section).toBeNull();
    for (const each of ['identite', 'visuels', 'orientation', 'affichage'] as const) {
      expect(sectionShown(section, each)).toBe(true);
    }
  });
});

describe('images', () => {
  it.each([
    ['data:image/png;base64,iVBORw0KGgo=', true],
    ['data:image/jpeg;base64,/9j/4AAQ', true],
    ['data:image/webp;base64,UklGRg==', true],
    ['data:IMAGE/PNG;base64,iVBORw0KGgo=', true],
    ['data:image/gif;base64,R0lGODlh', false],
    ['data:image/svg+xml;base64,PHN2Zz4=', false],
    ['data:application/octet-stream;base64,AAAA', false],
    ['data:image/png;base64,', false],
    ['data:image/png,plain', false],
    ['', false],
  ])('%s accepted: %s', (dataUrl, accepted) => {
    expect(isAcceptedImageDataUrl(dataUrl)).toBe(accepted);
  });

  it('an import stores the image and switches its flag on even when unticked', () => {
    for (const slot of IMAGE_SLOTS) {
      const unticked = { ...STRUCTURE, [slot.drapeau]: false };
      const next = withImage(unticked, slot, 'data:image/jpeg;base64,NEW');
      expect(next[slot.champ]).toBe('data:image/jpeg;base64,NEW');
      expect(next[slot.drapeau]).toBe(true);
      const others = IMAGE_SLOTS.filter((other) => other !== slot);
      for (const other of others) expect(next[other.champ]).toBe(unticked[other.champ]);
    }
  });

  it('pairs each import button with its flag and stored image', () => {
    expect(IMAGE_SLOTS.map((slot) => [slot.bouton, slot.caseACocher, slot.drapeau, slot.champ])).toEqual([
      ['Importer mon logo', 'Afficher mon logo sur les PDF', 'afficherLogo', 'logoDataUrl'],
      ['Importer ma signature', 'Apposer ma signature', 'apposerSignature', 'signatureDataUrl'],
      ['Importer mon cachet', 'Apposer mon cachet', 'apposerCachet', 'cachetDataUrl'],
    ]);
  });

  it('going back to handwriting clears both flags and keeps the images', () => {
    const next = handwritten({ ...STRUCTURE, afficherLogo: true });
    expect([next.apposerSignature, next.apposerCachet, next.afficherLogo]).toEqual([false, false, true]);
    expect([next.signatureDataUrl, next.cachetDataUrl]).toEqual([STRUCTURE.signatureDataUrl, STRUCTURE.cachetDataUrl]);
  });
});

describe('messages', () => {
  it('confirms each orientation with its kind and short label', () => {
    const [fiche, liste, vierge] = ORIENTATION_SETTINGS;
    expect(orientationConfirmation(fiche!, 'landscape')).toBe('Orientation des fiches individuelles enregistrée : Paysage.');
    expect(orientationConfirmation(liste!, 'portrait')).toBe('Orientation des états récapitulatifs enregistrée : Portrait.');
    expect(orientationConfirmation(vierge!, 'landscape')).toBe('Orientation des fiches vierges enregistrée : Paysage.');
  });

  it('counts the examples created and deleted', () => {
    expect(examplesCreatedMessage(15)).toBe('15 exemples créés.');
    expect(examplesCreatedMessage(0)).toBe('0 exemples créés.');
    expect(examplesDeletedMessage(15)).toBe('15 exemples supprimés (vos fiches réelles sont préservées).');
  });
});
