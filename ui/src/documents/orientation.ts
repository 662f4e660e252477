// The remembered page orientation of each kind of A4 document, per device, in
// the preferences store. Anything unreadable falls back to the recommended
// orientation, entry by entry; write failures are ignored.
import { type KeyValueStore, readJsonObject, removePreference, writeJson } from '../lib/preferences';

export type Orientation = 'portrait' | 'landscape';
export type OrientationKind = 'fiche' | 'liste' | 'vierge' | 'contrat';

export interface OrientationMemory {
  fiche: Orientation;
  liste: Orientation;
  vierge: Orientation;
  contrat: Orientation;
  // The last orientation chosen for any kind.
  derniere: Orientation;
}

export const ORIENTATION_KEY = 'talmor-doc-orientation-v1';

const MEMBERS: readonly (keyof OrientationMemory)[] = ['fiche', 'liste', 'vierge', 'contrat', 'derniere'];

// Lists and blank forms are wide tables; everything else reads as a page.
export function recommendedOrientation(kind: OrientationKind): Orientation {
  return kind === 'liste' || kind === 'vierge' ? 'landscape' : 'portrait';
}

export function defaultOrientations(): OrientationMemory {
  return { fiche: 'portrait', liste: 'landscape', vierge: 'landscape', contrat: 'portrait', derniere: 'portrait' };
}

function isOrientation(value: unknown): value is Orientation {
  return value === 'portrait' || value === 'landscape';
}

export function readOrientations(store: KeyValueStore | null): OrientationMemory {
  const memory = defaultOrientations();
  const stored = readJsonObject(store, ORIENTATION_KEY);
  if (stored === null) return memory;
  for (const member of MEMBERS) {
    const value = stored[member];
    if (isOrientation(value)) memory[member] = value;
  }
  return memory;
}

export function orientationFor(store: KeyValueStore | null, kind: OrientationKind): Orientation {
  return readOrientations(store)[kind];
}

export function rememberOrientation(
  store: KeyValueStore | null,
  kind: OrientationKind,
  orientation: Orientation,
): OrientationMemory {
  const memory: OrientationMemory = { ...readOrientations(store), [kind]: orientation, derniere: orientation };
  writeJson(store, ORIENTATION_KEY, memory);
  return memory;
}

// A refused store keeps its value; the screen shows the recommendations all the same.
export function resetOrientations(store: KeyValueStore | null): OrientationMemory {
  removePreference(store, ORIENTATION_KEY);
  return defaultOrientations();
}

export function orientationShortLabel(orientation: Orientation): 'Portrait' | 'Paysage' {
  return orientation === 'landscape' ? 'Paysage' : 'Portrait';
}

// The form used in messages and subtitles.
export function orientationLongLabel(orientation: Orientation): string {
  return orientation === 'landscape' ? 'Paysage (A4 horizontal)' : 'Portrait (A4 vertical)';
}

// The form used in page footers and the header's format line.
export function orientationFooterLabel(orientation: Orientation): 'A4 Portrait' | 'A4 Paysage' {
  return orientation === 'landscape' ? 'A4 Paysage' : 'A4 Portrait';
}
