import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

// A shared vectors file (tests/vectors/<file>), whose cases the native tests
// run too. The caller names the shape it expects.
export function readVectors<T>(file: string): T {
  return JSON.parse(readFileSync(fileURLToPath(new URL(`../../../tests/vectors/${file}`, import.meta.url)), 'utf8')) as T;
}
