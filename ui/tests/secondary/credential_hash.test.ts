import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  hashSecret,
  isSaltHex,
  newSaltHex,
  Pbkdf2Sha256,
  PBKDF2_ITERATIONS,
} from '../../src/secondary/credential_hash';
import { readVectors } from '../support/vectors';

interface HashVector {
  note: string;
  secret: string;
  sel_hex: string;
  iterations: number;
  hash_hex: string;
}

const VECTORS = readVectors<{ hashSecret: HashVector[]; refusedSalts: string[] }>('credential_hash.json');

const bytesOfHex = (hex: string) => Uint8Array.from(hex.match(/../g) ?? [], (pair) => parseInt(pair, 16));
const hexOf = (bytes: Uint8Array) => Array.from(bytes, (byte) => byte.toString(16).padStart(2, '0')).join('');

// A page served over plain http: the browser offers no `subtle`.
function withoutSubtle() {
  vi.stubGlobal('crypto', { getRandomValues: (array: Uint8Array) => globalThis.crypto.getRandomValues(array) });
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('shared credential hash vectors', () => {
  it.each(VECTORS.hashSecret.map((vector) => [vector.note, vector] as const))('WebCrypto: %s', async (_, vector) => {
    expect(globalThis.crypto.subtle).toBeDefined();
    expect(await hashSecret(vector.secret, vector.sel_hex, vector.iterations)).toBe(vector.hash_hex);
  });

  // The real count takes a while in JavaScript: the page must keep running
  // meanwhile.
  it.each(VECTORS.hashSecret.map((vector) => [vector.note, vector] as const))(
    'JavaScript: %s',
    async (_, vector) => {
      withoutSubtle();
      let ticks = 0;
      const ticker = setInterval(() => (ticks += 1), 0);
      const hash = await hashSecret(vector.secret, vector.sel_hex, vector.iterations);
      clearInterval(ticker);
      expect(hash).toBe(vector.hash_hex);
      if (vector.iterations === PBKDF2_ITERATIONS) expect(ticks).toBeGreaterThan(0);
    },
    60_000,
  );

  it.each(VECTORS.refusedSalts.map((salt, index) => [index, salt] as const))('refuses refused salt #%i', async (_, salt) => {
    expect(isSaltHex(salt)).toBe(false);
    await expect(hashSecret('123456', salt, 1)).rejects.toThrow(RangeError);
  });
});

describe('hashSecret', () => {
  it('uses 600 000 iterations unless told otherwise', async () => {
    const vector = VECTORS.hashSecret.find((candidate) => candidate.iterations === PBKDF2_ITERATIONS);
    expect(vector).toBeDefined();
    expect(await hashSecret(vector!.secret, vector!.sel_hex)).toBe(vector!.hash_hex);
  });

  it('falls back to the JavaScript derivation when WebCrypto refuses', async () => {
    const vector = VECTORS.hashSecret[2]!;
    const refusing = { importKey: () => Promise.reject(new Error('PBKDF2 non pris en charge')) };
    vi.stubGlobal('crypto', { subtle: refusing, getRandomValues: globalThis.crypto.getRandomValues.bind(globalThis.crypto) });
    expect(await hashSecret(vector.secret, vector.sel_hex, vector.iterations)).toBe(vector.hash_hex);
  });

  it.each([0, -1, 1.5, Number.NaN])('refuses %d iterations', async (iterations) => {
    await expect(hashSecret('123456', '00', iterations)).rejects.toThrow(RangeError);
  });
});

describe('JavaScript PBKDF2 in steps', () => {
  it('gives the same result however the iterations are split', () => {
    const vector = VECTORS.hashSecret.find((candidate) => candidate.note === 'RFC 7914')!;
    const password = new TextEncoder().encode(vector.secret);
    for (const step of [1, 7, 4095, 4096, 10_000]) {
      const derivation = new Pbkdf2Sha256(password, bytesOfHex(vector.sel_hex), vector.iterations);
      let runs = 0;
      while (!derivation.run(step)) runs += 1;
      expect(runs).toBe(Math.ceil((vector.iterations - 1) / step) - 1);
      expect(hexOf(derivation.result())).toBe(vector.hash_hex);
    }
  });

});

describe('newSaltHex', () => {
  it('draws 16 random bytes as lower-case hex, or the count asked', () => {
    expect(newSaltHex()).toMatch(/^[0-9a-f]{32}$/);
    expect(newSaltHex(8)).toMatch(/^[0-9a-f]{16}$/);
    expect(newSaltHex()).not.toBe(newSaltHex());
  });

  it('takes its bytes from the secure generator', () => {
    const getRandomValues = vi.fn((array: Uint8Array) => array.fill(0xab));
    vi.stubGlobal('crypto', { getRandomValues });
    expect(newSaltHex(2)).toBe('abab');
    expect(getRandomValues).toHaveBeenCalledOnce();
  });
});
