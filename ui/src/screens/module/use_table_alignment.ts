import { useCallback, useState } from 'preact/hooks';
import { type KeyValueStore, preferencesStore } from '../../lib/preferences';
import {
  loadAlignment,
  resetAlignment,
  saveAlignment,
  type TableAlignmentSettings,
} from '../../lib/table_alignment';
import { type AlignmentChange, type AlignmentScope, type AlignmentTarget, applyChange, scopeOf } from './alignment_editing';

// The alignment mode of a module's list table and the module's settings.
export interface TableAlignment {
  settings: TableAlignmentSettings;
  mode: boolean;
  target: AlignmentTarget | null;
  scope: AlignmentScope;
  // Turning the mode on without a target selects `first`, when there is one.
  toggle(first: AlignmentTarget | null): void;
  // A click (mode on) or a double-click (which turns the mode on).
  select(target: AlignmentTarget, turnOn: boolean): void;
  setScope(scope: AlignmentScope): void;
  // On the target the toolbar shows, null when it shows none.
  apply(target: AlignmentTarget | null, change: AlignmentChange): void;
  reset(): void;
}

// The settings are read when the workspace mounts, that is each time the
// module is opened, and every change is saved at once.
export function useTableAlignment(moduleId: string, store: KeyValueStore | null = preferencesStore()): TableAlignment {
  const [settings, setSettings] = useState(() => loadAlignment(store, moduleId));
  const [mode, setMode] = useState(false);
  const [target, setTarget] = useState<AlignmentTarget | null>(null);
  const [scope, setScope] = useState<AlignmentScope>('cellule');

  const choose = useCallback((next: AlignmentTarget) => {
    setTarget(next);
    setScope(scopeOf(next));
  }, []);

  const toggle = (first: AlignmentTarget | null) => {
    if (!mode && target === null && first !== null) choose(first);
    setMode(!mode);
  };

  const select = (next: AlignmentTarget, turnOn: boolean) => {
    if (!mode && !turnOn) return;
    choose(next);
    setMode(true);
  };

  const apply = (shown: AlignmentTarget | null, change: AlignmentChange) => {
    setSettings(saveAlignment(store, moduleId, applyChange(settings, shown, scope, change)));
  };

  const reset = () => setSettings(resetAlignment(store, moduleId));

  return { settings, mode, target, scope, toggle, select, setScope, apply, reset };
}
