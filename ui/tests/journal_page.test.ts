// @vitest-environment happy-dom
import { h, render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { JournalPage } from '../src/screens/journal/journal_page';
import { type ShellApi, ShellContext } from '../src/shell/shell_context';
import { settle, settleUntil } from './support/settle';

const ENTRY = {
  id: 'e1',
  horodatage: '2026-12-13T09:30:01.234Z',
  utilisateur: 'maitre',
  action: 'INITIALISATION',
  cible: 'appareil_maitre',
  details: 'Cabinet',
  hash_precedent: '0'.repeat(64),
  hash_courant: 'a'.repeat(64),
};

let root: HTMLElement;
let requests: { commande: string; body: unknown }[];

beforeEach(() => {
  document.body.innerHTML = '<div id="racine"></div>';
  root = document.getElementById('racine') as HTMLElement;
  requests = [];
  // The host: the journal and its check answer; composing the document is refused.
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string, init: { body: string }) => {
      const commande = url.replace('/api/hote/', '');
      requests.push({ commande, body: JSON.parse(init.body) });
      const answers: Record<string, unknown> = {
        lire_journal: { ok: true, resultat: [ENTRY] },
        verifier_journal: { ok: true, resultat: { intact: true, total: 1, message: 'Chaîne SHA-256 intacte (1 entrées).' } },
        composer_document: { ok: false, erreur: 'Composition impossible.' },
      };
      return new Response(JSON.stringify(answers[commande]), { status: commande === 'composer_document' ? 500 : 200 });
    }),
  );
});

afterEach(() => {
  act(() => render(null, root));
  vi.unstubAllGlobals();
});

// Only what the page reads of the shell.
const shell = { sessionLost: vi.fn() } as Partial<ShellApi> as ShellApi;

// Host answers go through a few promise steps; the screen is ready once it lists the entry.
async function untilListed() {
  await settleUntil(() => root.querySelector('tbody tr') !== null, 'the listed entry');
}

function button(text: string): HTMLButtonElement {
  const found = Array.from(root.querySelectorAll('button')).find((b) => b.textContent?.trim() === text);
  if (found === undefined) throw new Error(`no button ${text}`);
  return found;
}

describe('journal page', () => {
  it('asks for the landscape journal document, verified once the chain was checked', async () => {
    await settle(() => render(h(ShellContext.Provider, { value: shell }, h(JournalPage, {})), root));
    await untilListed();
    await settle(() => button('Imprimer').click());
    await settle(() => button("Vérifier l'intégrité SHA-256").click());
    await settle(() => button('Aperçu & PDF A4').click());
    const documents = requests.filter(({ commande }) => commande === 'composer_document').map(({ body }) => body);
    expect(documents).toEqual([
      { document: 'journal', orientation: 'landscape', verifie: false },
      { document: 'journal', orientation: 'landscape', verifie: true },
    ]);
    const shown = Array.from(root.querySelectorAll('[role="status"]')).map((node) => node.textContent);
    expect(shown).toEqual(['Chaîne SHA-256 intacte (1 entrées).', 'Composition impossible.']);
  });
});
