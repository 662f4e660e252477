// @vitest-environment happy-dom
import { h, render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { Fiche } from '../src/host/types';
import { prepareRows } from '../src/lib/search';
import { type ListContext, readListContext } from '../src/screens/module/list_context';
import { useListMemory } from '../src/screens/module/use_list_memory';
import { type ListPipeline, useListPipeline } from '../src/screens/module/use_list_pipeline';
import { defaultListContext, type WorkspaceView } from '../src/screens/module/workspace_model';
import { litigationFiles } from './support/form_modules';

let root: HTMLElement;

beforeEach(() => {
  document.body.innerHTML = '<div id="racine"></div>';
  root = document.getElementById('racine') as HTMLElement;
});

afterEach(() => {
  act(() => render(null, root));
});

function record(id: string, client: string, statut: string, modifie: string, exemple = false): Fiche {
  return { id, code_dossier: id, client_nom: client, statut, modifie_le: modifie, est_exemple: exemple };
}

const ROWS = prepareRows([
  record('DOS-1', 'Okemba', 'En instruction', '2026-11-01T10:00:00Z', true),
  record('DOS-2', 'Mabiala', 'Archivé', '2026-11-03T10:00:00Z'),
  record('DOS-3', 'Okemba Jean', 'Archivé', '2026-11-02T10:00:00Z'),
]);

const ids = (list: ListPipeline) => list.listedRecords.map((r) => r['id']);

// Renders the pipeline in a component and hands back its latest state.
function pipeline(saved: ListContext = defaultListContext(litigationFiles)) {
  const latest: { current: ListPipeline | null } = { current: null };
  function Probe() {
    latest.current = useListPipeline(litigationFiles, ROWS, saved);
    return null;
  }
  act(() => render(h(Probe, {}), root));
  return {
    get list(): ListPipeline {
      if (latest.current === null) throw new Error('not rendered');
      return latest.current;
    },
    run(step: (list: ListPipeline) => void) {
      act(() => step(this.list));
    },
  };
}

describe('list pipeline', () => {
  it('searches, filters, sorts and clears over the loaded rows', () => {
    const probe = pipeline({ ...defaultListContext(litigationFiles), triColonne: 'code_dossier', triSens: 'asc' });
    expect(ids(probe.list)).toEqual(['DOS-1', 'DOS-2', 'DOS-3']);
    probe.run((list) => list.search('okemba'));
    expect(ids(probe.list)).toEqual(['DOS-1', 'DOS-3']);
    probe.run((list) => list.filter('Archivé'));
    expect(ids(probe.list)).toEqual(['DOS-3']);
    probe.run((list) => list.sortBy('code_dossier'));
    expect(probe.list.tri).toEqual({ colonne: 'code_dossier', sens: 'desc' });
    probe.run((list) => list.clearFilters());
    expect(ids(probe.list)).toEqual(['DOS-3', 'DOS-2', 'DOS-1']);
    expect(probe.list.recherche).toBe('');
  });

  it('starts from the saved context', () => {
    const probe = pipeline({ ...defaultListContext(litigationFiles), recherche: 'mabiala' });
    expect(ids(probe.list)).toEqual(['DOS-2']);
    expect(probe.list.allExamples).toBe(false);
  });

  it('keeps a selection that the search hides, and drops deleted ids', () => {
    const probe = pipeline();
    probe.run((list) => list.toggle('DOS-1'));
    probe.run((list) => list.toggle('DOS-2'));
    probe.run((list) => list.search('mabiala'));
    expect(ids(probe.list)).toEqual(['DOS-2']);
    expect([...probe.list.selection].sort()).toEqual(['DOS-1', 'DOS-2']);
    probe.run((list) => list.unselect(['DOS-2']));
    expect([...probe.list.selection]).toEqual(['DOS-1']);
    probe.run((list) => list.toggle('DOS-1'));
    expect(probe.list.selection.size).toBe(0);
  });

  it('selects every listed record, then clears when all are selected', () => {
    const probe = pipeline();
    probe.run((list) => list.search('okemba'));
    probe.run((list) => list.toggleAll());
    expect([...probe.list.selection].sort()).toEqual(['DOS-1', 'DOS-3']);
    probe.run((list) => list.toggleAll());
    expect(probe.list.selection.size).toBe(0);
  });

  it('counts examples only when every listed record is one', () => {
    const probe = pipeline();
    expect(probe.list.allExamples).toBe(false);
    probe.run((list) => list.filter('En instruction'));
    expect(probe.list.allExamples).toBe(true);
  });
});

describe('list memory', () => {
  const moduleId = 'memoire-test';
  const state = { recherche: 'okemba', filtreStatut: 'Archivé', tri: { colonne: 'code_dossier', sens: 'asc' as const } };

  function mount(view: WorkspaceView, saved: ListContext, loading = false) {
    const leave: { current: (() => void) | null } = { current: null };
    function Probe() {
      leave.current = useListMemory(moduleId, saved, view, loading, state).leaveList;
      return null;
    }
    act(() => render(h(Probe, {}), root));
    return () => leave.current?.();
  }

  it('keeps the context and the scroll position for the way back and the next opening', () => {
    const saved = defaultListContext(litigationFiles);
    const leaveList = mount('liste', saved);
    act(() => {
      window.scrollTo(0, 420);
    });
    leaveList();
    expect(readListContext(moduleId)).toEqual({
      recherche: 'okemba',
      filtreStatut: 'Archivé',
      triColonne: 'code_dossier',
      triSens: 'asc',
      scrollY: 420,
    });
    act(() => render(null, root));
    expect(readListContext(moduleId)?.scrollY).toBe(420);
  });

  it('restores a saved position once the list is drawn, not while it loads', () => {
    window.scrollTo(0, 0);
    const saved = { ...defaultListContext(litigationFiles), scrollY: 300 };
    mount('liste', saved, true);
    expect(window.scrollY).toBe(0);
    mount('liste', saved, false);
    expect(window.scrollY).toBe(300);
  });
});
