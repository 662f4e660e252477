import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { isHostContext, isRecordCounts, isSessionInfo } from '../src/host/answers';
import { callHost } from '../src/host/client';
import { DEPOSIT_MAX_BYTES, deposerFichier } from '../src/host/commands';
import { captureLaunchToken } from '../src/host/window_session';
import { memoryStore } from './support/memory_store';

let session: ReturnType<typeof memoryStore>;
const replaceState = vi.fn();

beforeEach(() => {
  session = memoryStore();
  vi.stubGlobal('window', {
    sessionStorage: { ...session, removeItem: (key: string) => delete session.entries[key] },
    location: { hash: '#jeton=abc123', pathname: '/', search: '' },
    history: { state: null, replaceState },
  });
});

afterEach(() => {
  vi.unstubAllGlobals();
  replaceState.mockReset();
});

function answering(status: number, body: unknown) {
  const fetch = vi.fn(async () => new Response(JSON.stringify(body), { status }));
  vi.stubGlobal('fetch', fetch);
  return fetch;
}

describe('launch token', () => {
  it('is kept for the window and removed from the address bar', () => {
    captureLaunchToken();
    expect(session.entries['talmor-jeton-hote']).toBe('abc123');
    expect(replaceState).toHaveBeenCalledWith(null, '', '/');
  });

  it('leaves the address alone when the fragment holds none', () => {
    window.location.hash = '';
    captureLaunchToken();
    expect(session.entries).toEqual({});
    expect(replaceState).not.toHaveBeenCalled();
  });
});

describe('host calls', () => {
  it('send the token and the session and return the result', async () => {
    session.entries['talmor-jeton-hote'] = 'abc123';
    session.entries['talmor-session-hote'] = 's-1';
    const fetch = answering(200, { ok: true, resultat: { module1: 3 } });
    expect(await callHost('compter_enregistrements', isRecordCounts)).toEqual({ ok: true, resultat: { module1: 3 } });
    expect(fetch).toHaveBeenCalledWith('/api/hote/compter_enregistrements', expect.objectContaining({
      method: 'POST',
      body: '{}',
      headers: expect.objectContaining({ 'X-Lexora-Jeton': 'abc123', 'X-Lexora-Session': 's-1' }),
    }));
  });

  it("return the host's French message and status as a value", async () => {
    answering(401, { ok: false, erreur: 'Code PIN incorrect. Veuillez réessayer.' });
    expect(await callHost('deverrouiller', isSessionInfo, { identifiant: 'avocat', pin: '000000' })).toEqual({
      ok: false,
      erreur: 'Code PIN incorrect. Veuillez réessayer.',
      statut: 401,
    });
  });

  it('turn an unreadable answer or a network failure into an error value', async () => {
    vi.stubGlobal('fetch', vi.fn(async () => new Response('<html>', { status: 502 })));
    expect(await callHost('lire_contexte', isHostContext)).toMatchObject({ ok: false, statut: 502 });
    vi.stubGlobal('fetch', vi.fn(async () => Promise.reject(new TypeError('Failed to fetch'))));
    expect(await callHost('lire_contexte', isHostContext)).toMatchObject({ ok: false, statut: 0 });
  });
});

describe('file deposits', () => {
  it('send the bytes raw with the token and the session and answer the deposit id', async () => {
    session.entries['talmor-jeton-hote'] = 'abc123';
    session.entries['talmor-session-hote'] = 's-1';
    const depot = '0123456789abcdef0123456789abcdef';
    const fetch = answering(200, { ok: true, resultat: { depot, octets: 3 } });
    const file = new Blob(['{}\n']);
    expect(await deposerFichier(file)).toEqual({ ok: true, resultat: depot });
    expect(fetch).toHaveBeenCalledWith('/api/hote/deposer_fichier', expect.objectContaining({
      method: 'POST',
      body: file,
      headers: {
        'Content-Type': 'application/octet-stream',
        'X-Lexora-Jeton': 'abc123',
        'X-Lexora-Session': 's-1',
      },
    }));
  });

  it('refuse a file over 1 GiB before sending anything', async () => {
    const fetch = answering(200, { ok: true, resultat: { depot: '0'.repeat(32), octets: 0 } });
    const huge = new Blob(['x']);
    Object.defineProperty(huge, 'size', { value: DEPOSIT_MAX_BYTES + 1 });
    expect(await deposerFichier(huge)).toEqual({ ok: false, erreur: 'Fichier trop volumineux : 1024 Mio au plus.', statut: 0 });
    expect(fetch).not.toHaveBeenCalled();
  });

  it.each([
    ['no id', { octets: 3 }],
    ['an id that is not 32 hex digits', { depot: '../../etc/passwd', octets: 3 }],
  ])('refuse an answer with %s', async (_, resultat) => {
    answering(200, { ok: true, resultat });
    expect(await deposerFichier(new Blob(['{}']))).toMatchObject({ ok: false, statut: 200 });
  });
});
