import { describe, expect, it } from 'vitest';
import { proposedValue, ROLE_REFUSAL, withComputedFields } from '../src/form/form_values';
import type {
  AutoRule,
  ComputedFormula,
  Fiche,
  FieldDefinition,
  FieldType,
  IndicatorFormula,
  ModuleDefinition,
} from '../src/host/types';
import { evaluateIndicator } from '../src/lib/indicators';
import { type SheetWidth, sheetWidths } from '../src/lib/sheet_layout';
import { CSV_IMPORT_REFUSED, CSV_MAX_BYTES, CSV_TOO_BIG } from '../src/screens/module/use_csv_exchange';
import { REFUSED } from '../src/screens/module/workspace_model';
import { readVectors } from './support/vectors';

// Record rules the interface runs live, on the cases the native rules are
// tested against (tests/vectors/rules.json).
interface Vectors {
  computedField: { field: string; formula: ComputedFormula; cases: { record: Fiche; expected: number }[] };
  proposedValues: {
    field: { cle: string; type: FieldType; options: string[]; auto: AutoRule };
    now: string;
    expected: string;
  }[];
  indicators: { formule: IndicatorFormula; records: Fiche[]; expected: number }[];
  sheetWidths: {
    champs: { cle: string; type: FieldType }[];
    record: Fiche;
    currency: string;
    expected: SheetWidth[];
  }[];
  roleRefusals: Record<'creation' | 'modification' | 'enregistrement' | 'suppression' | 'importCsv', string>;
}

const vectors = readVectors<Vectors>('rules.json');

function field(definition: Partial<FieldDefinition> & { cle: string; type: FieldType }): FieldDefinition {
  return { libelle: definition.cle, obligatoire: false, court: false, options: [], auto: null, alignement: 'left', ...definition };
}

// "2026-12-01T20:55:31.234" read as a local date and time, as the form's clock gives it.
function localInstant(text: string): Date {
  const parts = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})\.(\d{3})$/.exec(text);
  if (parts === null) throw new Error(`instant illisible : ${text}`);
  const [year, month, day, hour, minute, second, millisecond] = parts.slice(1).map(Number) as number[];
  return new Date(year ?? 0, (month ?? 1) - 1, day, hour, minute, second, millisecond);
}

describe('computed field', () => {
  const { field: cle, formula, cases } = vectors.computedField;
  const module = { champs: [field({ cle, type: 'calcule', calcule: formula })] } as ModuleDefinition;
  it.each(cases)('$record gives $expected', ({ record, expected }) => {
    expect(withComputedFields(module, record)[cle]).toBe(expected);
  });
});

describe('proposed values', () => {
  it.each(vectors.proposedValues)('$field.cle at $now proposes "$expected"', ({ field: definition, now, expected }) => {
    expect(proposedValue(field(definition), localInstant(now))).toBe(expected);
  });
});

describe('indicators', () => {
  it.each(vectors.indicators)('$formule gives $expected', ({ formule, records, expected }) => {
    expect(evaluateIndicator({ libelle: '', estMontant: false, formule }, records)).toBe(expected);
  });
});

describe('record sheet widths', () => {
  it.each(vectors.sheetWidths)('$expected', ({ champs, record, currency, expected }) => {
    expect(sheetWidths(champs.map(field), record, currency)).toEqual(expected);
  });
});

describe('role refusals', () => {
  it('are the texts the host answers with', () => {
    const texts = vectors.roleRefusals;
    expect(REFUSED).toEqual({
      creation: texts.creation,
      modification: texts.modification,
      suppression: texts.suppression,
    });
    expect(ROLE_REFUSAL).toBe(texts.enregistrement);
    expect(CSV_IMPORT_REFUSED).toBe(texts.importCsv);
  });
});

describe('CSV import bound', () => {
  it("is the host's, with its message", () => {
    const bound = readVectors<{ importBound: { maxBytes: number; tooLarge: string } }>('csv.json').importBound;
    expect(CSV_MAX_BYTES).toBe(bound.maxBytes);
    expect(CSV_TOO_BIG).toBe(bound.tooLarge);
  });
});
