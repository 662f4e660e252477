import { afterEach, describe, expect, it, vi } from 'vitest';
import { PRINCIPAL_ONLY } from '../../src/host/client';
import {
  chargerExemples,
  composerDocument,
  enregistrerFiche,
  lienWhatsApp,
  lireModeleFormulaire,
  lireTable,
  supprimerFiches,
} from '../../src/host/commands';
import { installRecordsBackend } from '../../src/host/records_backend';
import type { Fiche, ModuleDefinition } from '../../src/host/types';
import type { CalculFile } from '../../src/secondary/calcul_client';
import { readQueue } from '../../src/secondary/offline_queue';
import { SecondaryClient } from '../../src/secondary/secondary_client';
import { secondaryRecords } from '../../src/secondary/secondary_records';
import { TRAINING_RECORDS_KEY } from '../../src/secondary/training_records';
import { memoryStore } from '../support/memory_store';
import { served } from '../support/served_definitions';

const TABLE = 'dossiers_cabinet';
const MODULES = [{ id: 'module1', table: TABLE }] as unknown as ModuleDefinition[];
// A form model as the principal computes it.
const MODEL = served.modelesFormulaire.FCFA['module1'];

interface Call {
  url: string;
  body: Record<string, unknown> | null;
}

// The principal's server: every change answers `change`, the network is down while `down`.
function setUp() {
  const calls: Call[] = [];
  const server = {
    down: false,
    change: { status: 200, body: { ok: true } as unknown },
    rows: [{ id: 'd1', client_nom: 'Awa', version_enregistrement: 4 }, { id: 'f1', est_formation: true }] as Fiche[],
  };
  const fetcher = vi.fn(async (url: string, init?: RequestInit) => {
    calls.push({ url, body: typeof init?.body === 'string' ? (JSON.parse(init.body) as Record<string, unknown>) : null });
    if (server.down) throw new TypeError('Failed to fetch');
    if (url === '/api/wifi/snapshot') {
      const compte = { id: 'c1', identifiant: 'awa', nom_complet: 'Awa', role: 'gestionnaire' };
      return new Response(JSON.stringify({ ok: true, compte, tables: { [TABLE]: server.rows } }));
    }
    if (url === '/api/wifi/calcul/pdf') {
      return new Response('%PDF-1.7', { headers: { 'Content-Disposition': 'attachment; filename="fiche-d1.pdf"' } });
    }
    return new Response(JSON.stringify(server.change.body), { status: server.change.status });
  });
  const store = memoryStore();
  let uuid = 0;
  const newUuid = () => `u${++uuid}`;
  const now = () => new Date('2026-03-01T10:00:00.000Z');
  const client = new SecondaryClient({
    fetcher,
    store,
    tokens: { read: () => 'jeton', forget: () => undefined },
    newUuid,
    now,
    onSignedOut: () => undefined,
    onConflicts: () => undefined,
  });
  const downloads: CalculFile[] = [];
  const backend = secondaryRecords({
    client,
    modules: () => MODULES,
    fetcher,
    token: () => 'jeton',
    store,
    now,
    newUuid,
    download: (file) => downloads.push(file),
  });
  installRecordsBackend(backend);
  return { calls, server, store, client, backend, downloads };
}

afterEach(() => installRecordsBackend(null));

const mutations = (calls: Call[]) => calls.filter((call) => call.url === '/api/wifi/mutate').map((call) => call.body);

describe("a collaborator's record commands", () => {
  it('lists the principal rows without training records', async () => {
    const { client } = setUp();
    await client.refresh();
    expect(await lireTable('module1', false)).toEqual({
      ok: true,
      resultat: [{ id: 'd1', client_nom: 'Awa', version_enregistrement: 4 }],
    });
  });

  it.each([
    ['an edit', { id: 'd1', client_nom: 'Awa B.' }, 4, { base_version: 4, version: 5, id: 'd1' }],
    ['an edit of a record without version', { id: 'd1', client_nom: 'Awa B.' }, undefined, { base_version: 1, version: 2, id: 'd1' }],
    ['a new record', { client_nom: 'Nouveau' }, undefined, { base_version: undefined, version: 1, id: 'u1' }],
  ])('sends %s with its base version and keeps it offline with the offline message', async (_cas, fiche, lue, attendu) => {
    const { server, store } = setUp();
    server.down = true;
    const answer = await enregistrerFiche('module1', fiche, false, lue);
    expect(answer).toMatchObject({
      ok: true,
      avis: 'Hors ligne : opération mise en brouillon local et sera synchronisée au retour du Wi-Fi.',
    });
    const [queued] = readQueue(store);
    expect(queued).toMatchObject({ type: 'upsert', table: TABLE });
    expect(queued?.type === 'upsert' ? queued.base_version : null).toBe(attendu.base_version);
    expect(queued?.type === 'upsert' ? queued.record : null).toMatchObject({
      ...fiche,
      id: attendu.id,
      version_enregistrement: attendu.version,
      modifie_le: '2026-03-01T10:00:00.000Z',
      est_formation: false,
      est_exemple: false,
    });
  });

  it.each([
    ['a form model without its fields', () => lireModeleFormulaire('module1', 'FCFA'), { champs: 3, colonnesTelephone: [] }],
    ['a link that is not a WhatsApp link', () => lienWhatsApp('module1', 'd1', false), 'javascript:alert(1)'],
    ['a document that is not an object', () => composerDocument({ document: 'module', orientation: 'portrait' }), 'A4'],
  ])("refuses %s computed by the principal as unreadable", async (_cas, ask, resultat) => {
    const { server } = setUp();
    server.change = { status: 200, body: { ok: true, resultat } };
    expect(await ask()).toEqual({ ok: false, erreur: "Réponse illisible de l'appareil maître.", statut: 200 });
  });

  it.each([
    ['a version conflict', { status: 409, body: { ok: false, conflit: true, current: { id: 'd1', version_enregistrement: 6 } } }, true],
    ['a refusal', { status: 403, body: { ok: false, erreur: 'Rôle Lecteur : accès strictement en lecture seule.' } }, undefined],
  ])('tells the form when %s hands the edit to the conflict dialog', async (_cas, change, conflit) => {
    const { server } = setUp();
    server.change = change;
    const answer = await enregistrerFiche('module1', { id: 'd1', client_nom: 'Awa B.' }, false, 4);
    expect(answer.ok).toBe(false);
    expect(answer.conflit).toBe(conflit);
  });

  it('opens a form read before once the network is gone; one never read waits for the network', async () => {
    const { server, client } = setUp();
    server.change = { status: 200, body: { ok: true, resultat: MODEL } };
    await client.refresh();
    expect(await lireModeleFormulaire('module1', 'FCFA')).toEqual({ ok: true, resultat: MODEL });
    server.down = true;
    expect(await lireModeleFormulaire('module1', 'FCFA')).toEqual({ ok: true, resultat: MODEL });
    expect(client.online).toBe(false);

    let answer: unknown = null;
    void lireModeleFormulaire('module1', 'EUR').then((read) => (answer = read));
    // The model is asked again only once a refresh gets through.
    server.down = false;
    await vi.waitFor(async () => {
      await client.refresh();
      expect(answer).toEqual({ ok: true, resultat: MODEL });
    });
  });

  it('a form waiting for the network gives up when the session ends', async () => {
    const { server, client } = setUp();
    await client.refresh();
    server.down = true;
    const answer = lireModeleFormulaire('module1', 'FCFA');
    await vi.waitFor(() => expect(client.online).toBe(false));
    client.signOut('Session Wi-Fi expirée.');
    expect(await answer).toMatchObject({ ok: false, statut: 0 });
  });

  it("keeps every module's form model at sign-in: a form never opened opens offline, after a reload too", async () => {
    const { server, client, backend, store } = setUp();
    server.change = { status: 200, body: { ok: true, resultat: MODEL } };
    await client.refresh();
    await backend.keepFormModels('FCFA');
    server.down = true;
    // A new page on the same device: nothing read in this one yet.
    const reloaded = secondaryRecords({ client, modules: () => MODULES, fetcher: vi.fn(), token: () => 'jeton', store });
    client.networkLost();
    expect(await reloaded.lireModeleFormulaire('module1', 'FCFA')).toEqual({ ok: true, resultat: MODEL });
    expect(await enregistrerFiche('module1', { client_nom: 'Hors ligne' }, false)).toMatchObject({ ok: true });
    expect(readQueue(store)).toMatchObject([{ type: 'upsert', record: { client_nom: 'Hors ligne' } }]);
  });

  it('keeps training records in the browser and never sends them', async () => {
    const { calls, store } = setUp();
    const saved = await enregistrerFiche('module1', { client_nom: 'Fictif' }, true);
    expect(saved).toMatchObject({ ok: true, resultat: { client_nom: 'Fictif', est_formation: true, version_enregistrement: 1 } });
    expect(await lireTable('module1', true)).toMatchObject({ ok: true, resultat: [{ client_nom: 'Fictif' }] });
    expect(await supprimerFiches('module1', ['u1'], true)).toEqual({ ok: true, resultat: { supprimes: 1 } });
    expect(calls).toEqual([]);
    expect(store.entries[TRAINING_RECORDS_KEY]).toBe(JSON.stringify({ [TABLE]: [] }));
  });

  it.each([
    [{ status: 403, body: { ok: false, erreur: 'Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire.' } }, { ok: false, erreur: 'Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire.', statut: 403 }, 1],
    [{ status: 400, body: {} }, { ok: false, erreur: "Action refusée par l'appareil maître.", statut: 403 }, 1],
    [{ status: 200, body: { ok: true } }, { ok: true, resultat: { supprimes: 2 } }, 2],
  ])('deletes one by one and stops at a refusal: %j', async (change, expected, sent) => {
    const { server, calls } = setUp();
    server.change = change;
    expect(await supprimerFiches('module1', ['d1', 'd2'], false)).toEqual(expected);
    expect(mutations(calls)).toHaveLength(sent);
  });

  it('counts an offline deletion as done', async () => {
    const { server, store } = setUp();
    server.down = true;
    expect(await supprimerFiches('module1', ['d1'], false)).toEqual({ ok: true, resultat: { supprimes: 1 } });
    expect(readQueue(store)).toMatchObject([{ type: 'delete', id: 'd1' }]);
  });

  it("downloads the principal's PDF under the name it gives", async () => {
    const { backend, downloads } = setUp();
    const answer = await backend.enregistrerPdf({ document: 'module', orientation: 'portrait', moduleId: 'module1' }, 'enregistrer');
    expect(answer).toEqual({ ok: true, resultat: { chemin: '', nomFichier: 'fiche-d1.pdf' } });
    expect(downloads.map((file) => file.nomFichier)).toEqual(['fiche-d1.pdf']);
    expect(await downloads[0]?.contenu.text()).toBe('%PDF-1.7');
  });

  it("answers the principal's own commands with a clear message, without a request", async () => {
    const { calls } = setUp();
    expect(await chargerExemples()).toEqual({ ok: false, erreur: PRINCIPAL_ONLY, statut: 403 });
    expect(calls).toEqual([]);
  });
});
