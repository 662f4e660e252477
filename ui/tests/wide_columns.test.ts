import { describe, expect, it } from 'vitest';
import type { FieldDefinition, ModuleDefinition } from '../src/host/types';
import { fittingColumns, tableMinWidth } from '../src/screens/module/wide_columns';
import { feeAgreements, litigationFiles } from './support/form_modules';

function listed(module: ModuleDefinition, keys: string[]): FieldDefinition[] {
  return keys.map((key) => {
    const field = module.champs.find((candidate) => candidate.cle === key);
    if (field === undefined) throw new Error(`no field ${key}`);
    return field;
  });
}

// The listed columns of two modules, as the host lists them.
const files = listed(litigationFiles, [
  'code_dossier',
  'date_ouverture',
  'client_nom',
  'matiere_droit',
  'juridiction_saisie',
  'statut',
]);
const agreements = listed(feeAgreements, [
  'code_convention',
  'date_convention',
  'client_dossier',
  'montant_attendu',
  'montant_verse',
  'reste_a_payer',
]);

const keys = (frame: number, colonnes = files) => fittingColumns(colonnes, frame).map(({ field }) => field.cle);

describe('wide table columns', () => {
  // Frames of the list beside the side bar at 1280, 1152, 1024, 800 and 640 px windows.
  it.each([
    [942, ['code_dossier', 'date_ouverture', 'client_nom', 'matiere_droit', 'juridiction_saisie', 'statut']],
    [814, ['code_dossier', 'date_ouverture', 'client_nom', 'matiere_droit', 'statut']],
    [686, ['code_dossier', 'date_ouverture', 'client_nom', 'statut']],
    [574, ['code_dossier', 'date_ouverture', 'statut']],
    [414, ['code_dossier', 'statut']],
  ])('a %i px frame shows %j', (frame, expected) => {
    expect(keys(frame)).toEqual(expected);
  });

  it('keeps the listed order and, without a status, fills in order', () => {
    expect(keys(686, agreements)).toEqual(['code_convention', 'date_convention', 'client_dossier', 'montant_attendu']);
  });

  it('shows every column before the frame is measured', () => {
    expect(keys(0)).toHaveLength(6);
  });

  it('never needs more than the frame from 400 px, and keeps the name and the status', () => {
    for (let frame = 400; frame <= 1200; frame += 1) {
      for (const colonnes of [files, agreements]) {
        const shown = fittingColumns(colonnes, frame);
        expect(tableMinWidth(shown), `${frame} px`).toBeLessThanOrEqual(frame);
        expect(shown[0]?.field).toBe(colonnes[0]);
      }
      expect(keys(frame)).toContain('statut');
    }
  });

  it('gives the room left to a column that can use it', () => {
    for (const frame of [414, 574, 686, 814, 942]) {
      expect(fittingColumns(files, frame).some(({ width }) => width === undefined), `${frame} px`).toBe(true);
    }
  });
});
