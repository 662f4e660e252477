// @vitest-environment happy-dom
import { h, render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { UpdateCheck } from '../src/host/types';
import { LAST_CHECK_KEY } from '../src/lib/update_reminder';
import { NewsJournal } from '../src/screens/mises_a_jour/news_journal';
import { UpdateScreen } from '../src/screens/mises_a_jour/update_screen';
import { type HostAnswer, stubHost } from './support/fake_host';
import { served } from './support/served_definitions';
import { buttonNamed, renderInShell, shellStub } from './support/shell_stub';
import { settle } from './support/settle';

let root: HTMLElement;
const VERSION = served.contexte.profil.version;
const DIGEST = 'ab12cd34ef56ab78cd90ef12ab34cd56ef78ab90cd12ef34ab56cd78ef90ab12';
const MANIFEST = { latest_version: '2.2.0', sha256_binaire: DIGEST, size_bytes: 13_107_200, download_url: 'https://www.talmor.com/x.deb' };

beforeEach(() => {
  document.body.innerHTML = '<div id="racine"></div>';
  root = document.getElementById('racine') as HTMLElement;
  localStorage.clear();
});

afterEach(() => {
  act(() => render(null, root));
  vi.unstubAllGlobals();
});

const ok = (resultat: unknown): HostAnswer => () => ({ status: 200, body: { ok: true, resultat } });
const refused = (status: number, erreur: string): HostAnswer => () => ({ status, body: { ok: false, erreur } });

function check(overrides: Partial<UpdateCheck>): HostAnswer {
  return ok({
    ok: true,
    miseAJourDisponible: false,
    versionActuelle: VERSION,
    derniereVersion: VERSION,
    message: '',
    manifesteRecu: true,
    ...overrides,
  });
}

const OFFERED = check({
  miseAJourDisponible: true,
  derniereVersion: '2.2.0',
  manifeste: MANIFEST,
  message: 'Nouvelle version 2.2.0 disponible et vérifiée. Vos données seront conservées intactes.',
});

const text = (selector: string) => root.querySelector(selector)?.textContent ?? null;

async function press(name: string) {
  const target = buttonNamed(root, name);
  if (target === undefined) throw new Error(`no button "${name}"`);
  await act(async () => target.click());
  await settle();
}

describe('update screen', () => {
  it('says the version and that nothing was checked yet', () => {
    renderInShell(root, shellStub(), h(UpdateScreen, {}));
    expect(text('#maj-titre')).toBe('Mises à jour & Nouveautés');
    expect(text('.maj-version-installee')).toBe(`Version installée : ${VERSION} · 100 % hors ligne par défaut`);
    expect(text('.maj-notice')).toContain(" Aucune connexion Internet automatique n'est jamais lancée sans votre accord.");
  });

  it('shows an unreachable maker as an error, clears the reminder, and checks again with "Réessayer"', async () => {
    const message =
      'Connexion Internet indisponible pour le moment. Vous pouvez continuer à travailler normalement sans Internet et réessayer plus tard.';
    const calls = stubHost({ verifier_mises_a_jour: check({ ok: false, manifesteRecu: false, message }) });
    const shell = shellStub({ rappelMiseAJour: true });
    renderInShell(root, shell, h(UpdateScreen, {}));
    await press('Vérifier les mises à jour');
    expect(text('.maj-erreur p')).toBe(message);
    expect(root.querySelector('.maj-statut')).toBeNull();
    expect(shell.clearUpdateReminder).toHaveBeenCalled();
    expect(localStorage.getItem(LAST_CHECK_KEY)).toBeNull();
    await press('Réessayer');
    expect(calls.map((call) => call.commande)).toEqual(['verifier_mises_a_jour', 'verifier_mises_a_jour']);
  });

  it('holds an offered update, stores the check, and installs it with its success message', async () => {
    const calls = stubHost({
      verifier_mises_a_jour: OFFERED,
      installer_mise_a_jour: ok({ ok: true, cheminLocal: '/tmp/lexora.deb', message: 'Paquet Linux vérifié (SHA-256 conforme) et lancé.' }),
    });
    renderInShell(root, shellStub(), h(UpdateScreen, {}));
    await press('Vérifier les mises à jour');
    expect(text('.maj-statut')).toBe('Nouvelle version 2.2.0 disponible et vérifiée. Vos données seront conservées intactes.');
    expect(text('.maj-offre-titre')).toBe('Nouvelle version 2.2.0 prête à installer');
    expect(text('.maj-offre-details')).toBe('Empreinte vérifiée : ab12cd34ef56ab78… · Taille : 12,5 Mo');
    expect(Number(localStorage.getItem(LAST_CHECK_KEY))).toBeGreaterThan(0);
    expect(text('.maj-version-installee')).toMatch(/^Version installée : .* · Dernière vérification : \d\d\/\d\d\/\d{4}$/);
    await press('Télécharger et installer v2.2.0');
    expect(calls.at(-1)).toEqual({ commande: 'installer_mise_a_jour', body: { manifeste: MANIFEST } });
    expect(text('.maj-statut')).toBe('Paquet Linux vérifié (SHA-256 conforme) et lancé.');
    expect(root.querySelector('.maj-erreur')).toBeNull();
    expect(root.querySelector('[role="progressbar"]')?.getAttribute('aria-valuenow')).toBe('100');
  });

  it.each([
    ['a refusal in the answer', ok({ ok: false, cheminLocal: '', message: 'Échec de la mise à jour Linux : Téléchargement interrompu. Appuyez sur Réessayer.' })],
    ['a refused command', refused(400, 'Téléchargement interrompu. Appuyez sur Réessayer.')],
  ])('shows %s as one error, and "Réessayer" installs again', async (_case, answer) => {
    const calls = stubHost({ verifier_mises_a_jour: OFFERED, installer_mise_a_jour: answer });
    renderInShell(root, shellStub(), h(UpdateScreen, {}));
    await press('Vérifier les mises à jour');
    await press('Télécharger et installer v2.2.0');
    expect(text('.maj-erreur p')).toBe('Échec de la mise à jour Linux : Téléchargement interrompu. Appuyez sur Réessayer.');
    await press('Réessayer');
    expect(calls.map((call) => call.commande)).toEqual(['verifier_mises_a_jour', 'installer_mise_a_jour', 'installer_mise_a_jour']);
  });

  it('forgets a held update when a later check finds none', async () => {
    let answer = OFFERED;
    stubHost({ verifier_mises_a_jour: (body) => answer(body) });
    renderInShell(root, shellStub(), h(UpdateScreen, {}));
    await press('Vérifier les mises à jour');
    answer = check({ message: `Votre application est à jour (version ${VERSION}). Vos données restent 100 % hors ligne.` });
    await press('Vérifier les mises à jour');
    expect(root.querySelector('.maj-offre')).toBeNull();
    expect(text('.maj-statut')).toBe(`Votre application est à jour (version ${VERSION}). Vos données restent 100 % hors ligne.`);
  });

  it('disables both buttons while checking', async () => {
    let release: (value: Response) => void = () => undefined;
    vi.stubGlobal('fetch', vi.fn(() => new Promise<Response>((resolve) => (release = resolve))));
    renderInShell(root, shellStub(), h(UpdateScreen, {}));
    await act(async () => buttonNamed(root, 'Vérifier les mises à jour')?.click());
    const checking = buttonNamed(root, 'Vérification…');
    expect(checking?.disabled).toBe(true);
    expect(text('.maj-statut')).toBe('Vérification ponctuelle auprès de TALMOR en cours…');
    await act(async () => release(new Response(JSON.stringify({ ok: false, erreur: 'Hors ligne.' }), { status: 500 })));
    await settle();
    expect(buttonNamed(root, 'Vérifier les mises à jour')?.disabled).toBe(false);
  });
});

describe('news journal', () => {
  const versions = served.contexte.profil.nouveautes;

  it('opens the running version first with all its entries', () => {
    act(() => render(h(NewsJournal, { versions }), root));
    const block = root.querySelector('details');
    expect(block?.open).toBe(true);
    expect(block?.querySelector('summary')?.textContent).toBe(`Version ${VERSION} — 01/12/2026 (Version actuelle)5 points`);
    expect(block?.querySelector('summary .maj-badge')?.classList.contains('vert')).toBe(true);
    expect(block?.querySelectorAll('li')).toHaveLength(5);
    expect(buttonNamed(root, 'Tout')?.getAttribute('aria-pressed')).toBe('true');
  });

  it('filtered on "Corrections" shows the block with "1 point" and its one orange entry', async () => {
    act(() => render(h(NewsJournal, { versions }), root));
    await act(async () => buttonNamed(root, 'Corrections')?.click());
    const blocks = root.querySelectorAll('details');
    expect(blocks).toHaveLength(1);
    expect(blocks[0]?.querySelector('summary .maj-badge')?.textContent).toBe('1 point');
    const entries = blocks[0]?.querySelectorAll('li') ?? [];
    expect(entries).toHaveLength(1);
    expect(entries[0]?.querySelector('.maj-badge.orange')?.textContent).toBe('Corrections');
  });

  it('leaves out a version with no entry of the category and greys older versions', async () => {
    const older = { version: '2.0.0', date: '01/06/2026', resume: 'Première version.', changements: [{ categorie: 'Améliorations' as const, texte: 'Plus rapide.' }] };
    act(() => render(h(NewsJournal, { versions: [...versions, older] }), root));
    const summaries = [...root.querySelectorAll('summary')];
    expect(summaries[1]?.textContent).toBe('Version 2.0.0 — 01/06/2026' + '1 point');
    expect(summaries[1]?.querySelector('.maj-badge')?.classList.contains('gris')).toBe(true);
    expect(root.querySelectorAll('details')[1]?.open).toBe(false);
    await act(async () => buttonNamed(root, 'Nouveautés')?.click());
    expect(root.querySelectorAll('details')).toHaveLength(1);
  });
});
