import type { KeyValueStore } from '../../src/lib/preferences';

// A preferences store in memory whose entries the test can inspect.
export function memoryStore(entries: Record<string, string> = {}): KeyValueStore & { entries: Record<string, string> } {
  return {
    entries,
    getItem: (key) => entries[key] ?? null,
    setItem: (key, value) => {
      entries[key] = value;
    },
  };
}
