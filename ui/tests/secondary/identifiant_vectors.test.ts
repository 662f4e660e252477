import { afterEach, describe, expect, it, vi } from 'vitest';
import { buildSignInRequest, signInStartError } from '../../src/secondary/join_model';
import { requestSalt } from '../../src/secondary/join_requests';
import { readVectors } from '../support/vectors';

// Hashing is not what is checked here: one iteration keeps the cases quick.
vi.mock('../../src/secondary/credential_hash', async (importOriginal) => {
  const original = await importOriginal<typeof import('../../src/secondary/credential_hash')>();
  return { ...original, hashSecret: (secret: string, saltHex: string) => original.hashSecret(secret, saltHex, 1) };
});

// The team server alone folds identifiants (Unicode case folding, checked by
// the native tests on tests/vectors/identifiants.json). The device must hand
// every one of those cases over unchanged but for the spaces around, or a
// name such as "ИВАН" or "Straße" would reach the server already altered.
interface FoldCase {
  note: string;
  typed: string;
  folded: string;
}
const { fold } = readVectors<{ fold: FoldCase[] }>('identifiants.json');
const named = fold.filter((c) => c.folded !== '');
const blank = fold.filter((c) => c.folded === '');

const CREDENTIALS = {
  password: 'secret-1',
  pin: '444444',
  newPassword: '',
  newPasswordConfirmation: '',
  newPin: '',
  newPinConfirmation: '',
};
const FACTS = { salt: '00112233445566778899aabbccddeeff', passwordRequired: true, firstAccess: false };

afterEach(() => vi.unstubAllGlobals());

describe('identifiants sent to the team server', () => {
  it.each(named.map((c) => [c.note, c] as const))('%s: sent as typed', async (_note, c) => {
    expect(signInStartError({ ...CREDENTIALS, identifiant: c.typed })).toBeNull();
    const request = await buildSignInRequest({ ...CREDENTIALS, identifiant: c.typed }, FACTS, '', 'Téléphone');
    expect(request.identifiant).toBe(c.typed.trim());

    const asked: string[] = [];
    vi.stubGlobal('fetch', async (url: string) => {
      asked.push(url);
      return new Response('{}', { status: 404 });
    });
    await requestSalt(request.identifiant);
    expect(asked.map((url) => new URL(url, 'http://192.168.1.20:47820').searchParams.get('identifiant'))).toStrictEqual([
      c.typed.trim(),
    ]);
  });

  it('a blank identifiant is refused before anything is sent', () => {
    for (const c of blank) {
      expect(signInStartError({ ...CREDENTIALS, identifiant: c.typed })).toBe('Saisissez votre identifiant collaborateur.');
    }
  });
});
