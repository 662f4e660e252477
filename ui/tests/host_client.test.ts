import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { callHost } from '../src/host/client';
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
    expect(await callHost('compter_enregistrements')).toEqual({ ok: true, resultat: { module1: 3 } });
    expect(fetch).toHaveBeenCalledWith('/api/hote/compter_enregistrements', expect.objectContaining({
      method: 'POST',
      body: '{}',
      headers: expect.objectContaining({ 'X-Lexora-Jeton': 'abc123', 'X-Lexora-Session': 's-1' }),
    }));
  });

  it("return the host's French message and status as a value", async () => {
    answering(401, { ok: false, erreur: 'Code PIN incorrect. Veuillez réessayer.' });
    expect(await callHost('deverrouiller', { identifiant: 'avocat', pin: '000000' })).toEqual({
      ok: false,
      erreur: 'Code PIN incorrect. Veuillez réessayer.',
      statut: 401,
    });
  });

  it('turn an unreadable answer or a network failure into an error value', async () => {
    vi.stubGlobal('fetch', vi.fn(async () => new Response('<html>', { status: 502 })));
    expect(await callHost('lire_contexte')).toMatchObject({ ok: false, statut: 502 });
    vi.stubGlobal('fetch', vi.fn(async () => Promise.reject(new TypeError('Failed to fetch'))));
    expect(await callHost('lire_contexte')).toMatchObject({ ok: false, statut: 0 });
  });
});
