// @vitest-environment happy-dom
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { startInterface } from '../../src/boot';
import { enregistrerFiche } from '../../src/host/commands';
import { installRecordsBackend } from '../../src/host/records_backend';
import { FORM_DRAFTS_KEY } from '../../src/secondary/form_drafts';
import { readSecondaryToken, writeSecondaryToken } from '../../src/secondary/secondary_token';
import { served } from '../support/served_definitions';
import { settle } from '../support/settle';

let root: HTMLElement;
let requests: string[];
let changes: Record<string, unknown>[];

const json = (body: unknown, status = 200) =>
  new Response(JSON.stringify(body), { status, headers: { 'Content-Type': 'application/json' } });

const COMPTE = { id: 'c1', identifiant: 'awa', nom_complet: 'Awa Diallo', role: 'gestionnaire', actif: true };
const PERMISSIONS = { peutEcrire: true, peutSupprimer: true, peutGererEquipe: true, peutGererParametres: true, peutVoirAudit: true };

let principalRows: Record<string, unknown>[];
const DISTANT = { id: 'd1', client_nom: 'Élise Mbala-Nkoulou', version_enregistrement: 7 };

// The principal's team server as a collaborator's page meets it.
function teamServer(url: string): Response {
  if (url === '/api/wifi/info') return json({ ok: true, mode_principal: true, app_nom: 'TALMOR Lexora Pro', structure_nom: 'Cabinet Mbala' });
  if (url === '/api/wifi/snapshot') {
    const tables = { dossiers_cabinet: principalRows };
    return json({ ok: true, compte: COMPTE, revision: 3, structure: { nomOrganisme: 'Cabinet Mbala' }, tables });
  }
  if (url === '/api/wifi/calcul/contexte') return json({ ok: true, resultat: { ...served.contexte, permissions: PERMISSIONS } });
  if (url === '/api/wifi/logout') return json({ ok: true });
  return json({ ok: false, erreur: 'Route inconnue.' }, 404);
}

beforeEach(() => {
  document.head.innerHTML = '';
  document.body.innerHTML = '<div id="app"></div>';
  root = document.getElementById('app') as HTMLElement;
  requests = [];
  changes = [];
  principalRows = [{ id: 'd1', client_nom: 'Élise Mbala' }, { id: 'd2', client_nom: 'Paul' }];
  window.sessionStorage.clear();
  window.localStorage.clear();
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string, init?: RequestInit) => {
      requests.push(url);
      if (url === '/api/wifi/mutate') {
        const change = JSON.parse(String(init?.body)) as Record<string, unknown>;
        changes.push(change);
        // The first change meets a newer version; a forced one goes through.
        if (change['force'] !== true) return json({ ok: false, conflit: true, current: DISTANT }, 409);
        return json({ ok: true, record: change['record'] });
      }
      return teamServer(url);
    }),
  );
});

afterEach(() => {
  act(() => render(null, root));
  installRecordsBackend(null);
  vi.unstubAllGlobals();
});

async function start() {
  await act(async () => await startInterface(root));
  for (let i = 0; i < 5; i += 1) await settle();
}

const markAsServedByPrincipal = () => (document.head.innerHTML = '<meta name="talmor-wifi-host" content="1" />');

describe('start-up role', () => {
  it('without the marker: the principal, and no question to the team server', async () => {
    await start();
    expect(requests).not.toContain('/api/wifi/info');
    expect(requests[0]).toBe('/api/hote/lire_contexte');
  });

  it('with the marker and no session: the join screen', async () => {
    markAsServedByPrincipal();
    await start();
    expect(requests).toEqual(['/api/wifi/info']);
    expect(root.querySelector('h1')?.textContent).toBe("Rejoindre l'équipe");
  });

  it('with a session kept from before a reload: the working application under the banner', async () => {
    markAsServedByPrincipal();
    writeSecondaryToken('jeton');
    await start();
    // Then the form models are asked for, to be kept for offline use (this server has none).
    expect(requests).toEqual([
      '/api/wifi/info',
      '/api/wifi/snapshot',
      '/api/wifi/calcul/contexte',
      '/api/wifi/calcul/modele_formulaire',
    ]);
    const banner = root.querySelector('.bandeau-wifi') as HTMLElement;
    expect(banner.textContent).toContain('Connecté au Wi-Fi équipe · Awa Diallo (Gestionnaire)');
    expect(root.querySelector('.accueil-indicateurs')?.textContent).toContain('Mode collaborateurWi-Fi synchronisé');
    expect(root.querySelector('.accueil-indicateurs')?.textContent).toContain('Total enregistrements2');
    // A new copy from the principal is counted again.
    principalRows = [...principalRows, { id: 'd3', client_nom: 'Nouveau' }];
    const synchronise = [...banner.querySelectorAll('button')].find((button) => button.textContent === 'Synchroniser');
    await act(async () => synchronise?.click());
    for (let i = 0; i < 3; i += 1) await settle();
    expect(root.querySelector('.accueil-indicateurs')?.textContent).toContain('Total enregistrements3');
    // The principal's screens are not offered, nor what reads its deadlines
    // (radar, calendar and its .ics export).
    expect(root.querySelector('[aria-label="Paramètres"]')).toBeNull();
    expect(root.querySelector('#radar-titre')).toBeNull();
    expect([...root.querySelectorAll('button')].filter((button) => button.textContent?.includes('Calendrier'))).toEqual([]);
    expect(root.querySelector('[aria-label="Déconnecter la session Wi-Fi"]')).not.toBeNull();

    const disconnect = [...banner.querySelectorAll('button')].find((button) => button.textContent === 'Déconnexion');
    await act(async () => disconnect?.click());
    for (let i = 0; i < 3; i += 1) await settle();
    expect(requests.at(-1)).toBe('/api/wifi/logout');
    expect(readSecondaryToken()).toBeNull();
    expect(root.textContent).toContain("Vous avez été déconnecté de l'équipe.");
  });

  it('with a session the server no longer accepts: the join screen with its message', async () => {
    markAsServedByPrincipal();
    writeSecondaryToken('jeton');
    vi.stubGlobal(
      'fetch',
      vi.fn(async (url: string) => {
        requests.push(url);
        if (url === '/api/wifi/snapshot') return json({ ok: false, erreur: 'Session inactive expirée.' }, 401);
        return teamServer(url);
      }),
    );
    await start();
    expect(readSecondaryToken()).toBeNull();
    expect(root.textContent).toContain('Session inactive expirée.');
  });

  it('after 5 minutes without input: signs out on the server and shows the expiry message', async () => {
    markAsServedByPrincipal();
    writeSecondaryToken('jeton');
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'Date'] });
    try {
      await start();
      expect(root.querySelector('.bandeau-wifi')).not.toBeNull();
      await act(async () => {
        await vi.advanceTimersByTimeAsync(300_000 + 15_000);
      });
      for (let i = 0; i < 3; i += 1) await settle();
      expect(requests).toContain('/api/wifi/logout');
      expect(readSecondaryToken()).toBeNull();
      expect(root.textContent).toContain("Session Wi-Fi expirée après 5 minutes d'inactivité.");
    } finally {
      vi.useRealTimers();
    }
  });

  it("offers back the account's unsaved forms when its session opens again", async () => {
    markAsServedByPrincipal();
    writeSecondaryToken('jeton');
    const kept = (compteId: string, libelle: string) => ({
      compteId,
      moduleId: 'module1',
      ficheId: 'd1',
      valeurs: { client_nom: libelle },
      libelle,
      conserve_le: '2026-03-01T10:00:00.000Z',
      repris: false,
    });
    window.localStorage.setItem(
      FORM_DRAFTS_KEY,
      JSON.stringify({ brouillons: [kept('c1', 'Élise Mbala (suite)'), kept('c2', "Saisie d'un autre compte")] }),
    );
    await start();
    const notice = root.querySelector('[aria-label="Brouillons non enregistrés"]');
    expect(notice?.textContent).toContain('Brouillon non enregistré : Dossiers juridiques');
    expect(notice?.textContent).toContain('« Élise Mbala (suite) »');
    expect(notice?.textContent).not.toContain("Saisie d'un autre compte");
    const abandon = [...(notice?.querySelectorAll('button') ?? [])].find((button) => button.textContent === 'Abandonner');
    await act(async () => abandon?.click());
    expect(root.querySelector('[aria-label="Brouillons non enregistrés"]')).toBeNull();
    expect(window.localStorage.getItem(FORM_DRAFTS_KEY)).not.toContain('Élise Mbala (suite)');
  });

  it("opens the shell's conflict dialog on a 409 and keeps the local version above the distant one", async () => {
    markAsServedByPrincipal();
    writeSecondaryToken('jeton');
    await start();
    await act(async () => {
      await enregistrerFiche('module1', { id: 'd1', client_nom: 'Élise Mbala' }, false, 3);
    });
    const dialog = root.querySelector('[role="dialog"]') as HTMLElement;
    expect(dialog.textContent).toContain('Conflit Wi-Fi (HTTP 409)');
    const keepLocal = [...dialog.querySelectorAll('button')].find((button) => button.textContent?.includes('Garder ma version locale'));
    await act(async () => keepLocal?.click());
    for (let i = 0; i < 3; i += 1) await settle();
    expect(changes.map((change) => [change['force'], change['base_version']])).toEqual([
      [false, 3],
      [true, 7],
    ]);
    expect(changes[1]?.['record']).toMatchObject({ id: 'd1', client_nom: 'Élise Mbala' });
    expect(root.querySelector('[role="dialog"]')).toBeNull();
    expect(requests.at(-1)).toBe('/api/wifi/snapshot');
  });
});
