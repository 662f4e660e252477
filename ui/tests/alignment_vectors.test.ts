import { describe, expect, it } from 'vitest';
import type { ColumnAlignment } from '../src/host/types';
import {
  type AlignmentOverride,
  type CellAlignment,
  type Density,
  defaultHorizontal,
  MAX_CELL_ENTRIES,
  MAX_COLUMN_ENTRIES,
  MAX_KEY_CHARACTERS,
  overrideCount,
  resolveAlignment,
  sanitiseAlignment,
  setCellOverride,
  setColumnOverride,
  setDensity,
  type TableAlignmentSettings,
  VIEWER_PADDING,
} from '../src/lib/table_alignment';
import { readVectors } from './support/vectors';

// Alignment rules the interface runs live while the list table is edited, on
// the cases the host's document composition is tested against
// (tests/vectors/alignment.json).
interface ColumnCase {
  key: string;
  type: string;
  expected: ColumnAlignment;
}

interface Vectors {
  bounds: { columnEntries: number; cellEntries: number; keyCharacters: number };
  defaultHorizontal: ColumnCase[];
  moduleColumns: { module: string; columns: ColumnCase[] }[];
  resolve: { name: string; settings: unknown; rowId: string; key: string; type: string; expected: CellAlignment }[];
  sanitise: { name: string; input: unknown; expected: TableAlignmentSettings }[];
  overrideCount: { name: string; settings: unknown; expected: number }[];
  edits: {
    name: string;
    settings: unknown;
    edit: 'cell' | 'column' | 'density';
    rowId?: string;
    key?: string;
    override?: AlignmentOverride;
    density?: Density;
    expected: TableAlignmentSettings;
  }[];
  densities: { density: Density; viewerPadding: string }[];
}

const vectors = readVectors<Vectors>('alignment.json');

describe('table alignment', () => {
  it('bounds hostile settings as the host does', () => {
    expect([MAX_COLUMN_ENTRIES, MAX_CELL_ENTRIES, MAX_KEY_CHARACTERS]).toEqual([
      vectors.bounds.columnEntries,
      vectors.bounds.cellEntries,
      vectors.bounds.keyCharacters,
    ]);
  });

  it.each(vectors.defaultHorizontal)('aligns $key ($type) by default', ({ key, type, expected }) => {
    expect(defaultHorizontal(key, type)).toBe(expected);
  });

  it.each(vectors.moduleColumns)('aligns the list columns of $module by default', ({ columns }) => {
    expect(columns.map(({ key, type }) => defaultHorizontal(key, type))).toEqual(columns.map((c) => c.expected));
  });

  it.each(vectors.resolve)('resolves: $name', ({ settings, rowId, key, type, expected }) => {
    expect(resolveAlignment(sanitiseAlignment(settings), rowId, key, type)).toEqual(expected);
  });

  it.each(vectors.sanitise)('sanitises: $name', ({ input, expected }) => {
    const settings = sanitiseAlignment(input);
    expect(settings).toEqual(expected);
    expect(sanitiseAlignment(JSON.parse(JSON.stringify(settings)))).toEqual(settings);
  });

  it.each(vectors.overrideCount)('counts overrides: $name', ({ settings, expected }) => {
    expect(overrideCount(sanitiseAlignment(settings))).toBe(expected);
  });

  it.each(vectors.edits)('edits: $name', ({ settings, edit, rowId, key, override, density, expected }) => {
    const before = sanitiseAlignment(settings);
    const after =
      edit === 'cell'
        ? setCellOverride(before, rowId ?? '', key ?? '', override ?? {})
        : edit === 'column'
          ? setColumnOverride(before, key ?? '', override ?? {})
          : setDensity(before, density ?? 'normal');
    expect(after).toEqual(expected);
    expect(before).toEqual(sanitiseAlignment(settings));
  });

  it.each(vectors.densities)('pads $density cells with $viewerPadding', ({ density, viewerPadding }) => {
    expect(VIEWER_PADDING[density]).toBe(viewerPadding);
  });
});

// Hostile maps: entries past the bounds and overlong keys are dropped, the
// kept entries being the first in key order; edits respect the same bounds.
function manyEntries(count: number): Record<string, AlignmentOverride> {
  const keys = Array.from({ length: count }, (_, k) => `${100000 + k}::a`).reverse();
  return Object.fromEntries(keys.map((key) => [key, { h: 'left' }]));
}

describe('table alignment bounds', () => {
  it('keeps the first entries in key order', () => {
    const settings = sanitiseAlignment({
      colonnes: manyEntries(MAX_COLUMN_ENTRIES + 5),
      cellules: manyEntries(MAX_CELL_ENTRIES + 5),
    });
    expect(Object.keys(settings.colonnes)).toHaveLength(MAX_COLUMN_ENTRIES);
    expect(Object.keys(settings.cellules)).toHaveLength(MAX_CELL_ENTRIES);
    expect(settings.cellules['100000::a']).toEqual({ h: 'left' });
    expect(settings.cellules[`${100000 + MAX_CELL_ENTRIES}::a`]).toBeUndefined();

    expect(setCellOverride(settings, 'nouveau', 'a', { h: 'right' })).toEqual(settings);
    expect(setCellOverride(settings, '100000', 'a', { h: 'right' }).cellules['100000::a']).toEqual({ h: 'right' });
  });

  it('drops keys longer than the bound, counted in characters', () => {
    const longest = 'é'.repeat(MAX_KEY_CHARACTERS);
    const settings = sanitiseAlignment({ colonnes: { [longest]: { h: 'left' }, [`${longest}e`]: { h: 'left' } } });
    expect(Object.keys(settings.colonnes)).toEqual([longest]);
    expect(setColumnOverride(sanitiseAlignment({}), `${longest}e`, { h: 'left' }).colonnes).toEqual({});
  });
});
