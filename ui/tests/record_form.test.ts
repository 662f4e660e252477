import { describe, expect, it } from 'vitest';
import { controlKind, formBand, formEntries, labelParts, wideRows } from '../src/form/form_fields';
import {
  editValues,
  type FormValues,
  keptEntryKey,
  newRecordValues,
  proposedCode,
  readKeptEntry,
  recordToSave,
  removeKeptEntry,
  validateValues,
  withComputedFields,
  writeKeptEntry,
} from '../src/form/form_values';
import { typedNumber } from '../src/form/number_entry';
import type { FormFieldModel } from '../src/host/types';
import { deeds, feeAgreements, hearings, litigationFiles } from './support/form_modules';
import { memoryStore, refusingStore } from './support/memory_store';

// 20 November 2026, 09:30:01.234 local time.
const NOW = new Date(2026, 10, 20, 9, 30, 1, 234);

function keptStore(entries: Record<string, string> = {}) {
  const store = memoryStore(entries);
  return {
    ...store,
    removeItem: (key: string) => {
      delete store.entries[key];
    },
  };
}

describe('proposed values of a new record', () => {
  it('proposes a hearing code, today in both dates, the first options and empty texts', () => {
    expect(newRecordValues(hearings, null, NOW)).toEqual({
      code_audience: 'AUD-2026-1234',
      date_audience: '20/11/2026',
      dossier_ref: '',
      juridiction_chambre: '',
      nature_audience: 'Mise en état',
      date_echeance_delai: '20/11/2026',
      frais_deplacement: '',
      statut: 'Inscrite au rôle',
      observations: '',
    });
  });

  it('pads the clock digits of a code to four', () => {
    expect(proposedCode('CON', new Date(2027, 0, 2, 8, 0, 0, 45))).toBe('CON-2027-0045');
  });

  it('keeps what was typed, code included, and proposes only what is missing or empty', () => {
    const kept = {
      code_dossier: 'DOS-2026-0042',
      client_nom: 'Mme Nkoua',
      statut: '',
      partie_adverse: 'Consorts Mavoungou',
    };
    const values = newRecordValues(litigationFiles, kept, NOW);
    expect(values).toMatchObject({
      code_dossier: 'DOS-2026-0042',
      client_nom: 'Mme Nkoua',
      partie_adverse: 'Consorts Mavoungou',
      date_ouverture: '20/11/2026',
      statut: 'En instruction',
      matiere_droit: 'Droit de la famille',
      telephone_client: '',
    });
  });
});

describe('kept entry', () => {
  it('is written per module and mode and read back whole', () => {
    const store = keptStore();
    const values: FormValues = { code_dossier: 'DOS-2026-1234', client_nom: 'M. Okemba', frais: 2500 };
    writeKeptEntry(store, keptEntryKey('module1', false), values);
    writeKeptEntry(store, keptEntryKey('module1', true), { client_nom: 'Fictif' });
    expect(Object.keys(store.entries).sort()).toEqual(['talmor-draft-module1-form', 'talmor-draft-module1-op']);
    expect(readKeptEntry(store, 'talmor-draft-module1-op')).toEqual(values);
    expect(readKeptEntry(store, 'talmor-draft-module1-form')).toEqual({ client_nom: 'Fictif' });
  });

  it.each([
    ['missing', undefined],
    ['unreadable', '{"client_nom":'],
    ['not an object', '["a"]'],
    ['null', 'null'],
  ])('counts as none when %s', (_name, text) => {
    const store = keptStore(text === undefined ? {} : { 'talmor-draft-module2-op': text });
    expect(readKeptEntry(store, 'talmor-draft-module2-op')).toBeNull();
    expect(newRecordValues(hearings, readKeptEntry(store, 'talmor-draft-module2-op'), NOW)['code_audience']).toBe(
      'AUD-2026-1234',
    );
  });

  it('ignores a store that refuses or is missing', () => {
    expect(() => writeKeptEntry(refusingStore, 'k', { a: 1 })).not.toThrow();
    expect(readKeptEntry(refusingStore, 'k')).toBeNull();
    expect(() => removeKeptEntry(refusingStore, 'k')).not.toThrow();
    expect(readKeptEntry(null, 'k')).toBeNull();
  });

  it('goes once removed, leaving the other mode alone', () => {
    const store = keptStore({ 'talmor-draft-module1-op': '{"a":1}', 'talmor-draft-module1-form': '{"b":2}' });
    removeKeptEntry(store, keptEntryKey('module1', false));
    expect(store.entries).toEqual({ 'talmor-draft-module1-form': '{"b":2}' });
  });
});

describe('edit values', () => {
  it('takes each business field or empty, and the id, but no system field', () => {
    const record = {
      id: 'f1',
      code_acte: 'ACT-2026-02',
      nombre_pieces: 5,
      statut: 'Rédigé',
      est_exemple: true,
      version_enregistrement: 3,
    };
    expect(editValues(deeds, record)).toEqual({
      id: 'f1',
      code_acte: 'ACT-2026-02',
      date_acte: '',
      dossier_concerne: '',
      nature_acte: '',
      destinataire_greffe: '',
      nombre_pieces: 5,
      statut: 'Rédigé',
      observations: '',
    });
  });
});

describe('computed field', () => {
  it.each([
    ['agreed minus paid', 300000, 120000, 180000],
    ['an over-payment gives 0', 100000, 150000, 0],
    ['agreed empty', '', 50000, 0],
    ['paid empty, agreed typed with blanks', '80 000', '', 80000],
    ['values that are not numbers count 0', 'abc', 'x', 0],
  ])('%s', (_name, attendu, verse, expected) => {
    const values = withComputedFields(feeAgreements, { montant_attendu: attendu, montant_verse: verse });
    expect(values['reste_a_payer']).toBe(expected);
  });

  it('leaves modules without a computed field as they are', () => {
    const values = { code_acte: 'ACT-1', nombre_pieces: 4 };
    expect(withComputedFields(deeds, values)).toEqual(values);
  });
});

describe('checks before a save', () => {
  it('asks for each required field left empty, naming it, and not for optional ones', () => {
    const errors = validateValues(litigationFiles.champs, newRecordValues(litigationFiles, null, NOW));
    expect(errors).toEqual({
      client_nom: 'Le champ « Client / Justiciable » est obligatoire.',
      telephone_client: 'Le champ « Tél. WhatsApp » est obligatoire.',
      partie_adverse: 'Le champ « Partie adverse » est obligatoire.',
    });
  });

  const validDeed = {
    code_acte: 'ACT-2026-0001',
    date_acte: '05/06/2026',
    dossier_concerne: 'DOS-LEX-2026-01 · M. Okemba',
    nature_acte: 'Assignation',
    destinataire_greffe: 'Greffe civil TGI',
    nombre_pieces: 8,
    statut: 'Rédigé',
    observations: '',
  };

  it('accepts a complete record', () => {
    expect(validateValues(deeds.champs, validDeed)).toEqual({});
  });

  it.each([
    ['"Sélectionner..." in the status', { statut: '' }, 'statut', 'Le champ « Statut » est obligatoire.'],
    ['a text of blanks', { dossier_concerne: '   ' }, 'dossier_concerne', 'Le champ « Dossier rattaché » est obligatoire.'],
    ['a date missing from the calendar', { date_acte: '31/04/2026' }, 'date_acte', "La date 31/04/2026 n'existe pas dans le calendrier."],
    ['a date in the wrong format', { date_acte: '5/6/2026' }, 'date_acte', 'Format attendu : JJ/MM/AAAA (ex. 20/11/2026).'],
    ['a negative count', { nombre_pieces: -5 }, 'nombre_pieces', 'Le champ « Nb pièces cotées » ne peut pas être négatif.'],
    ['a required count left empty', { nombre_pieces: '' }, 'nombre_pieces', 'Le champ « Nb pièces cotées » est obligatoire.'],
  ])('refuses %s', (_name, change, key, message) => {
    expect(validateValues(deeds.champs, { ...validDeed, ...change })).toEqual({ [key]: message });
  });

  it('accepts zero and a negative-free amount typed as text', () => {
    expect(validateValues(deeds.champs, { ...validDeed, nombre_pieces: 0 })).toEqual({});
    expect(validateValues(hearings.champs, { frais_deplacement: '-1 500' })['frais_deplacement']).toBe(
      'Le champ « Frais palais » ne peut pas être négatif.',
    );
  });
});

describe('record to save', () => {
  it('carries the computed value, is never an example and keeps the edited id', () => {
    const values = { id: 'h1', montant_attendu: 300000, montant_verse: 120000, reste_a_payer: 999 };
    expect(recordToSave(feeAgreements, values, 'h1')).toEqual({
      id: 'h1',
      montant_attendu: 300000,
      montant_verse: 120000,
      reste_a_payer: 180000,
      est_exemple: false,
    });
    expect(recordToSave(feeAgreements, { montant_attendu: 1 }, null)).not.toHaveProperty('id');
  });
});

describe('number inputs', () => {
  // Each key is typed after what the input shows, as in the browser; the
  // first one replaces the whole text, as over a selection.
  function typeKeys(keys: string, before: unknown = '') {
    let stored: unknown = before;
    let shown = '';
    for (const key of keys) {
      const next = typedNumber(shown + key, stored);
      stored = next.value;
      shown = next.shown ?? String(next.value);
    }
    return { stored, shown };
  }

  it.each([
    ['25 000', 25000, '25000'],
    ['-5', -5, '-5'],
    ['12,5', 125, '125'],
    ['abc', '', 'abc'],
    // "1-" is no number: the input empties and the 2 starts afresh.
    ['1-2', 2, '2'],
  ])('typing %s stores %j', (keys, stored, shown) => {
    expect(typeKeys(keys)).toEqual({ stored, shown });
  });

  it.each([
    ['-15000', 5000, -15000, '-15000'],
    ['-', 5000, '', '-'],
    ['-7', 12, -7, '-7'],
  ])('typing %s over a selected %j stores %j, the sign kept', (keys, before, stored, shown) => {
    expect(typeKeys(keys, before)).toEqual({ stored, shown });
  });

  it('empties the value for a pasted text that is no number', () => {
    expect(typedNumber('1-2', 12)).toEqual({ value: '', shown: null });
    expect(typedNumber('25 000', '')).toEqual({ value: 25000, shown: null });
  });
});

describe('controls and rows', () => {
  it.each([
    ['telephone_client', 'texte', 'telephone'],
    ['telephone_consultant', 'texte', 'telephone'],
    ['client_nom', 'texte', 'texte'],
    ['frais_deplacement', 'montant', 'nombre'],
    ['nombre_pieces', 'entier', 'nombre'],
    ['statut', 'statut', 'liste'],
    ['reste_a_payer', 'calcule', 'calcule'],
  ] as const)('%s (%s) uses a %s control', (cle, type, kind) => {
    expect(controlKind({ cle, libelle: cle, type, obligatoire: false, court: false, options: [], auto: null, alignement: 'left' })).toBe(kind);
  });

  it('groups the fields by row in form order and splits the required mark', () => {
    const model = (cle: string, ligneIndex: number): FormFieldModel => ({
      cle,
      label: cle,
      labelComplet: cle,
      placeholder: '',
      hint: '',
      tooltip: '',
      largeurEmEstimee: 0,
      compatibleDemiColonne: false,
      compatibleTiersColonne: false,
      profil: 'modere',
      poidsBase: 20,
      ligneIndex,
      pourcentage: 25,
      largeurTelephone: 'full',
    });
    const lignes = [0, 0, 0, 0, 1, 1, 1, 2, 2, 3];
    const entries = formEntries(
      feeAgreements.champs,
      feeAgreements.champs.map((f, index) => model(f.cle, lignes[index] ?? 0)),
    );
    expect(wideRows(entries).map((row) => row.map((entry) => entry.field.cle))).toEqual([
      ['code_convention', 'date_convention', 'client_dossier', 'mode_reglement'],
      ['frais_actes', 'montant_attendu', 'montant_verse'],
      ['reste_a_payer', 'statut'],
      ['observations'],
    ]);
    expect(labelParts('Frais palais (FCFA) *')).toEqual({ text: 'Frais palais (FCFA)', required: true });
    expect(labelParts('Faits & prétentions')).toEqual({ text: 'Faits & prétentions', required: false });
  });

  // Between 640 and 767 px the phone's halves and thirds stay: one field per
  // line there would hold fewer fields than a narrower form.
  it.each([
    [1024, 'large'],
    [768, 'large'],
    [767.5, 'etroit'],
    [700, 'etroit'],
    [640, 'etroit'],
    [639, 'etroit'],
    [334, 'etroit'],
  ] as const)('lays out %i px of fields in the %s band', (width, band) => {
    expect(formBand(width)).toBe(band);
  });
});
