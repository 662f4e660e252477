// The settings screen's rules, apart from the components: country change,
// images, sections and the texts built from values.
import { type Orientation, orientationShortLabel } from '../../documents/orientation';
import type { Country, Structure } from '../../host/types';

export const DEFAULT_SAVE_MESSAGE = 'Identité et préférences documentaires enregistrées.';
export const IMAGE_SAVED_MESSAGE = 'Visuel importé et activé pour vos documents A4.';
export const IMAGE_ERROR_MESSAGE = 'Impossible de charger ce fichier image.';
export const HANDWRITTEN_MESSAGE =
  'Retour au manuscrit activé : vos documents laissent un espace libre pour signature manuelle.';
export const ORIENTATIONS_RESET_MESSAGE =
  'Orientations recommandées rétablies (Portrait pour fiches, Paysage pour états et fiches vierges).';

// Choosing a country brings its currency and rewrites the A4 header with it.
export function withCountry(structure: Structure, country: Country): Structure {
  return {
    ...structure,
    paysCode: country.code,
    devise: country.deviseAffichee,
    mentionsDroite: country.mentionsDroite,
  };
}

export type SettingsSection = 'identite' | 'visuels' | 'orientation' | 'affichage' | 'echeances' | 'sauvegarde';

export const SECTION_TABS: readonly { section: SettingsSection; libelle: string }[] = [
  { section: 'identite', libelle: 'Identité' },
  { section: 'visuels', libelle: 'Visuels A4' },
  { section: 'orientation', libelle: 'Orientation' },
  { section: 'affichage', libelle: 'Affichage' },
  { section: 'echeances', libelle: 'Échéances & rappels' },
  { section: 'sauvegarde', libelle: 'Sauvegarde automatique' },
];

// null shows every section. Choosing the tab already chosen shows them all again.
export function chooseSection(current: SettingsSection | null, chosen: SettingsSection): SettingsSection | null {
  return current === chosen ? null : chosen;
}

export function sectionShown(current: SettingsSection | null, section: SettingsSection): boolean {
  return current === null || current === section;
}

type ImageField = 'logoDataUrl' | 'signatureDataUrl' | 'cachetDataUrl';
type ImageFlag = 'afficherLogo' | 'apposerSignature' | 'apposerCachet';

export interface ImageSlot {
  cle: 'logo' | 'signature' | 'cachet';
  bouton: string;
  caseACocher: string;
  apercu: string;
  champ: ImageField;
  drapeau: ImageFlag;
}

export const IMAGE_SLOTS: readonly ImageSlot[] = [
  {
    cle: 'logo',
    bouton: 'Importer mon logo',
    caseACocher: 'Afficher mon logo sur les PDF',
    apercu: 'Aperçu du logo',
    champ: 'logoDataUrl',
    drapeau: 'afficherLogo',
  },
  {
    cle: 'signature',
    bouton: 'Importer ma signature',
    caseACocher: 'Apposer ma signature',
    apercu: 'Aperçu de la signature',
    champ: 'signatureDataUrl',
    drapeau: 'apposerSignature',
  },
  {
    cle: 'cachet',
    bouton: 'Importer mon cachet',
    caseACocher: 'Apposer mon cachet',
    apercu: 'Aperçu du cachet',
    champ: 'cachetDataUrl',
    drapeau: 'apposerCachet',
  },
];

export const ACCEPTED_IMAGE_TYPES: readonly string[] = ['image/png', 'image/jpeg', 'image/webp'];

// A file read as a data URL is kept only when it says it is one of the
// accepted image types: the file chooser's filter can be bypassed.
export function isAcceptedImageDataUrl(dataUrl: string): boolean {
  const match = /^data:([^;,]+);base64,./.exec(dataUrl);
  return match !== null && ACCEPTED_IMAGE_TYPES.includes((match[1] ?? '').toLowerCase());
}

// An imported image is switched on even when its box was unticked.
export function withImage(structure: Structure, slot: ImageSlot, dataUrl: string): Structure {
  return { ...structure, [slot.champ]: dataUrl, [slot.drapeau]: true };
}

// The images stay stored; documents leave room for a handwritten signature.
export function handwritten(structure: Structure): Structure {
  return { ...structure, apposerSignature: false, apposerCachet: false };
}

export interface OrientationSetting {
  kind: 'fiche' | 'liste' | 'vierge';
  titre: string;
  confirmation: string;
}

export const ORIENTATION_SETTINGS: readonly OrientationSetting[] = [
  { kind: 'fiche', titre: 'Fiches individuelles', confirmation: 'Orientation des fiches individuelles enregistrée : ' },
  {
    kind: 'liste',
    titre: 'États récapitulatifs & tableaux',
    confirmation: 'Orientation des états récapitulatifs enregistrée : ',
  },
  { kind: 'vierge', titre: 'Fiches vierges terrain (PDF)', confirmation: 'Orientation des fiches vierges enregistrée : ' },
];

export function orientationConfirmation(setting: OrientationSetting, orientation: Orientation): string {
  return `${setting.confirmation}${orientationShortLabel(orientation)}.`;
}

export function examplesCreatedMessage(crees: number): string {
  return `${crees} exemples créés.`;
}

export function examplesDeletedMessage(supprimes: number): string {
  return `${supprimes} exemples supprimés (vos fiches réelles sont préservées).`;
}

// The slider unit follows the size class: density-independent pixels on phones.
export function displayUnit(phone: boolean): 'dp' | 'px' {
  return phone ? 'dp' : 'px';
}
