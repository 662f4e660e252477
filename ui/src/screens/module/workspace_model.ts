// The workspace's texts and small state rules, kept out of the components so
// that they can be tested without a browser.
import type { Fiche, ModuleDefinition, RolePermissions } from '../../host/types';
import { ALL_STATUSES } from '../../lib/search';
import type { SortDirection } from '../../lib/sorting';
import type { ListContext } from './list_context';

export type WorkspaceView = 'liste' | 'formulaire' | 'fiche';

export const LOADING_TEXT = 'Chargement des données locales...';
export const NO_MATCH_TEXT = 'Aucun résultat ne correspond à votre recherche ou à vos filtres.';

export const REFUSED = {
  creation: "Rôle Lecteur : la création d'enregistrements n'est pas autorisée.",
  modification: "Rôle Lecteur : la modification n'est pas autorisée.",
  suppression: "Votre rôle ne permet pas la suppression d'enregistrements.",
} as const;

// A record asked for by its id (a deadline) that the list does not hold:
// deleted meanwhile, or out of sight in training mode.
export const RECORD_NOT_FOUND = "Cette fiche n'est pas dans la liste affichée (supprimée, ou masquée en mode formation).";

export function emptyModuleText(module: ModuleDefinition): string {
  return `Aucun élément enregistré dans ${module.nom}.`;
}

// "3 éléments (exemples) · Lecture seule": the line under the module's name.
export function countLine(listed: readonly Fiche[], allExamples: boolean, permissions: RolePermissions): string {
  const count = listed.length;
  let line = `${count} ${count > 1 ? 'éléments' : 'élément'}`;
  if (allExamples) line += ' (exemples)';
  if (!permissions.peutEcrire) line += ' · Lecture seule';
  return line;
}

// The title the workspace reports to the shell for its current view.
export function shellTitle(view: WorkspaceView, editing: boolean, module: ModuleDefinition): string {
  switch (view) {
    case 'liste':
      return module.nom;
    case 'fiche':
      return `Fiche — ${module.objetCentral}`;
    case 'formulaire':
      return `${editing ? 'Modifier' : 'Nouveau'} — ${module.objetCentral}`;
  }
}

// The title of the bar that replaces the list header in the form and sheet.
export function subViewTitle(view: Exclude<WorkspaceView, 'liste'>, editing: boolean, module: ModuleDefinition): string {
  if (view === 'fiche') return `Fiche · ${module.objetCentral}`;
  return `${editing ? 'Modifier' : 'Nouveau'} · ${module.objetCentral}`;
}

// What names the record in its sheet's heading ("Fiche Dossier juridique —
// DOS-LEX-2026-01"): its value of the module's first column, or the first
// eight characters of its id.
export function sheetName(module: ModuleDefinition, record: Fiche): string {
  const firstColumn = module.colonnes[0];
  const value = firstColumn === undefined ? undefined : record[firstColumn];
  const text = typeof value === 'string' || typeof value === 'number' ? String(value).trim() : '';
  return text !== '' ? text : String(record['id'] ?? '').slice(0, 8);
}

export function recordVersion(record: Fiche): string {
  return `Version ${String(record['version_enregistrement'] ?? 1)}`;
}

// The texts that name the records of a deletion request.
export function selectionNaming(count: number): string {
  return `${count} élément(s) sélectionné(s)`;
}

export function sheetNaming(module: ModuleDefinition): string {
  return `cette fiche (${module.objetCentral})`;
}

export function deletedMessage(count: number): string {
  return `${count} élément(s) supprimé(s) définitivement.`;
}

// A click on a column header: a new column sorts ascending, the sorted one flips.
export function nextSort(
  current: { colonne: string; sens: SortDirection },
  colonne: string,
): { colonne: string; sens: SortDirection } {
  if (current.colonne !== colonne) return { colonne, sens: 'asc' };
  return { colonne, sens: current.sens === 'asc' ? 'desc' : 'asc' };
}

// The header check box: it clears the selection when as many records are
// selected as are listed, else it adds every listed record.
export function toggleAllListed(selection: ReadonlySet<string>, listedIds: readonly string[]): Set<string> {
  if (selection.size === listedIds.length) return new Set();
  return new Set([...selection, ...listedIds]);
}

// The list context a module opens with when none was saved.
export function defaultListContext(module: ModuleDefinition): ListContext {
  return {
    recherche: '',
    filtreStatut: ALL_STATUSES,
    triColonne: module.triDefaut.colonne,
    triSens: module.triDefaut.sens,
    scrollY: 0,
  };
}

export function recordId(record: Fiche): string {
  return String(record['id'] ?? '');
}
