// @vitest-environment happy-dom
import { h, render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { HomeScreen } from '../src/screens/accueil/home_screen';
import { type ShellApi, ShellContext } from '../src/shell/shell_context';
import { a4Document } from './support/a4_documents';
import { served } from './support/served_definitions';
import { settle } from './support/settle';

let root: HTMLElement;
let calls: { commande: string; body: Record<string, unknown> }[];
let saveAnswer: { status: number; body: unknown };

beforeEach(() => {
  document.body.innerHTML = '<div id="racine"></div>';
  root = document.getElementById('racine') as HTMLElement;
  calls = [];
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string, init: RequestInit) => {
      const commande = url.replace('/api/hote/', '');
      const body = JSON.parse(String(init.body)) as Record<string, unknown>;
      calls.push({ commande, body });
      if (commande === 'enregistrer_pdf') return new Response(JSON.stringify(saveAnswer.body), { status: saveAnswer.status });
      const document = a4Document({ titre: 'Rapport de synthèse — Cabinet', orientation: body['orientation'] as 'portrait' });
      return new Response(JSON.stringify({ ok: true, resultat: document }), { status: 200 });
    }),
  );
});

afterEach(() => {
  act(() => render(null, root));
  vi.unstubAllGlobals();
});

function home() {
  const shell = {
    contexte: { ...served.contexte, structure: { nomOrganisme: 'Cabinet', devise: 'FCFA', paysCode: 'CG' } },
    compte: { nom_complet: 'Maître', libelle_role: 'Propriétaire' },
    permissions: { peutEcrire: true },
    comptages: { module1: 3 },
    viewport: { phone: false, width: 1280 },
    refreshCounts: vi.fn(async () => undefined),
    sessionLost: vi.fn(),
    openModule: vi.fn(),
    setDocumentBack: vi.fn(),
    secondaire: null,
  } as unknown as ShellApi;
  act(() => render(h(ShellContext.Provider, { value: shell }, h(HomeScreen, {})), root));
}

const button = (name: string) =>
  [...root.querySelectorAll('button')].find((candidate) => candidate.textContent?.trim() === name) as HTMLButtonElement;
describe('home synthesis report', () => {
  it('opens the synthesis in portrait and says where its PDF went, without naming the orientation', async () => {
    saveAnswer = { status: 200, body: { ok: true, resultat: { chemin: '/docs/Synthese-lex-portrait.pdf', nomFichier: 'Synthese-lex-portrait.pdf' } } };
    home();
    await act(async () => button('Rapport PDF / Imprimer la synthèse').click());
    await settle();
    // The deadline radar reads its counts when the screen opens.
    expect(calls.filter((call) => call.commande !== 'radar_echeances')[0]).toEqual({ commande: 'composer_document', body: { document: 'synthese', orientation: 'portrait' } });
    expect(root.querySelector('.a4-titre')?.textContent).toBe('Rapport de synthèse — Cabinet');
    await act(async () => button('Enregistrer PDF').click());
    await settle();
    expect(calls.at(-1)).toEqual({ commande: 'enregistrer_pdf', body: { document: 'synthese', orientation: 'portrait', action: 'enregistrer' } });
    expect(root.querySelector('.visualiseur-statut')?.textContent).toBe('Fichier enregistré dans : /docs/Synthese-lex-portrait.pdf');
  });

  it('falls back to its own text when the save answers no path', async () => {
    saveAnswer = { status: 200, body: { ok: true, resultat: { chemin: '', nomFichier: '' } } };
    home();
    await act(async () => button('Rapport PDF / Imprimer la synthèse').click());
    await settle();
    await act(async () => button('Enregistrer PDF').click());
    await settle();
    expect(root.querySelector('.visualiseur-statut')?.textContent).toBe('PDF enregistré.');
  });

  it('switches the orientation of the open synthesis', async () => {
    home();
    await act(async () => button('Rapport PDF / Imprimer la synthèse').click());
    await settle();
    await act(async () => button('Paysage').click());
    await settle();
    expect(calls.at(-1)?.body).toEqual({ document: 'synthese', orientation: 'landscape' });
    expect(root.querySelector('.a4-feuille.landscape')).not.toBeNull();
  });
});
