import { useCallback, useMemo, useRef, useState } from 'preact/hooks';
import type { Fiche, FieldDefinition, ModuleDefinition } from '../../host/types';
import { indicatorBase } from '../../lib/indicators';
import { isExample, statusField } from '../../lib/records';
import { ALL_STATUSES, type FilteredRows, filterRowsFrom, type ListRow } from '../../lib/search';
import { sortByField, type SortDirection } from '../../lib/sorting';
import type { ListContext } from './list_context';
import { nextSort, recordId, toggleAllListed } from './workspace_model';

export interface ListSort {
  colonne: string;
  sens: SortDirection;
}

// What the list shows of the loaded rows, and the user's hold on it.
export interface ListPipeline {
  recherche: string;
  filtreStatut: string;
  tri: ListSort;
  // Ids of the selected records; a record stays selected while a search
  // hides it.
  selection: ReadonlySet<string>;
  statut: FieldDefinition | undefined;
  listed: readonly ListRow[];
  listedRecords: readonly Fiche[];
  indicatorRecords: readonly Fiche[];
  // Every listed record is an example.
  allExamples: boolean;
  search(text: string): void;
  filter(status: string): void;
  sortBy(colonne: string): void;
  clearFilters(): void;
  toggle(id: string): void;
  toggleAll(): void;
  unselect(ids: readonly string[]): void;
}

// Search, status filter, sort, selection and the records the indicators
// count, over the loaded rows, starting from the module's saved context.
export function useListPipeline(module: ModuleDefinition, rows: readonly ListRow[], saved: ListContext): ListPipeline {
  const [recherche, setRecherche] = useState(saved.recherche);
  const [filtreStatut, setFiltreStatut] = useState(saved.filtreStatut);
  const [tri, setTri] = useState<ListSort>({ colonne: saved.triColonne, sens: saved.triSens });
  const [selection, setSelection] = useState<ReadonlySet<string>>(new Set());

  // The whole list is sorted only when it or the sort changes; a keystroke
  // filters the sorted list, which gives the same order as sorting the
  // filtered records since the sort is stable.
  const statut = statusField(module.champs);
  const sortField = module.champs.find((field) => field.cle === tri.colonne);
  const sorted = useMemo(
    () => (sortField === undefined ? rows : sortByField(rows, (row) => row.record, sortField, tri.sens)),
    [rows, sortField, tri.sens],
  );
  // The last filter's outcome: a character typed at the end of the search
  // only tests the rows it kept.
  const lastFilter = useRef<FilteredRows | null>(null);
  const listed = useMemo(() => {
    lastFilter.current = filterRowsFrom(lastFilter.current, sorted, recherche, statut?.cle ?? null, filtreStatut);
    return lastFilter.current.rows;
  }, [sorted, recherche, statut, filtreStatut]);
  const listedRecords = useMemo(() => listed.map((row) => row.record), [listed]);
  const indicatorRecords = useMemo(() => indicatorBase(listedRecords), [listedRecords]);
  const allExamples = useMemo(() => listedRecords.length > 0 && listedRecords.every(isExample), [listedRecords]);

  const sortBy = useCallback((colonne: string) => setTri((current) => nextSort(current, colonne)), []);
  const clearFilters = useCallback(() => {
    setRecherche('');
    setFiltreStatut(ALL_STATUSES);
  }, []);
  const toggle = useCallback(
    (id: string) =>
      setSelection((current) => {
        const next = new Set(current);
        if (!next.delete(id)) next.add(id);
        return next;
      }),
    [],
  );
  const toggleAll = useCallback(
    () => setSelection((current) => toggleAllListed(current, listedRecords.map(recordId))),
    [listedRecords],
  );
  const unselect = useCallback(
    (ids: readonly string[]) => setSelection((current) => new Set([...current].filter((id) => !ids.includes(id)))),
    [],
  );

  return {
    recherche,
    filtreStatut,
    tri,
    selection,
    statut,
    listed,
    listedRecords,
    indicatorRecords,
    allExamples,
    search: setRecherche,
    filter: setFiltreStatut,
    sortBy,
    clearFilters,
    toggle,
    toggleAll,
    unselect,
  };
}
