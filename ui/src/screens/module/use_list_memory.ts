import { useEffect, useLayoutEffect, useRef } from 'preact/hooks';
import { type ListContext, writeListContext } from './list_context';
import type { ListSort } from './use_list_pipeline';
import type { WorkspaceView } from './workspace_model';

interface ListState {
  recherche: string;
  filtreStatut: string;
  tri: ListSort;
}

// What the module remembers of its list for the way back from a sub-view and
// for its next opening: the search, filter and sort, and the scroll position.
// The position is followed while the list is on screen; `leaveList` keeps it
// when a sub-view opens, and it is restored once the list is drawn again.
export function useListMemory(
  moduleId: string,
  saved: ListContext,
  view: WorkspaceView,
  loading: boolean,
  list: ListState,
): { leaveList(): void } {
  const viewRef = useRef(view);
  viewRef.current = view;
  const loadingRef = useRef(loading);
  loadingRef.current = loading;
  const scrollY = useRef(saved.scrollY);
  // The position to restore once the list is drawn again, or null.
  const pendingScroll = useRef<number | null>(saved.scrollY > 0 ? saved.scrollY : null);
  const { recherche, filtreStatut, tri } = list;
  const contextNow = (): ListContext => ({
    recherche,
    filtreStatut,
    triColonne: tri.colonne,
    triSens: tri.sens,
    scrollY: scrollY.current,
  });
  const latestContext = useRef(contextNow);
  latestContext.current = contextNow;

  useEffect(() => {
    const follow = () => {
      if (viewRef.current === 'liste' && !loadingRef.current && pendingScroll.current === null) {
        scrollY.current = window.scrollY;
      }
    };
    window.addEventListener('scroll', follow, { passive: true });
    return () => {
      window.removeEventListener('scroll', follow);
      writeListContext(moduleId, latestContext.current());
    };
  }, [moduleId]);

  useEffect(() => {
    writeListContext(moduleId, latestContext.current());
  }, [recherche, filtreStatut, tri]);

  useLayoutEffect(() => {
    if (view !== 'liste' || loading || pendingScroll.current === null) return;
    window.scrollTo(0, pendingScroll.current);
    scrollY.current = pendingScroll.current;
    pendingScroll.current = null;
  }, [view, loading]);

  return {
    leaveList: () => {
      if (viewRef.current !== 'liste') return;
      scrollY.current = window.scrollY;
      writeListContext(moduleId, latestContext.current());
      pendingScroll.current = scrollY.current;
    },
  };
}
