// The interface's key-value storage: the preferences store (localStorage),
// which outlives the window, and the window store (sessionStorage), which
// lives as long as it. Every read, write and removal goes through here: a
// store the browser refuses, a full one or a hand-edited value never throws.
import { isObject } from './objects';

export interface KeyValueStore {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

export function preferencesStore(): KeyValueStore | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

export function windowStore(): KeyValueStore | null {
  try {
    return window.sessionStorage;
  } catch {
    return null;
  }
}

export function readPreference(store: KeyValueStore | null, key: string): string | null {
  try {
    return store?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function writePreference(store: KeyValueStore | null, key: string, value: string): void {
  try {
    store?.setItem(key, value);
  } catch {
    // A full or refused store keeps the previous value; the screen still follows.
  }
}

export function removePreference(store: KeyValueStore | null, key: string): void {
  try {
    store?.removeItem(key);
  } catch {
    // A refused store keeps the value; readers fall back as for any stale one.
  }
}

// A stored JSON text read back as an object; anything else (absent, not
// JSON, not an object) gives null.
export function parseJsonObject(text: string | null): Record<string, unknown> | null {
  if (text === null) return null;
  try {
    const value: unknown = JSON.parse(text);
    return isObject(value) ? value : null;
  } catch {
    return null;
  }
}

export function readJsonObject(store: KeyValueStore | null, key: string): Record<string, unknown> | null {
  return parseJsonObject(readPreference(store, key));
}

// A value that cannot be written as JSON is not stored, like a refused write.
export function writeJson(store: KeyValueStore | null, key: string, value: unknown): void {
  let text: string | undefined;
  try {
    text = JSON.stringify(value);
  } catch {
    return;
  }
  if (text !== undefined) writePreference(store, key, text);
}
