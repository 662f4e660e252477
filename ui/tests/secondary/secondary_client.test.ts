import { describe, expect, it } from 'vitest';
import type { Fiche, SyncConflict } from '../../src/host/types';
import {
  CONFLICT_DETECTED,
  QUEUED_OFFLINE,
  REFUSED_BY_PRINCIPAL,
  SecondaryClient,
} from '../../src/secondary/secondary_client';
import {
  OFFLINE_QUEUE_FULL,
  OFFLINE_QUEUE_KEY,
  OFFLINE_QUEUE_LIMIT,
  overlayQueue,
  parseQueue,
  readQueue,
} from '../../src/secondary/offline_queue';
import { randomUuid } from '../../src/lib/uuid';
import { memoryStore } from '../support/memory_store';

const TABLE = 'dossiers_cabinet';
const ACCOUNT = { id: 'c1', identifiant: 'awa', nom_complet: 'Awa Diallo', role: 'operateur', actif: true };

type Answer = { status: number; body: unknown } | 'network';

interface Sent {
  url: string;
  method: string;
  authorization: string | null;
  body: Record<string, unknown> | null;
}

// A team server behind fetch: snapshots answer `snapshot`, changes answer
// from `changes` in order (then 200 ok), or every call fails while `down`.
function fakeServer() {
  const server = {
    down: false,
    rows: [] as Fiche[],
    snapshotAnswer: null as Answer | null,
    changes: [] as Answer[],
    sent: [] as Sent[],
    // Runs while a change is on its way, before it is answered.
    duringChange: null as (() => Promise<void>) | null,
    fetcher: async (url: string, init?: RequestInit): Promise<Response> => {
      const headers = new Headers(init?.headers);
      const body = typeof init?.body === 'string' ? (JSON.parse(init.body) as Record<string, unknown>) : null;
      server.sent.push({ url, method: init?.method ?? 'GET', authorization: headers.get('Authorization'), body });
      if (url === '/api/wifi/mutate' && server.duringChange !== null) {
        const during = server.duringChange;
        server.duringChange = null;
        await during();
      }
      let answer: Answer;
      if (server.down) answer = 'network';
      else if (url === '/api/wifi/snapshot') {
        answer = server.snapshotAnswer ?? {
          status: 200,
          body: { ok: true, compte: ACCOUNT, revision: 1, structure: { nomOrganisme: 'Cabinet' }, tables: { [TABLE]: server.rows } },
        };
      } else if (url === '/api/wifi/mutate') answer = server.changes.shift() ?? { status: 200, body: { ok: true, revision: 2 } };
      else answer = { status: 200, body: { ok: true } };
      if (answer === 'network') throw new TypeError('Failed to fetch');
      return new Response(JSON.stringify(answer.body), { status: answer.status });
    },
  };
  return server;
}

function setUp(entries: Record<string, string> = {}) {
  const server = fakeServer();
  const store = memoryStore(entries);
  const conflicts: SyncConflict[] = [];
  const signOuts: string[] = [];
  let token: string | null = 'jeton';
  let uuid = 0;
  const client = new SecondaryClient({
    fetcher: server.fetcher,
    store,
    tokens: { read: () => token, forget: () => (token = null) },
    now: () => new Date('2026-03-01T10:00:00.000Z'),
    newUuid: () => `op-${++uuid}`,
    onSignedOut: (message) => signOuts.push(message),
    onConflicts: (found) => conflicts.push(...found),
  });
  return { server, store, client, conflicts, signOuts, token: () => token };
}

const record = (id: string, extra: Fiche = {}): Fiche => ({ id, client_nom: `Client ${id}`, ...extra });
const mutations = (sent: Sent[]) => sent.filter((call) => call.url === '/api/wifi/mutate').map((call) => call.body);

describe('readings of the change answers', () => {
  it.each([
    [{ status: 401, body: { ok: false, erreur: 'Session inactive expirée.' } }, { ok: false, revoque: true, message: 'Session inactive expirée.' }],
    [{ status: 401, body: {} }, { ok: false, revoque: true, message: 'Session révoquée ou expirée.' }],
    [{ status: 403, body: { ok: false, erreur: 'Rôle Lecteur : accès strictement en lecture seule.' } }, { ok: false, message: 'Rôle Lecteur : accès strictement en lecture seule.' }],
    [{ status: 403, body: {} }, { ok: false, message: 'Action refusée pour votre rôle.' }],
    [{ status: 409, body: { ok: false, current: record('d1', { version_enregistrement: 4 }), revision: 9 } }, { ok: false, conflit: true, message: CONFLICT_DETECTED }],
    [{ status: 409, body: { ok: false, erreur: 'Conflit sans fiche.' } }, { ok: false, message: 'Conflit sans fiche.' }],
    [{ status: 400, body: { ok: false, erreur: 'Table inconnue : comptes.' } }, { ok: false, message: 'Table inconnue : comptes.' }],
    [{ status: 500, body: 'pas un objet' }, { ok: false, message: REFUSED_BY_PRINCIPAL }],
    [{ status: 200, body: { ok: true, record: record('d1', { version_enregistrement: 5 }) } }, { ok: true, record: record('d1', { version_enregistrement: 5 }) }],
    [{ status: 200, body: { ok: true, idempotent: true } }, { ok: true, record: record('d1') }],
    ['network' as const, { ok: true, horsLigne: true, record: record('d1'), message: QUEUED_OFFLINE }],
    [{ status: 503, body: { ok: false, erreur: 'Occupé.' } }, { ok: true, horsLigne: true, record: record('d1'), message: QUEUED_OFFLINE }],
  ])('%j answers %j', async (answer, expected) => {
    const { server, client } = setUp();
    if (answer === 'network') server.down = true;
    else server.changes.push(answer);
    await client.refresh();
    expect(await client.sendChange({ type: 'upsert', table: TABLE, record: record('d1'), baseVersion: 3 })).toEqual(expected);
  });

  it('sends the change with its bearer, base version and force false', async () => {
    const { server, client } = setUp();
    await client.sendChange({ type: 'upsert', table: TABLE, record: record('d1', { op_uuid: 'u-form' }), baseVersion: 3 });
    const call = server.sent.find((sent) => sent.url === '/api/wifi/mutate');
    expect(call?.authorization).toBe('Bearer jeton');
    expect(call?.body).toEqual({
      op_uuid: 'u-form',
      type: 'upsert',
      table: TABLE,
      record: record('d1', { op_uuid: 'u-form' }),
      base_version: 3,
      cree_le: '2026-03-01T10:00:00.000Z',
      force: false,
    });
  });

  it('signs out with the server message on 401 and opens a wifi conflict on 409', async () => {
    const { server, client, conflicts, signOuts, token } = setUp();
    const current = record('d1', { client_nom: 'Autre', version_enregistrement: 4 });
    server.changes.push({ status: 409, body: { ok: false, current } });
    await client.sendChange({ type: 'upsert', table: TABLE, record: record('d1'), baseVersion: 2 });
    expect(conflicts).toEqual([{ id: 'd1', table: TABLE, local: record('d1'), distant: current, source: 'wifi' }]);
    server.changes.push({ status: 401, body: { ok: false, erreur: 'Session révoquée par le Propriétaire.' } });
    await client.sendChange({ type: 'delete', table: TABLE, id: 'd1' });
    expect(signOuts).toEqual(['Session révoquée par le Propriétaire.']);
    expect(token()).toBeNull();
  });
});

describe('refresh', () => {
  it.each([
    [{ status: 401, body: { ok: false, erreur: 'Session expirée.' } }, true, 'Session expirée.'],
    [{ status: 403, body: {} }, true, 'Session expirée ou révoquée par le Propriétaire.'],
    [{ status: 500, body: { ok: false, erreur: 'Erreur interne.' } }, false, 'Erreur interne.'],
    ['network' as const, false, 'Réseau Wi-Fi temporairement inaccessible.'],
  ])('%j: revoked %s with %s', async (answer, revoque, message) => {
    const { server, client, signOuts } = setUp();
    if (answer === 'network') server.down = true;
    else server.snapshotAnswer = answer;
    expect(await client.refresh()).toEqual({ ok: false, revoque, message });
    expect(signOuts).toEqual(revoque ? [message] : []);
    expect(client.online).toBe(revoque);
  });

  it('takes the account with its role label and lays the queue over the tables', async () => {
    const { server, client } = setUp();
    server.rows = [record('a'), record('b')];
    server.down = true;
    await client.sendChange({ type: 'upsert', table: TABLE, record: record('b', { client_nom: 'Modifié' }), baseVersion: 1 });
    await client.sendChange({ type: 'upsert', table: TABLE, record: record('n') });
    await client.sendChange({ type: 'delete', table: TABLE, id: 'a' });
    server.down = false;
    server.snapshotAnswer = null;
    expect(await client.refresh()).toEqual({ ok: true });
    expect(client.online).toBe(true);
    expect(client.account?.libelle_role).toBe('Opérateur');
    expect(client.tables[TABLE]).toEqual([record('n'), record('b', { client_nom: 'Modifié' })]);
    expect(client.queueLength).toBe(3);
  });
});

describe('record listeners', () => {
  it('hears of a new copy only when the records shown change', async () => {
    const { server, client } = setUp();
    let heard = 0;
    client.subscribeRecords(() => (heard += 1));
    server.rows = [record('a')];
    await client.refresh();
    await client.refresh();
    expect(heard).toBe(1);
    server.rows = [record('a', { client_nom: 'Autre' })];
    await client.refresh();
    expect(heard).toBe(2);
    server.down = true;
    await client.sendChange({ type: 'delete', table: TABLE, id: 'a' });
    expect(heard).toBe(3);
    expect(client.tables[TABLE]).toEqual([]);
  });
});

describe('offline queue', () => {
  it.each([['pas du json'], ['{"a":1}'], ['"texte"'], ['null'], ['[1,{"type":"upsert"}]']])('%s reads as empty', (text) => {
    expect(parseQueue(text)).toEqual([]);
  });

  it('lays an upsert at the head, replaces by id and removes deletions', () => {
    const tables = { [TABLE]: [record('a'), record('b')] };
    const queue = parseQueue(
      JSON.stringify([
        { op_uuid: '1', type: 'upsert', table: TABLE, record: record('c'), cree_le: '' },
        { op_uuid: '2', type: 'upsert', table: TABLE, record: record('a', { x: 1 }), cree_le: '' },
        { op_uuid: '3', type: 'delete', table: TABLE, id: 'b', cree_le: '' },
      ]),
    );
    expect(overlayQueue(tables, queue)[TABLE]).toEqual([record('c'), record('a', { x: 1 })]);
    expect(tables[TABLE]).toEqual([record('a'), record('b')]);
  });

  it('refuses a change with a clear message once full, keeping the queue as it was', async () => {
    const full = Array.from({ length: OFFLINE_QUEUE_LIMIT }, (_, i) => ({
      op_uuid: `q${i}`,
      type: 'delete',
      table: TABLE,
      id: `x${i}`,
      cree_le: '',
    }));
    const { server, client, store } = setUp({ [OFFLINE_QUEUE_KEY]: JSON.stringify(full) });
    server.down = true;
    expect(await client.sendChange({ type: 'delete', table: TABLE, id: 'y' })).toEqual({ ok: false, message: OFFLINE_QUEUE_FULL });
    expect(readQueue(store)).toHaveLength(OFFLINE_QUEUE_LIMIT);
  });
});

describe('replay', () => {
  async function threeOffline() {
    const context = setUp();
    context.server.down = true;
    for (const id of ['d1', 'd2', 'd3']) {
      await context.client.sendChange({ type: 'upsert', table: TABLE, record: record(id) });
    }
    context.server.down = false;
    return context;
  }
  const queuedIds = (store: ReturnType<typeof memoryStore>) => readQueue(store).map((change) => change.op_uuid);

  it('sends three offline changes in order, empties the queue and refreshes', async () => {
    const { server, client, store } = await threeOffline();
    server.sent = [];
    await client.replayQueue();
    expect(mutations(server.sent).map((body) => [body?.['op_uuid'], body?.['force']])).toEqual([
      ['op-1', false],
      ['op-2', false],
      ['op-3', false],
    ]);
    expect(store.entries[OFFLINE_QUEUE_KEY]).toBeUndefined();
    expect(server.sent.at(-1)?.url).toBe('/api/wifi/snapshot');
    expect(client.online).toBe(true);
  });

  it('keeps the second and third in order when the network fails at the second', async () => {
    const { server, client, store } = await threeOffline();
    server.changes.push({ status: 200, body: { ok: true } }, 'network');
    await client.replayQueue();
    expect(queuedIds(store)).toEqual(['op-2', 'op-3']);
    expect(client.online).toBe(false);
    expect(server.sent.at(-1)?.url).toBe('/api/wifi/mutate');
  });

  it('keeps the change the busy principal could not take, and the ones after it', async () => {
    const { server, client, store } = await threeOffline();
    server.changes.push({ status: 200, body: { ok: true } }, { status: 503, body: { ok: false } });
    await client.replayQueue();
    expect(queuedIds(store)).toEqual(['op-2', 'op-3']);
  });

  it('drops refused changes and keeps the queue untouched when revoked', async () => {
    const { server, client, store, signOuts } = await threeOffline();
    server.changes.push({ status: 403, body: { ok: false, erreur: 'Rôle' } }, { status: 401, body: {} });
    await client.replayQueue();
    expect(signOuts).toEqual(['Session révoquée ou expirée.']);
    expect(queuedIds(store)).toEqual(['op-1', 'op-2', 'op-3']);
  });

  it('keeps a change queued while the replay runs, after the unsent ones', async () => {
    const { server, client, store } = await threeOffline();
    server.changes.push({ status: 200, body: { ok: true } }, 'network');
    server.duringChange = async () => {
      server.down = true;
      await client.sendChange({ type: 'upsert', table: TABLE, record: record('d4') });
      server.down = false;
    };
    await client.replayQueue();
    expect(queuedIds(store)).toEqual(['op-2', 'op-3', 'op-4']);
  });

  it('stops at a sign-out made while it runs, keeping what was not sent', async () => {
    const { server, client, store, signOuts } = await threeOffline();
    server.duringChange = async () => client.signOut("Vous avez été déconnecté de l'équipe.");
    await client.replayQueue();
    expect(mutations(server.sent)).toHaveLength(4);
    expect(queuedIds(store)).toEqual(['op-2', 'op-3']);
    expect(signOuts).toEqual(["Vous avez été déconnecté de l'équipe."]);
  });

  it('opens a wifi conflict for a 409 with the queued record as local, and drops it from the queue', async () => {
    const { server, client, store, conflicts } = await threeOffline();
    const current = record('d2', { client_nom: 'Maître', version_enregistrement: 6 });
    server.changes.push({ status: 200, body: { ok: true } }, { status: 409, body: { ok: false, current, revision: 3 } });
    await client.replayQueue();
    expect(conflicts).toEqual([{ id: 'd2', table: TABLE, local: record('d2'), distant: current, source: 'wifi' }]);
    expect(queuedIds(store)).toEqual([]);
  });
});

describe('conflict resolution', () => {
  const conflict: SyncConflict = {
    id: 'd1',
    table: TABLE,
    local: record('d1', { client_nom: 'Mien', version_enregistrement: 3 }),
    distant: record('d1', { client_nom: 'Maître', version_enregistrement: 7 }),
    source: 'wifi',
  };
  const queue = JSON.stringify([
    { op_uuid: 'q1', type: 'upsert', table: TABLE, record: record('d1'), cree_le: '' },
    { op_uuid: 'q2', type: 'upsert', table: TABLE, record: record('d9'), cree_le: '' },
    { op_uuid: 'q3', type: 'delete', table: 'autre_table', id: 'd1', cree_le: '' },
  ]);

  it.each([
    ['local' as const, [{ op_uuid: 'op-1', type: 'upsert', table: TABLE, record: conflict.local, base_version: 7, cree_le: '2026-03-01T10:00:00.000Z', force: true }]],
    ['distant' as const, []],
  ])('keeping %s sends %j, drops the queued requests of that record and refreshes', async (choix, sentChanges) => {
    const { server, client, store } = setUp({ [OFFLINE_QUEUE_KEY]: queue });
    const answer = await client.resolveConflict(conflict, choix);
    expect(answer.ok).toBe(true);
    expect(mutations(server.sent)).toEqual(sentChanges);
    expect(readQueue(store).map((change) => change.op_uuid)).toEqual(['q2', 'q3']);
    expect(server.sent.at(-1)?.url).toBe('/api/wifi/snapshot');
  });
});

describe('sign-out', () => {
  it('tells the server, forgets the token and the tables, and keeps the queue', async () => {
    const { server, client, store, signOuts, token } = setUp();
    server.down = true;
    await client.sendChange({ type: 'delete', table: TABLE, id: 'd1' });
    server.down = false;
    await client.logout("Vous avez été déconnecté de l'équipe.");
    expect(server.sent.at(-1)).toMatchObject({ url: '/api/wifi/logout', method: 'POST', authorization: 'Bearer jeton' });
    expect(token()).toBeNull();
    expect(client.tables).toEqual({});
    expect(signOuts).toEqual(["Vous avez été déconnecté de l'équipe."]);
    expect(readQueue(store)).toHaveLength(1);
  });
});

describe('random identifiers', () => {
  it('are version-4 UUIDs, without the secure-context-only randomUUID', () => {
    const ids = Array.from({ length: 20 }, randomUuid);
    for (const id of ids) expect(id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(new Set(ids).size).toBe(20);
  });
});

describe('refreshes of only what changed', () => {
  // Snapshot answers taken in order; the paths asked are kept.
  function changesServer(answers: unknown[]) {
    const asked: string[] = [];
    const fetcher = async (url: string): Promise<Response> => {
      asked.push(url);
      return new Response(JSON.stringify(answers.shift() ?? { ok: false }), { status: 200 });
    };
    let token: string | null = 'jeton';
    const client = new SecondaryClient({
      fetcher,
      store: memoryStore(),
      tokens: { read: () => token, forget: () => (token = null) },
      onSignedOut: () => undefined,
      onConflicts: () => undefined,
    });
    return { asked, client, signIn: () => (token = 'jeton') };
  }
  const whole = (revision: number, rows: Fiche[], instance: unknown = 'i-1') => ({
    ok: true, compte: ACCOUNT, instance, revision, structure: {}, tables: { [TABLE]: rows }, tombstones: [],
  });
  const changes = (depuis: unknown, revision: unknown, rows: unknown, supprimes: unknown, instance: unknown = 'i-1') => ({
    ok: true, compte: ACCOUNT, depuis, instance, revision, structure: {}, supprimes, tables: { [TABLE]: rows }, tombstones: [],
  });
  const WHOLE = '/api/wifi/snapshot';

  it('lays the rows changed since the revision held over the tables, removals included', async () => {
    const { asked, client } = changesServer([
      whole(5, [record('a'), record('b'), record('c')], 'i&1'),
      changes(5, 7, [record('b', { client_nom: 'B2' }), record('d')], { [TABLE]: ['a'] }, 'i&1'),
      changes(7, 7, [], {}, 'i&1'),
    ]);
    await client.refresh();
    await client.refresh();
    expect(client.tables[TABLE]).toEqual([record('b', { client_nom: 'B2' }), record('c'), record('d')]);
    await client.refresh();
    expect(asked).toEqual([WHOLE, `${WHOLE}?depuis=5&instance=i%261`, `${WHOLE}?depuis=7&instance=i%261`]);
    expect(client.tables[TABLE]).toHaveLength(3);
  });

  it.each([
    ['another run of the server', changes(5, 7, [record('x')], {}, 'i-2'), true],
    ['a revision never held', changes(6, 7, [record('x')], {}, 'i-1'), true],
    ['no revision', changes(5, 'sept', [record('x')], {}, 'i-1'), true],
    ['a revision that is no number', changes('5', 7, [record('x')], {}, 'i-1'), true],
    ['an answer made before the revision held', changes(1, 4, [record('x')], {}, 'i-1'), false],
  ])('leaves %s unapplied', async (_name, answer, asksEverything) => {
    const { asked, client } = changesServer([whole(5, [record('a')]), answer, whole(9, [record('z')])]);
    await client.refresh();
    await client.refresh();
    expect(client.tables[TABLE]).toEqual([record('a')]);
    await client.refresh();
    expect(asked[2]).toBe(asksEverything ? WHOLE : `${WHOLE}?depuis=5&instance=i-1`);
  });

  it.each([
    ['removals that are no object', 'a'],
    ['removals that are no list', { [TABLE]: 'a' }],
    ['removals that are no ids', { [TABLE]: [1, null, { id: 'a' }] }],
    ['removals of a table not held', { autre: ['a'] }],
  ])('reads %s as none', async (_name, supprimes) => {
    const { client } = changesServer([whole(5, [record('a')]), changes(5, 6, [{ sans: 'id' }, 3], supprimes)]);
    await client.refresh();
    await client.refresh();
    expect(client.tables[TABLE]).toEqual([record('a'), { sans: 'id' }]);
  });

  it('asks for everything again after a sign-out and when the server names no run', async () => {
    const { asked, client, signIn } = changesServer([whole(5, [record('a')], ''), whole(6, [record('a')]), whole(7, [])]);
    await client.refresh();
    await client.refresh();
    client.signOut('Au revoir.');
    signIn();
    await client.refresh();
    expect(asked).toEqual([WHOLE, WHOLE, WHOLE]);
    expect(client.tables[TABLE]).toEqual([]);
  });
});
