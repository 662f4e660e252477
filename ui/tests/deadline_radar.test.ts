// @vitest-environment happy-dom
import { h, render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DeadlineRadar } from '../src/screens/accueil/deadline_radar';
import { type ShellApi, ShellContext } from '../src/shell/shell_context';
import { PRINCIPAL_ONLY } from '../src/host/client';
import { installRecordsBackend, type RecordsBackend } from '../src/host/records_backend';
import { bucket, datedItem, radar } from './support/dated_items';
import { type HostAnswer, type HostCall, stubHost } from './support/fake_host';
import { served } from './support/served_definitions';
import { settle } from './support/settle';

let root: HTMLElement;
let shell: ShellApi;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date(2026, 11, 14, 0, 5));
  document.body.innerHTML = '<div id="racine"></div>';
  root = document.getElementById('racine') as HTMLElement;
});

afterEach(() => {
  act(() => render(null, root));
  vi.unstubAllGlobals();
  vi.useRealTimers();
  installRecordsBackend(null);
});

async function show(answer: HostAnswer): Promise<HostCall[]> {
  const calls = stubHost({ radar_echeances: answer });
  shell = {
    contexte: served.contexte,
    viewport: { phone: false, width: 1280 },
    sessionLost: vi.fn(),
    openRecord: vi.fn(),
    goToScreen: vi.fn(),
  } as unknown as ShellApi;
  act(() => render(h(ShellContext.Provider, { value: shell }, h(DeadlineRadar, {})), root));
  await settle();
  return calls;
}

const column = (key: string) => root.querySelector(`.radar-${key}`) as HTMLElement;
const texts = (element: Element, selector: string) =>
  [...element.querySelectorAll(selector)].map((found) => found.textContent);

describe('deadline radar', () => {
  it('asks for the local day and shows each count with its first items', async () => {
    const late = datedItem({ id: 'aud-9', libelle: 'AUD-2026-0009', date: '2026-12-01', statut: 'Renvoyée' });
    const due = datedItem({
      moduleId: 'module1',
      table: 'dossiers',
      id: 'dos-1',
      libelle: 'DOS-2026-0001',
      icone: 'dossier',
      statut: 'En cours',
      champ: 'date_ouverture',
      libelleChamp: "Date d'ouverture",
      heure: '14:00',
      genre: "Date d'ouverture",
      titre: 'M. Serge Mabiala',
      details: '',
    });
    const reminder = datedItem({
      id: 'aud-3',
      date: '2026-12-18',
      preEcheance: true,
      libelleChamp: 'Échéance / Renvoi',
      genre: 'Rappel · Échéance',
    });
    const calls = await show(() => ({
      status: 200,
      body: {
        ok: true,
        resultat: radar({ enRetard: bucket([late], 7), aujourdhui: bucket([due]), septJours: bucket([reminder]) }),
      },
    }));
    expect(calls).toEqual([{ commande: 'radar_echeances', body: { aujourdhui: '2026-12-14', premiers: 4 } }]);
    expect(texts(root, '.radar-colonne h3')).toEqual(['En retard7', "Aujourd'hui1", '7 jours1', '30 jours0']);
    expect(texts(column('enRetard'), '.echeance-libelle')).toEqual(['DOS-2026-0001 · M. Mabiala']);
    expect(texts(column('enRetard'), '.echeance-nature')).toEqual(['01/12/2026Audience']);
    expect(texts(column('enRetard'), '.echeance-details')).toEqual([
      'TGI · 2e Chambre civile — Mise en état — AUD-2026-0001',
    ]);
    expect(texts(column('enRetard'), '.badge-statut')).toEqual(['Renvoyée']);
    expect(column('enRetard').querySelector('.radar-plus')?.textContent).toBe('+ 6 autres');
    expect(texts(column('aujourdhui'), '.echeance-nature')).toEqual(["14/12/2026 à 14:00Date d'ouverture"]);
    expect(texts(column('aujourdhui'), '.echeance-details')).toEqual([]);
    expect(column('aujourdhui').querySelector('.echeance')?.classList.contains('echeance-module-1')).toBe(true);
    expect(texts(column('septJours'), '.echeance-nature')).toEqual(['18/12/2026Rappel · Échéance']);
    expect(column('trenteJours').querySelector('.radar-vide')?.textContent).toBe('Rien dans les 30 jours.');
    act(() => (column('enRetard').querySelector('.echeance') as HTMLElement).click());
    expect(shell.openRecord).toHaveBeenCalledWith('module2', 'aud-9');
  });

  it('says plainly when nothing is due', async () => {
    await show(() => ({ status: 200, body: { ok: true, resultat: radar() } }));
    expect(texts(root, '.radar-vide')).toEqual([
      'Rien en retard.',
      "Rien aujourd'hui.",
      'Rien dans les 7 jours.',
      'Rien dans les 30 jours.',
    ]);
    expect(root.querySelectorAll('.echeance')).toHaveLength(0);
  });

  it.each([
    ['an error of the host', { status: 400, body: { ok: false, erreur: 'Base indisponible.' } }, 'Base indisponible.'],
    ['an answer of the wrong shape', { status: 200, body: { ok: true, resultat: { enRetard: 3 } } }, "Réponse inattendue de l'application hôte (radar_echeances)."],
  ])('shows %s instead of the counts', async (_case, answer, message) => {
    await show(() => answer);
    expect(root.querySelector('.radar-etat')?.textContent).toBe(message);
    expect(root.querySelector('.radar-colonnes')).toBeNull();
  });

  it("gives a collaborator's device the principal-only message without calling anyone", async () => {
    installRecordsBackend({} as RecordsBackend);
    const calls = await show(() => ({ status: 200, body: { ok: true, resultat: radar() } }));
    expect(calls).toEqual([]);
    expect(root.querySelector('.radar-etat')?.textContent).toBe(PRINCIPAL_ONLY);
  });

  it('reads the radar again when the records are recounted', async () => {
    const calls = await show(() => ({ status: 200, body: { ok: true, resultat: radar() } }));
    const recounted = { ...shell, comptages: { module2: 3 } };
    act(() => render(h(ShellContext.Provider, { value: recounted }, h(DeadlineRadar, {})), root));
    await settle();
    expect(calls.map((call) => call.commande)).toEqual(['radar_echeances', 'radar_echeances']);
  });

  it('hands a lost session to the shell', async () => {
    await show(() => ({ status: 401, body: { ok: false, erreur: 'Session expirée.' } }));
    expect(shell.sessionLost).toHaveBeenCalled();
  });
});
