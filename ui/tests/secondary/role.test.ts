// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { LAUNCH_TOKEN_KEY } from '../../src/host/window_session';
import { detectRole, inviteDigits } from '../../src/secondary/role';
import type { RoleDetection } from '../../src/secondary/team_types';

const IDENTITY = { mode_principal: true, app_nom: 'LEXORA', app_version: '1.2.0', structure_nom: 'Cabinet Ngoma', revision: 42 };
const SECONDARY_IDENTITY = { app_nom: 'LEXORA', app_version: '1.2.0', structure_nom: 'Cabinet Ngoma', revision: 42 };
const NO_IDENTITY = { app_nom: '', app_version: '', structure_nom: '', revision: 0 };

// What /api/wifi/info answers: a status, a content type and a body, or no
// answer at all.
type Info = { status: number; type: string; body: string } | 'network';

const json = (body: unknown, status = 200): Info => ({ status, type: 'application/json; charset=utf-8', body: JSON.stringify(body) });

let fetchMock: ReturnType<typeof vi.fn>;

function page({ path, marker, host, info }: { path: string; marker: boolean; host: boolean; info: Info }) {
  window.history.replaceState(null, '', path);
  document.head.innerHTML = marker ? '<meta name="talmor-wifi-host" content="1" />' : '';
  if (host) sessionStorage.setItem(LAUNCH_TOKEN_KEY, 'jeton');
  fetchMock = vi.fn(async () => {
    if (info === 'network') throw new TypeError('Failed to fetch');
    return new Response(info.body, { status: info.status, headers: { 'Content-Type': info.type } });
  });
  vi.stubGlobal('fetch', fetchMock);
}

beforeEach(() => {
  sessionStorage.clear();
});

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('detectRole', () => {
  const cases: { name: string; path: string; marker: boolean; host: boolean; info: Info; expected: RoleDetection; asks: boolean }[] = [
    {
      name: 'the host window without invitation: principal, nothing asked',
      path: '/',
      marker: false,
      host: true,
      info: json(IDENTITY),
      expected: { secondaire: false },
      asks: false,
    },
    {
      name: 'the host window even with a marker: principal, nothing asked',
      path: '/fiches',
      marker: true,
      host: true,
      info: json(IDENTITY),
      expected: { secondaire: false },
      asks: false,
    },
    {
      name: 'no marker, no join path, no invite: principal, nothing asked',
      path: '/?autre=1',
      marker: false,
      host: false,
      info: json(IDENTITY),
      expected: { secondaire: false },
      asks: false,
    },
    {
      name: 'an empty invite counts as none',
      path: '/?invite=%20',
      marker: false,
      host: false,
      info: json(IDENTITY),
      expected: { secondaire: false },
      asks: false,
    },
    {
      name: 'the marker and a principal server: secondary with its identity',
      path: '/',
      marker: true,
      host: false,
      info: json(IDENTITY),
      expected: { secondaire: true, ...SECONDARY_IDENTITY, invite: '' },
      asks: true,
    },
    {
      name: 'the join link: secondary, invite kept as its digits cut to six',
      path: '/rejoindre-equipe?invite=12a3-45678',
      marker: true,
      host: false,
      info: json(IDENTITY),
      expected: { secondaire: true, ...SECONDARY_IDENTITY, invite: '123456' },
      asks: true,
    },
    {
      name: 'invite without marker is asked too',
      path: '/?invite=%20987654%20',
      marker: false,
      host: false,
      info: json(IDENTITY),
      expected: { secondaire: true, ...SECONDARY_IDENTITY, invite: '987654' },
      asks: true,
    },
    {
      name: 'join path inside the host is asked too',
      path: '/rejoindre-equipe/',
      marker: false,
      host: true,
      info: json(IDENTITY),
      expected: { secondaire: true, ...SECONDARY_IDENTITY, invite: '' },
      asks: true,
    },
    {
      name: 'marker, non-success status, no invitation: principal',
      path: '/',
      marker: true,
      host: false,
      info: json({ mode_principal: true }, 404),
      expected: { secondaire: false },
      asks: true,
    },
    {
      name: 'non-success status with the join path: secondary without identity',
      path: '/rejoindre-equipe',
      marker: true,
      host: false,
      info: json(IDENTITY, 500),
      expected: { secondaire: true, ...NO_IDENTITY, invite: '' },
      asks: true,
    },
    {
      name: 'an answer that is not JSON: principal, even with an invite',
      path: '/?invite=123456',
      marker: true,
      host: false,
      info: { status: 200, type: 'text/html; charset=utf-8', body: '<!doctype html>' },
      expected: { secondaire: false },
      asks: true,
    },
    {
      name: 'mode_principal not true, with an invite: secondary without identity',
      path: '/?invite=123456',
      marker: true,
      host: false,
      info: json({ ...IDENTITY, mode_principal: 'true' }),
      expected: { secondaire: true, ...NO_IDENTITY, invite: '123456' },
      asks: true,
    },
    {
      name: 'mode_principal not true, marker only: principal',
      path: '/',
      marker: true,
      host: false,
      info: json({ app_nom: 'LEXORA' }),
      expected: { secondaire: false },
      asks: true,
    },
    {
      name: 'a JSON type with a broken body, with the join path: secondary',
      path: '/rejoindre-equipe',
      marker: true,
      host: false,
      info: { status: 200, type: 'application/json', body: '{"mode_principal": tr' },
      expected: { secondaire: true, ...NO_IDENTITY, invite: '' },
      asks: true,
    },
    {
      name: 'no answer, marker only: principal',
      path: '/',
      marker: true,
      host: false,
      info: 'network',
      expected: { secondaire: false },
      asks: true,
    },
    {
      name: 'no answer, with an invite: secondary',
      path: '/rejoindre-equipe?invite=000111',
      marker: true,
      host: false,
      info: 'network',
      expected: { secondaire: true, ...NO_IDENTITY, invite: '000111' },
      asks: true,
    },
    {
      name: 'identity members of the wrong type read as empty',
      path: '/',
      marker: true,
      host: false,
      info: json({ mode_principal: true, app_nom: 7, app_version: null, structure_nom: ['x'], revision: '3' }),
      expected: { secondaire: true, ...NO_IDENTITY, invite: '' },
      asks: true,
    },
  ];

  it.each(cases.map((c) => [c.name, c] as const))('%s', async (_, c) => {
    page(c);
    expect(await detectRole()).toStrictEqual(c.expected);
    expect(fetchMock.mock.calls.length).toBe(c.asks ? 1 : 0);
  });

  it('asks the page origin for its identity as JSON, uncached', async () => {
    page({ path: '/', marker: true, host: false, info: json(IDENTITY) });
    await detectRole();
    const [url, init] = fetchMock.mock.calls[0] as [string, RequestInit];
    expect(url).toBe('/api/wifi/info');
    expect(init.cache).toBe('no-store');
    expect(new Headers(init.headers).get('Accept')).toBe('application/json');
  });
});

describe('inviteDigits', () => {
  it.each([
    ['123456', '123456'],
    ['12 34 56 78', '123456'],
    ['abc', ''],
    ['', ''],
  ])('%j keeps %j', (parameter, kept) => {
    expect(inviteDigits(parameter)).toBe(kept);
  });
});
