// How each field of the record form is drawn: which control, which keyboard,
// and where it sits among the rows the host laid out.
import type { FieldDefinition, FormFieldModel } from '../host/types';

export type ControlKind = 'date' | 'liste' | 'texte-long' | 'calcule' | 'nombre' | 'telephone' | 'texte';

const TELEPHONE_WORDS = ['telephone', 'tel', 'whatsapp'];

export function controlKind(field: FieldDefinition): ControlKind {
  switch (field.type) {
    case 'date':
      return 'date';
    case 'select':
    case 'statut':
      return 'liste';
    case 'textarea':
      return 'texte-long';
    case 'calcule':
      return 'calcule';
    case 'montant':
    case 'entier':
      return 'nombre';
    case 'texte':
      break;
  }
  const key = field.cle.toLowerCase();
  return TELEPHONE_WORDS.some((word) => key.includes(word)) ? 'telephone' : 'texte';
}

export interface FormEntry {
  field: FieldDefinition;
  model: FormFieldModel;
}

// The host's layout of each field beside its definition, in form order.
export function formEntries(fields: readonly FieldDefinition[], models: readonly FormFieldModel[]): FormEntry[] {
  const byKey = new Map(models.map((model) => [model.cle, model]));
  return fields.flatMap((field) => {
    const model = byKey.get(field.cle);
    return model === undefined ? [] : [{ field, model }];
  });
}

// The rows of the wide layout: consecutive fields sharing a row index.
export function wideRows(entries: readonly FormEntry[]): FormEntry[][] {
  const rows: FormEntry[][] = [];
  for (const entry of entries) {
    const last = rows[rows.length - 1];
    if (last?.[0]?.model.ligneIndex === entry.model.ligneIndex) last.push(entry);
    else rows.push([entry]);
  }
  return rows;
}

// A label ending in " *" is a required field's: the mark is drawn apart.
export function labelParts(label: string): { text: string; required: boolean } {
  return label.endsWith(' *') ? { text: label.slice(0, -2), required: true } : { text: label, required: false };
}

// The layout band for the width the fields have: rows from 768 px, the phone
// widths below. The width is the form's, not the window's, so one field per
// line would come after the phone's halves and thirds as a window widens:
// that band is left out, and a wider form never holds fewer fields per line.
export type FormBand = 'large' | 'etroit';

export function formBand(width: number): FormBand {
  return width >= 768 ? 'large' : 'etroit';
}
