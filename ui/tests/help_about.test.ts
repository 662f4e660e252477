// @vitest-environment happy-dom
import { h, render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ModuleDefinition } from '../src/host/types';
import { LAST_SEEN_VERSION_KEY, WELCOME_VERSION_KEY } from '../src/lib/update_reminder';
import { HomeScreen } from '../src/screens/accueil/home_screen';
import { HelpScreen } from '../src/screens/aide/help_screen';
import { requiredFieldLabels } from '../src/screens/aide/help_model';
import { AboutScreen } from '../src/screens/apropos/about_screen';
import { REMINDER_TOOLTIP } from '../src/lib/update_reminder';
import { a4Document } from './support/a4_documents';
import { stubHost } from './support/fake_host';
import { served } from './support/served_definitions';
import { screenEntryPlaces } from './support/screen_entries';
import { buttonNamed, OWNER_RIGHTS, renderInShell, shellStub } from './support/shell_stub';
import { settle } from './support/settle';

let root: HTMLElement;
const VERSION = served.contexte.profil.version;

beforeEach(() => {
  document.body.innerHTML = '<div id="racine"></div>';
  root = document.getElementById('racine') as HTMLElement;
  localStorage.clear();
});

afterEach(() => {
  act(() => render(null, root));
  vi.unstubAllGlobals();
});

const COLLABORATOR = { secondaire: { enLigne: true } };
const texts = (selector: string) => [...root.querySelectorAll(selector)].map((element) => element.textContent);

describe('help screen', () => {
  it('starts on "Prise en main" with its three numbered cards and the support number', () => {
    renderInShell(root, shellStub(), h(HelpScreen, {}));
    expect(root.querySelector('#aide-titre')?.textContent).toBe(`Aide interactive hors ligne — ${served.contexte.profil.nom}`);
    expect(root.querySelector('.aide-entete strong')?.textContent).toBe('+242 06 600 00 00');
    expect(texts('.aide-carte h3')).toEqual([
      '1. Travail 100 % hors ligne et données locales',
      '2. Mises à jour ponctuelles et journal des nouveautés',
      '3. Sauvegardes chiffrées et sécurité',
    ]);
    expect(buttonNamed(root, 'Prise en main')?.getAttribute('aria-pressed')).toBe('true');
    expect(texts('.aide-sujets .bouton-bascule')).toEqual(['Prise en main', ...served.contexte.modules.map((module) => module.nomCourt)]);
  });

  it('opens the training screen, the update screen and a module', () => {
    const shell = shellStub();
    renderInShell(root, shell, h(HelpScreen, {}));
    act(() => buttonNamed(root, 'Ouvrir la Formation')?.click());
    act(() => buttonNamed(root, 'Ouvrir Mises à jour & Nouveautés')?.click());
    const module = served.contexte.modules[1] as ModuleDefinition;
    act(() => buttonNamed(root, module.nomCourt)?.click());
    expect(root.querySelector('.aide-carte h3')?.textContent).toBe(`Module : ${module.nom}`);
    act(() => buttonNamed(root, `Ouvrir ${module.nom}`)?.click());
    expect(vi.mocked(shell.goToScreen).mock.calls).toEqual([['formation'], ['mises_a_jour']]);
    expect(shell.openModule).toHaveBeenCalledWith(module.id);
  });

  it("lists a module's required fields in step 2, or its first four fields when none is required", () => {
    const module = served.contexte.modules[0] as ModuleDefinition;
    const required = module.champs.filter((field) => field.obligatoire).map((field) => field.libelle);
    expect(required.length).toBeGreaterThan(0);
    expect(requiredFieldLabels(module)).toBe(required.join(', '));
    const optional = { ...module, champs: module.champs.map((field) => ({ ...field, obligatoire: false })) };
    const modules = [optional, ...served.contexte.modules.slice(1)];
    const shell = shellStub();
    renderInShell(root, { ...shell, contexte: { ...shell.contexte, modules } }, h(HelpScreen, {}));
    act(() => buttonNamed(root, module.nomCourt)?.click());
    const step2 = root.querySelectorAll('.aide-etapes li')[1];
    const firstFour = module.champs.slice(0, 4).map((field) => field.libelle).join(', ');
    expect(step2?.textContent).toBe(`Renseignez les champs obligatoires : ${firstFour}.`);
    expect(step2?.querySelector('strong')?.textContent).toBe(firstFour);
  });

  it('opens the guide in the viewer and says where its PDF went', async () => {
    const calls = stubHost({
      composer_document: () => ({ status: 200, body: { ok: true, resultat: a4Document({ titre: 'Guide', orientation: 'portrait' }) } }),
      enregistrer_pdf: () => ({ status: 200, body: { ok: true, resultat: { chemin: '/docs/Guide-Aide-lex.pdf', nomFichier: 'Guide-Aide-lex.pdf' } } }),
    });
    renderInShell(root, shellStub(), h(HelpScreen, {}));
    await act(async () => buttonNamed(root, 'Guide PDF / Imprimer')?.click());
    await settle();
    expect(calls[0]).toEqual({ commande: 'composer_document', body: { document: 'guide', orientation: 'portrait' } });
    await act(async () => buttonNamed(root, 'Enregistrer PDF')?.click());
    await settle();
    expect(root.querySelector('.visualiseur-statut')?.textContent).toBe('Fichier enregistré dans : /docs/Guide-Aide-lex.pdf');
  });

  it('offers no update button on a collaborator device', () => {
    renderInShell(root, shellStub(COLLABORATOR), h(HelpScreen, {}));
    expect(buttonNamed(root, 'Ouvrir Mises à jour & Nouveautés')).toBeUndefined();
    expect(buttonNamed(root, 'Ouvrir la Formation')).toBeDefined();
  });
});

describe('about screen', () => {
  it('presents the application, its support line and its publisher', () => {
    const shell = shellStub();
    renderInShell(root, shell, h(AboutScreen, {}));
    expect(root.querySelector('#apropos-titre')?.textContent).toBe(`À propos — ${served.contexte.profil.nom}`);
    expect(root.querySelector('.apropos-finalite')?.textContent).toBe(served.contexte.profil.finalite);
    expect(texts('.apropos-faits div')).toEqual([
      `Version publique :${VERSION}`,
      'Assistance officielle TALMOR (WhatsApp) :+242 06 600 00 00',
      'Portail officiel :https://www.talmor.com',
    ]);
    expect(root.querySelector('.apropos-manager')?.textContent).toBe('Aurélien Mabiala');
    expect([...root.querySelectorAll('img')].map((image) => image.getAttribute('src'))).toEqual([
      'logos/lexora.svg',
      'marque/logo.svg',
      'marque/signature.svg',
      'marque/cachet.svg',
    ]);
    act(() => buttonNamed(root, 'Mises à jour & Nouveautés')?.click());
    expect(shell.goToScreen).toHaveBeenCalledWith('mises_a_jour');
  });

  it('offers no update button on a collaborator device', () => {
    renderInShell(root, shellStub(COLLABORATOR), h(AboutScreen, {}));
    expect(buttonNamed(root, 'Mises à jour & Nouveautés')).toBeUndefined();
  });
});

describe('post-update card on the home screen', () => {
  function home(shell = shellStub()) {
    stubHost({});
    renderInShell(root, shell, h(HomeScreen, {}));
    return shell;
  }

  it('greets a newer version, and "Fermer" removes it for good', () => {
    localStorage.setItem(LAST_SEEN_VERSION_KEY, '1.9.0');
    home();
    expect(root.querySelector('.carte-apres-maj h2')?.textContent).toBe(`Version ${VERSION} installée`);
    expect(root.querySelector('.carte-apres-maj')?.textContent).toContain("L'application fonctionne 100 % hors ligne.");
    act(() => buttonNamed(root, 'Fermer')?.click());
    expect(root.querySelector('.carte-apres-maj')).toBeNull();
    expect(localStorage.getItem(WELCOME_VERSION_KEY)).toBeNull();
    act(() => render(null, root));
    home();
    expect(root.querySelector('.carte-apres-maj')).toBeNull();
  });

  it('"Lire le journal des mises à jour" acknowledges and opens the update screen', () => {
    localStorage.setItem(LAST_SEEN_VERSION_KEY, '1.9.0');
    const shell = home();
    act(() => buttonNamed(root, 'Lire le journal des mises à jour')?.click());
    expect(shell.goToScreen).toHaveBeenCalledWith('mises_a_jour');
    expect(localStorage.getItem(LAST_SEEN_VERSION_KEY)).toBe(VERSION);
    expect(root.querySelector('.carte-apres-maj')).toBeNull();
  });

  it('shows no card after starting an older version', () => {
    localStorage.setItem(LAST_SEEN_VERSION_KEY, '9.0.0');
    home();
    expect(root.querySelector('.carte-apres-maj')).toBeNull();
  });

  it('opens the help from "Guide interactif"', () => {
    const shell = home();
    act(() => buttonNamed(root, 'Guide interactif')?.click());
    expect(shell.goToScreen).toHaveBeenCalledWith('aide');
  });
});

describe('menu entries', () => {
  const labels = (name: string) => ({ sideBar: name, modules: name, plus: name });

  it.each(screenEntryPlaces('accueil', labels('À propos')))('%s opens the about screen', (_where, label, make) => {
    const go = vi.fn();
    act(() => render(make(OWNER_RIGHTS, go) as never, root));
    act(() => buttonNamed(root, label)?.click());
    expect(go).toHaveBeenCalledWith('apropos');
  });

  it.each(screenEntryPlaces('accueil', { sideBar: 'Aide', modules: 'Aide interactive', plus: 'Aide' }))(
    '%s names the help %j',
    (_where, label, make) => {
      const go = vi.fn();
      act(() => render(make(OWNER_RIGHTS, go) as never, root));
      act(() => buttonNamed(root, label)?.click());
      expect(go).toHaveBeenCalledWith('aide');
    },
  );

  const updates = { sideBar: 'Mises à jour', modules: 'Mises à jour & Nouveautés', plus: 'Mises à jour & Nouveautés' };
  it.each(screenEntryPlaces('accueil', updates, { rappelMiseAJour: true }))(
    '%s shows the reminder dot beside %j while due',
    (_where, label, make) => {
      const go = vi.fn();
      act(() => render(make(OWNER_RIGHTS, go) as never, root));
      const entry = [...root.querySelectorAll('button')].find((button) => button.textContent?.startsWith(label));
      expect(entry?.querySelector('.rappel-maj')?.getAttribute('title')).toBe(REMINDER_TOOLTIP);
      act(() => entry?.click());
      expect(go).toHaveBeenCalledWith('mises_a_jour');
    },
  );

  it.each(screenEntryPlaces('accueil', updates))('%s shows no dot while not due', (_where, label, make) => {
    act(() => render(make(OWNER_RIGHTS, vi.fn()) as never, root));
    expect(buttonNamed(root, label)).toBeDefined();
    expect(root.querySelector('.rappel-maj')).toBeNull();
  });

  it.each(screenEntryPlaces('accueil', updates, { secondaire: true }))('%s offers no update entry to a collaborator', (_where, label, make) => {
    act(() => render(make(OWNER_RIGHTS, vi.fn()) as never, root));
    expect([...root.querySelectorAll('button')].some((button) => button.textContent?.startsWith(label))).toBe(false);
    expect(buttonNamed(root, 'À propos')).toBeDefined();
  });
});
