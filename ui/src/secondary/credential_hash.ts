// The credential hash a collaborator's device sends instead of a secret: the
// same PBKDF2-HMAC-SHA-256 as the principal's, digit for digit, so that the
// server only compares hex texts. Browsers offer WebCrypto's `subtle` only on
// secure pages; a plain-http LAN address gets the JavaScript derivation below.

export const PBKDF2_ITERATIONS = 600_000;
export const SALT_BYTES = 16;
// Stored salts longer than this are refused, as on the principal.
export const MAX_SALT_BYTES = 1024;

const DERIVED_BYTES = 32;

export function newSaltHex(bytes: number = SALT_BYTES): string {
  return toHex(crypto.getRandomValues(new Uint8Array(bytes)));
}

// Whether a salt is hex text of even length that hashSecret accepts.
export function isSaltHex(saltHex: string): boolean {
  return saltHex.length % 2 === 0 && saltHex.length <= 2 * MAX_SALT_BYTES && /^[0-9a-fA-F]*$/.test(saltHex);
}

// PBKDF2-HMAC-SHA-256 of the secret's UTF-8 bytes as typed (no trimming, no
// normalisation) with the salt given in hex; 64 lower-case hex digits.
export async function hashSecret(secret: string, saltHex: string, iterations: number = PBKDF2_ITERATIONS): Promise<string> {
  if (!isSaltHex(saltHex)) throw new RangeError('Sel de compte invalide.');
  if (!Number.isInteger(iterations) || iterations < 1) throw new RangeError("Nombre d'itérations invalide.");
  const password = new TextEncoder().encode(secret);
  const salt = fromHex(saltHex);
  const subtle = globalThis.crypto?.subtle;
  if (subtle !== undefined) {
    try {
      return toHex(await subtleDerive(subtle, password, salt, iterations));
    } catch {
      // A browser whose WebCrypto lacks PBKDF2 still has the derivation below.
    }
  }
  return toHex(await derivePbkdf2Sliced(password, salt, iterations));
}

async function subtleDerive(subtle: SubtleCrypto, password: Uint8Array<ArrayBuffer>, salt: Uint8Array<ArrayBuffer>, iterations: number) {
  const key = await subtle.importKey('raw', password, 'PBKDF2', false, ['deriveBits']);
  const bits = await subtle.deriveBits({ name: 'PBKDF2', hash: 'SHA-256', salt, iterations }, key, DERIVED_BYTES * 8);
  return new Uint8Array(bits);
}

// The page keeps painting while the derivation runs: it works in slices of
// about this many milliseconds and lets the browser in between.
const SLICE_MS = 40;
const SLICE_ITERATIONS = 2048;

export async function derivePbkdf2Sliced(password: Uint8Array, salt: Uint8Array, iterations: number): Promise<Uint8Array> {
  const derivation = new Pbkdf2Sha256(password, salt, iterations);
  let sliceStart = performance.now();
  while (!derivation.run(SLICE_ITERATIONS)) {
    if (performance.now() - sliceStart >= SLICE_MS) {
      await new Promise((resolve) => setTimeout(resolve, 0));
      sliceStart = performance.now();
    }
  }
  return derivation.result();
}

function toHex(bytes: Uint8Array): string {
  let hex = '';
  for (const byte of bytes) hex += byte.toString(16).padStart(2, '0');
  return hex;
}

function fromHex(hex: string): Uint8Array<ArrayBuffer> {
  const bytes = new Uint8Array(hex.length / 2);
  for (let i = 0; i < bytes.length; i += 1) bytes[i] = parseInt(hex.slice(2 * i, 2 * i + 2), 16);
  return bytes;
}

// SHA-256 round constants and initial state (FIPS 180-4).
const K = Int32Array.from([
  0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5, 0xd807aa98,
  0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786,
  0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8,
  0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13,
  0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819,
  0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a,
  0x5b9cca4f, 0x682e6ff3, 0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
  0xc67178f2,
]);
const IV = Int32Array.from([
  0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19,
]);

const BLOCK_BYTES = 64;

// One SHA-256 compression of the 16 words at the start of `w` into `state`;
// `w` (64 words) is expanded in place.
function compress(state: Int32Array, w: Int32Array): void {
  for (let t = 16; t < 64; t += 1) {
    const x = w[t - 15]!;
    const y = w[t - 2]!;
    const s0 = ((x >>> 7) | (x << 25)) ^ ((x >>> 18) | (x << 14)) ^ (x >>> 3);
    const s1 = ((y >>> 17) | (y << 15)) ^ ((y >>> 19) | (y << 13)) ^ (y >>> 10);
    w[t] = (w[t - 16]! + s0 + w[t - 7]! + s1) | 0;
  }
  let a = state[0]!;
  let b = state[1]!;
  let c = state[2]!;
  let d = state[3]!;
  let e = state[4]!;
  let f = state[5]!;
  let g = state[6]!;
  let h = state[7]!;
  for (let t = 0; t < 64; t += 1) {
    const S1 = ((e >>> 6) | (e << 26)) ^ ((e >>> 11) | (e << 21)) ^ ((e >>> 25) | (e << 7));
    const t1 = (h + S1 + ((e & f) ^ (~e & g)) + K[t]! + w[t]!) | 0;
    const S0 = ((a >>> 2) | (a << 30)) ^ ((a >>> 13) | (a << 19)) ^ ((a >>> 22) | (a << 10));
    const t2 = (S0 + ((a & b) ^ (a & c) ^ (b & c))) | 0;
    h = g;
    g = f;
    f = e;
    e = (d + t1) | 0;
    d = c;
    c = b;
    b = a;
    a = (t1 + t2) | 0;
  }
  state[0] = (state[0]! + a) | 0;
  state[1] = (state[1]! + b) | 0;
  state[2] = (state[2]! + c) | 0;
  state[3] = (state[3]! + d) | 0;
  state[4] = (state[4]! + e) | 0;
  state[5] = (state[5]! + f) | 0;
  state[6] = (state[6]! + g) | 0;
  state[7] = (state[7]! + h) | 0;
}

// Continues the SHA-256 whose state has already taken `before` bytes (whole
// blocks) with the message bytes, padding included; the digest is left in
// `state`.
function finishSha256(state: Int32Array, w: Int32Array, before: number, message: Uint8Array): void {
  const total = before + message.length;
  const padded = Math.ceil((message.length + 9) / BLOCK_BYTES) * BLOCK_BYTES;
  const bytes = new Uint8Array(padded);
  bytes.set(message);
  bytes[message.length] = 0x80;
  const view = new DataView(bytes.buffer);
  // The bit length, as a 64-bit big-endian number.
  view.setUint32(padded - 8, Math.floor(total / 0x20000000));
  view.setUint32(padded - 4, (total * 8) >>> 0);
  for (let offset = 0; offset < padded; offset += BLOCK_BYTES) {
    for (let i = 0; i < 16; i += 1) w[i] = view.getInt32(offset + 4 * i);
    compress(state, w);
  }
}

// PBKDF2-HMAC-SHA-256 giving one 32-byte block, run in steps. The HMAC key's
// inner and outer pads are compressed once; every iteration then costs two
// compressions of a fixed one-block message, with no allocation.
export class Pbkdf2Sha256 {
  private readonly innerPad = new Int32Array(8);
  private readonly outerPad = new Int32Array(8);
  private readonly state = new Int32Array(8);
  private readonly w = new Int32Array(64);
  // U_j of RFC 8018 and the running exclusive or of all of them.
  private readonly u = new Int32Array(8);
  private readonly sum = new Int32Array(8);
  private remaining: number;

  constructor(password: Uint8Array, salt: Uint8Array, iterations: number) {
    let key = password;
    if (key.length > BLOCK_BYTES) {
      this.state.set(IV);
      finishSha256(this.state, this.w, 0, key);
      key = this.stateBytes();
    }
    const block = new Uint8Array(BLOCK_BYTES);
    for (const [pad, fill] of [
      [this.innerPad, 0x36],
      [this.outerPad, 0x5c],
    ] as const) {
      block.fill(fill);
      for (let i = 0; i < key.length; i += 1) block[i] = key[i]! ^ fill;
      const view = new DataView(block.buffer);
      for (let i = 0; i < 16; i += 1) this.w[i] = view.getInt32(4 * i);
      pad.set(IV);
      compress(pad, this.w);
    }
    // U_1 = HMAC(password, salt || INT(1)).
    const first = new Uint8Array(salt.length + 4);
    first.set(salt);
    first[first.length - 1] = 1;
    this.state.set(this.innerPad);
    finishSha256(this.state, this.w, BLOCK_BYTES, first);
    this.u.set(this.state);
    this.outerOfU();
    this.sum.set(this.u);
    this.remaining = iterations - 1;
  }

  // Runs up to `count` more iterations; true once all are done.
  run(count: number): boolean {
    const { w, u, sum, state } = this;
    const steps = Math.min(count, this.remaining);
    for (let step = 0; step < steps; step += 1) {
      state.set(this.innerPad);
      this.loadDigestBlock(u);
      compress(state, w);
      u.set(state);
      this.outerOfU();
      for (let i = 0; i < 8; i += 1) sum[i] = sum[i]! ^ u[i]!;
    }
    this.remaining -= steps;
    return this.remaining === 0;
  }

  result(): Uint8Array {
    this.state.set(this.sum);
    return this.stateBytes();
  }

  // u := the outer hash of the inner digest held in u.
  private outerOfU(): void {
    this.state.set(this.outerPad);
    this.loadDigestBlock(this.u);
    compress(this.state, this.w);
    this.u.set(this.state);
  }

  // The block after a pad: a 32-byte digest, then the padding of a 96-byte
  // message.
  private loadDigestBlock(digest: Int32Array): void {
    const w = this.w;
    w.set(digest);
    w[8] = 0x80000000 | 0;
    w.fill(0, 9, 15);
    w[15] = (BLOCK_BYTES + DERIVED_BYTES) * 8;
  }

  private stateBytes(): Uint8Array {
    const bytes = new Uint8Array(DERIVED_BYTES);
    const view = new DataView(bytes.buffer);
    for (let i = 0; i < 8; i += 1) view.setInt32(4 * i, this.state[i]!);
    return bytes;
  }
}
