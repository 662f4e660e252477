// What the help pages say about a module, read from its definition.
import type { ModuleDefinition } from '../../host/types';

export const GUIDE_FALLBACKS = {
  enregistre: 'Guide PDF enregistré.',
  ouvert: 'Guide PDF enregistré.',
  echec: "Échec de l'export PDF.",
} as const;

// The labels step 2 asks for: the required fields, or the first four fields
// when none is required.
export function requiredFieldLabels(module: ModuleDefinition): string {
  const required = module.champs.filter((field) => field.obligatoire);
  const shown = required.length > 0 ? required : module.champs.slice(0, 4);
  return shown.map((field) => field.libelle).join(', ');
}

// The module's first document, or "Document A4" when it has none.
export function moduleDocumentName(module: ModuleDefinition): string {
  return module.documents[0]?.nom ?? 'Document A4';
}

export function topicLabel(module: ModuleDefinition): string {
  return module.nomCourt.trim() === '' ? module.nom : module.nomCourt;
}
