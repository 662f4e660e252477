import type { SortDirection } from '../../lib/sorting';

// What a module's list looked like when the user last left it: restored when
// the module opens again, for as long as the window lives (never stored).
export interface ListContext {
  recherche: string;
  filtreStatut: string;
  triColonne: string;
  triSens: SortDirection;
  scrollY: number;
}

const savedContexts = new Map<string, ListContext>();

export function readListContext(moduleId: string): ListContext | undefined {
  return savedContexts.get(moduleId);
}

export function writeListContext(moduleId: string, context: ListContext): void {
  savedContexts.set(moduleId, context);
}
