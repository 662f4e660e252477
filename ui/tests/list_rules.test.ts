import { describe, expect, it } from 'vitest';
import type { Fiche, FieldDefinition, FieldType, IndicatorDefinition } from '../src/host/types';
import { columnTotal, evaluateIndicator, indicatorBase } from '../src/lib/indicators';
import { recordLabel } from '../src/lib/records';
import {
  ALL_STATUSES,
  filterRows,
  filterRowsFrom,
  type FilteredRows,
  type ListRow,
  normaliseSearch,
  prepareRows,
} from '../src/lib/search';
import { sheetWidths } from '../src/lib/sheet_layout';
import { sortByField } from '../src/lib/sorting';
import { shortStatusLabel, statusColour } from '../src/lib/status_badges';
import { readVectors } from './support/vectors';

// The cases the native helpers are tested against too.
interface Vectors {
  statusBadges: { status: string; short: string; colour: string }[];
  recordLabels: { record: Fiche; label: string }[];
}

const vectors = readVectors<Vectors>('display.json');

describe('display vectors', () => {
  it.each(vectors.statusBadges)('status "$status" reads "$short" in $colour', ({ status, short, colour }) => {
    expect(shortStatusLabel(status)).toBe(short);
    expect(statusColour(status)).toBe(colour);
  });
  it.each(vectors.recordLabels)('record label $label', ({ record, label }) => {
    expect(recordLabel(record)).toBe(label);
  });
});

function record(id: string, fields: Fiche, system: Fiche = {}): Fiche {
  return {
    id,
    op_uuid: `op-${id}`,
    version_enregistrement: 1,
    cree_le: '2026-12-01T10:00:00.000Z',
    modifie_le: '2026-12-01T10:00:00.000Z',
    est_exemple: false,
    est_formation: false,
    ...system,
    ...fields,
  };
}

const ids = (rows: { record: Fiche }[]) => rows.map((row) => row.record['id']);

describe('loaded list', () => {
  it('puts the most recently modified record first, a missing date last', () => {
    const rows = prepareRows([
      record('a', {}, { modifie_le: '2026-12-01T10:00:00.000Z' }),
      record('b', {}, { modifie_le: undefined }),
      record('c', {}, { modifie_le: '2026-12-03T08:00:00.000Z' }),
    ]);
    expect(ids(rows)).toEqual(['c', 'a', 'b']);
  });
});

describe('search and filter', () => {
  const rows = prepareRows([
    record('penal', { code_dossier: 'DOS-2026-1234', matiere_droit: 'Droit pénal', statut: 'En instruction' }),
    record('ex', { code_dossier: 'DOS-LEX-2026-01', matiere_droit: 'Droit de la famille', statut: 'Archivé' }, {
      est_exemple: true,
      modifie_le: '2026-11-01T00:00:00.000Z',
    }),
  ]);
  const search = (text: string, filter = ALL_STATUSES) => ids(filterRows(rows, text, 'statut', filter));

  it.each([
    ['penal', ['penal']],
    ['  PÉNAL ', ['penal']],
    ['dos-2026', ['penal']],
    ['true', ['ex']],
    ['false', ['penal', 'ex']],
    ['op-ex', ['ex']],
    ['', ['penal', 'ex']],
    ['introuvable', []],
  ])('searching %j lists %j', (text, expected) => {
    expect(search(text)).toEqual(expected);
  });

  it('filters on the exact status, with or without a search', () => {
    expect(search('', 'Archivé')).toEqual(['ex']);
    expect(search('dos', 'En instruction')).toEqual(['penal']);
    expect(search('', 'archivé')).toEqual([]);
  });

  it('ignores the filter when the module has no status field', () => {
    expect(ids(filterRows(rows, '', null, 'Archivé'))).toEqual(['penal', 'ex']);
  });

  it('filters from the previous outcome exactly as from the whole list', () => {
    const other = prepareRows([record('autre', { code_dossier: 'DOS-2026-9999', statut: 'Archivé' })]);
    const steps: [readonly ListRow[], string, string][] = [
      [rows, 'd', ALL_STATUSES],
      [rows, 'do', ALL_STATUSES],
      [rows, 'dos-2026', ALL_STATUSES],
      [rows, 'dos-2026-1', ALL_STATUSES],
      [rows, 'dos-2026', ALL_STATUSES],
      [rows, 'dos', 'Archivé'],
      [rows, 'dos-', 'Archivé'],
      [rows, 'dos-', ALL_STATUSES],
      [rows, ' DOS-LEX ', ALL_STATUSES],
      [other, ' DOS-LEX ', ALL_STATUSES],
      [other, 'dos', ALL_STATUSES],
      [rows, 'dos', ALL_STATUSES],
      [rows, '', ALL_STATUSES],
    ];
    let previous: FilteredRows | null = null;
    for (const [source, text, filter] of steps) {
      previous = filterRowsFrom(previous, source, text, 'statut', filter);
      expect(ids(previous.rows), `${text} ${filter}`).toEqual(ids(filterRows(source, text, 'statut', filter)));
    }
  });

  it('finds a longer text that first occurs after the shorter one', () => {
    const source = prepareRows([
      record('loin', { client_nom: 'ab ab abx abc' }),
      record('absent', { client_nom: 'ab abx' }),
    ]);
    let previous: FilteredRows | null = null;
    for (const text of ['a', 'ab', 'abc']) {
      previous = filterRowsFrom(previous, source, text, null, ALL_STATUSES);
      expect(ids(previous.rows), text).toEqual(ids(filterRows(source, text, null, ALL_STATUSES)));
    }
    expect(ids(previous?.rows ?? [])).toEqual(['loin']);
  });

  it('normalises the typed text like the record text', () => {
    expect(normaliseSearch('  Éléments À Voir ')).toBe('elements a voir');
  });
});

describe('sort', () => {
  const sortIds = (records: Fiche[], field: { cle: string; type: FieldType }, direction: 'asc' | 'desc') =>
    sortByField(records, (item) => item, field, direction).map((item) => item['id']);

  it('sorts amounts numerically with an empty value as 0', () => {
    const records = [
      record('mille', { montant_attendu: 1000 }),
      record('vide', { montant_attendu: '' }),
      record('cent', { montant_attendu: '250 000' }),
      record('zero', { montant_attendu: 0 }),
    ];
    const field = { cle: 'montant_attendu', type: 'montant' as const };
    expect(sortIds(records, field, 'asc')).toEqual(['vide', 'zero', 'mille', 'cent']);
    expect(sortIds(records, field, 'desc')).toEqual(['cent', 'mille', 'vide', 'zero']);
  });

  it('sorts whole numbers numerically, not as text', () => {
    const records = [record('dix', { nombre_pieces: 10 }), record('neuf', { nombre_pieces: '9' })];
    expect(sortIds(records, { cle: 'nombre_pieces', type: 'entier' }, 'asc')).toEqual(['neuf', 'dix']);
  });

  it('compares business dates as year, month, day', () => {
    const records = [
      record('janvier-2027', { date_ouverture: '05/01/2027' }),
      record('novembre-2026', { date_ouverture: '28/11/2026' }),
      record('vide', {}),
    ];
    expect(sortIds(records, { cle: 'date_ouverture', type: 'date' }, 'asc')).toEqual([
      'vide',
      'novembre-2026',
      'janvier-2027',
    ]);
  });

  it('sorts text in French collation and keeps equal keys in their base order', () => {
    const records = [
      record('e', { client_nom: 'Étienne' }),
      record('z', { client_nom: 'zoé' }),
      record('a1', { client_nom: 'Aline' }),
      record('a2', { client_nom: 'Aline' }),
      record('d', { client_nom: 'Denis' }),
    ];
    const field = { cle: 'client_nom', type: 'texte' as const };
    expect(sortIds(records, field, 'asc')).toEqual(['a1', 'a2', 'd', 'e', 'z']);
    expect(sortIds(records, field, 'desc')).toEqual(['z', 'e', 'd', 'a1', 'a2']);
  });
});

describe('indicators', () => {
  const byStatus: IndicatorDefinition = {
    libelle: 'Dossiers (En instruction)',
    estMontant: false,
    formule: { type: 'statut', option: 'En instruction' },
  };
  const total: IndicatorDefinition = { libelle: 'Total dossiers', estMontant: false, formule: { type: 'total' } };
  const sum: IndicatorDefinition = {
    libelle: 'Provisions encaissées',
    estMontant: true,
    formule: { type: 'somme', champ: 'montant_verse', statutExclu: 'Annulée' },
  };

  it('counts, counts a status and sums an amount, leaving cancelled records out of sums', () => {
    const records = [
      record('a', { statut: 'En instruction', montant_verse: 100000 }),
      record('b', { statut: 'Annulée', montant_verse: 50000 }),
      record('c', { statut: 'Archivé', montant_verse: '20 000' }),
      record('d', { statut: 'En instruction', montant_verse: 'à voir' }),
    ];
    expect(evaluateIndicator(total, records)).toBe(4);
    expect(evaluateIndicator(byStatus, records)).toBe(2);
    expect(evaluateIndicator(sum, records)).toBe(120000);
  });

  it('computes on examples only while no real record is listed', () => {
    const examples = [1, 2, 3].map((n) => record(`ex${n}`, {}, { est_exemple: true }));
    expect(evaluateIndicator(total, indicatorBase(examples))).toBe(3);
    expect(evaluateIndicator(total, indicatorBase([...examples, record('vrai', {})]))).toBe(1);
  });
});

describe('phone totals', () => {
  it('sums numbers and number texts, skips the rest and rounds to two decimals', () => {
    const records = [
      record('a', { montant_verse: 15000.333 }),
      record('b', { montant_verse: '25 000,333' }),
      record('c', { montant_verse: 'néant' }),
      record('d', {}),
    ];
    expect(columnTotal(records, 'montant_verse')).toBe(40000.67);
  });
});

describe('record sheet widths', () => {
  const field = (cle: string, type: FieldType = 'texte'): FieldDefinition => ({
    cle,
    libelle: cle,
    type,
    obligatoire: false,
    court: false,
    options: [],
    auto: null,
    alignement: 'left',
  });

  it('pairs short items, and a lone half or a long text takes the full width', () => {
    const champs = [field('a'), field('b'), field('c'), field('long'), field('d'), field('notes', 'textarea')];
    const values = record('r', { a: 'x', b: 'y', c: 'z', long: 'Un texte nettement plus long que vingt-six', d: 'w' });
    expect(sheetWidths(champs, values, 'FCFA')).toEqual(['half', 'half', 'full', 'full', 'full', 'full']);
  });
});
