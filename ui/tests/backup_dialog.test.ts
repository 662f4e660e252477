// @vitest-environment happy-dom
import { h, render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { BackupActions } from '../src/screens/parametres/backup_actions';
import { BackupDialog } from '../src/screens/parametres/backup_dialog';
import type { Structure } from '../src/host/types';
import type { BackupMode } from '../src/screens/parametres/backup_model';
import { type ShellApi, ShellContext } from '../src/shell/shell_context';
import { type HostAnswer, type HostCall, stubHost } from './support/fake_host';
import { settle } from './support/settle';

let root: HTMLElement;
let calls: HostCall[];
let answers: Record<string, HostAnswer>;

beforeEach(() => {
  document.body.innerHTML = '<div id="racine"></div>';
  root = document.getElementById('racine') as HTMLElement;
  answers = {};
  calls = stubHost(answers);
});

afterEach(() => {
  act(() => render(null, root));
  vi.unstubAllGlobals();
});

const PHRASE = 'cheval-batterie';
const DEPOT = '0123456789abcdef0123456789abcdef';
const INVALID = 'Phrase secrète incorrecte ou fichier de sauvegarde invalide.';
// The organisation record a restore answers, whole as the host sends it.
const RESTORED: Structure = {
  nomOrganisme: 'Cabinet Restauré',
  niveaux: [],
  paysCode: 'CG',
  devise: 'FCFA',
  mentionsDroite: 'République du Congo',
  villeSignature: 'Brazzaville',
  signataireTitre: 'Maître',
  signataireNom: 'Jean Okemba',
  signataireFonction: 'Avocat au Barreau',
  afficherLogo: false,
  apposerSignature: false,
  apposerCachet: false,
};
const backupFile = () => new File(['{"version": 1}'], 'lex-sauvegarde-1.talmor.json', { type: 'application/json' });
const restoreMode = (): BackupMode => ({ type: 'restore', file: backupFile() });

const ok = (resultat: unknown) => () => ({ status: 200, body: { ok: true, resultat } });
const refused = (status: number, erreur: string) => () => ({ status, body: { ok: false, erreur } });

function open(mode: BackupMode) {
  const props = {
    mode,
    onCancel: vi.fn(),
    onDone: vi.fn(),
    afterRestore: vi.fn(async () => undefined),
    onSessionLost: vi.fn(),
  };
  act(() => render(h(BackupDialog, props), root));
  return props;
}

function field(): HTMLInputElement {
  return root.querySelector('#sauvegarde-phrase') as HTMLInputElement;
}

function type(text: string) {
  act(() => {
    field().value = text;
    field().dispatchEvent(new Event('input', { bubbles: true }));
  });
}

function button(text: string): HTMLButtonElement {
  const found = Array.from(root.querySelectorAll('button')).find((b) => b.textContent?.trim() === text);
  if (found === undefined) throw new Error(`no button ${text}`);
  return found;
}

function press(text: string) {
  act(() => button(text).click());
}

const errorLine = () => root.querySelector('[role="alert"]')?.textContent ?? null;

describe('backup dialog', () => {
  it('is named for the backup and titled for its mode', () => {
    open({ type: 'export' });
    const panel = root.querySelector('[role="dialog"]') as HTMLElement;
    expect(document.getElementById(panel.getAttribute('aria-labelledby') ?? '')?.textContent).toBe(
      'Sauvegarde chiffrée AES-256-GCM',
    );
    expect(panel.querySelector('h2')?.textContent).toBe('Exporter une sauvegarde chiffrée');
    expect(field().type).toBe('password');
    expect(field().placeholder).toBe('6 caractères minimum');
    act(() => render(null, root));
    open(restoreMode());
    expect(root.querySelector('h2')?.textContent).toBe('Restaurer une sauvegarde chiffrée');
  });

  it.each([
    ['export', 'Chiffrer et enregistrer', (): BackupMode => ({ type: 'export' })],
    ['restore', 'Déchiffrer et restaurer', restoreMode],
  ])('%s: refuses a passphrase under 6 characters without calling the host; typing clears the error', async (_, action, mode) => {
    answers['exporter_sauvegarde'] = ok({ chemin: '/d/x.json', nomFichier: 'x.json' });
    answers['deposer_fichier'] = ok({ depot: DEPOT, octets: 14 });
    const props = open(mode());
    // Five characters, one of them outside the BMP: six UTF-16 units.
    type('abcd😀');
    press(action);
    await settle();
    expect(errorLine()).toBe('La phrase secrète doit contenir au moins 6 caractères.');
    expect(calls).toEqual([]);
    expect(props.onDone).not.toHaveBeenCalled();
    type('abcd😀e');
    expect(errorLine()).toBeNull();
  });

  it('exports and closes with the path of the saved file', async () => {
    answers['exporter_sauvegarde'] = ok({ chemin: '/docs/Lexora/lex-sauvegarde-1.talmor.json', nomFichier: 'x' });
    const props = open({ type: 'export' });
    type(PHRASE);
    press('Chiffrer et enregistrer');
    await settle();
    expect(calls).toEqual([{ commande: 'exporter_sauvegarde', body: { phrase: PHRASE } }]);
    expect(props.onDone).toHaveBeenCalledWith(
      'Sauvegarde chiffrée AES-256-GCM créée. Fichier enregistré dans : /docs/Lexora/lex-sauvegarde-1.talmor.json',
      false,
    );
  });

  it.each([
    [
      'a saving failure closes with the saving error alone',
      'Écriture fichier impossible : No space left on device',
      "Échec d'enregistrement Windows : Écriture fichier impossible : No space left on device",
      true,
    ],
    [
      'a folder failure closes likewise',
      'Création dossier impossible : Permission denied',
      "Échec d'enregistrement Windows : Création dossier impossible : Permission denied",
      true,
    ],
    ['another failure stays with its text', 'Base de données indisponible.', 'Base de données indisponible.', false],
    ['a failure without text stays with the default', '', 'Échec de la sauvegarde.', false],
  ])('export: %s', async (_, erreur, shown, closes) => {
    answers['exporter_sauvegarde'] = refused(500, erreur);
    const props = open({ type: 'export' });
    type(PHRASE);
    press('Chiffrer et enregistrer');
    await settle();
    if (closes) {
      expect(props.onDone).toHaveBeenCalledWith(shown, true);
    } else {
      expect(props.onDone).not.toHaveBeenCalled();
      expect(errorLine()).toBe(shown);
      expect(button('Chiffrer et enregistrer').disabled).toBe(false);
    }
  });

  it('shows the work in progress and cannot be left meanwhile', async () => {
    answers['exporter_sauvegarde'] = ok({ chemin: '/d/x.json', nomFichier: 'x.json' });
    const props = open({ type: 'export' });
    type(PHRASE);
    press('Chiffrer et enregistrer');
    expect(root.querySelector('[role="status"]')?.textContent).toBe('Chiffrement en cours…');
    expect(button('Annuler').disabled).toBe(true);
    expect(button('Chiffrer et enregistrer').disabled).toBe(true);
    act(() => {
      field().dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    });
    expect(props.onCancel).not.toHaveBeenCalled();
    await settle();
    expect(props.onDone).toHaveBeenCalledTimes(1);
  });

  it('restores: deposits the file, names the deposit, takes the structure over, then closes', async () => {
    const structure = RESTORED;
    const message = 'Sauvegarde restaurée : 5 module(s), 15 fiche(s).';
    answers['deposer_fichier'] = ok({ depot: DEPOT, octets: 14 });
    answers['restaurer_sauvegarde'] = ok({ modules: 5, fiches: 15, structure, message });
    const mode = restoreMode();
    const props = open(mode);
    type(PHRASE);
    press('Déchiffrer et restaurer');
    expect(root.querySelector('[role="status"]')?.textContent).toBe('Restauration en cours…');
    await settle();
    expect(calls).toEqual([
      { commande: 'deposer_fichier', body: { fichier: mode.type === 'restore' ? mode.file : null } },
      { commande: 'restaurer_sauvegarde', body: { phrase: PHRASE, depot: DEPOT } },
    ]);
    expect(props.afterRestore).toHaveBeenCalledWith(structure);
    expect(props.onDone).toHaveBeenCalledWith(message, false);
    expect(props.afterRestore.mock.invocationCallOrder[0]).toBeLessThan(props.onDone.mock.invocationCallOrder[0] ?? 0);
  });

  it('stays open on a failed restore and sends the file again on the next try', async () => {
    answers['deposer_fichier'] = ok({ depot: DEPOT, octets: 14 });
    answers['restaurer_sauvegarde'] = refused(400, INVALID);
    const props = open(restoreMode());
    type('mauvaise phrase');
    press('Déchiffrer et restaurer');
    await settle();
    expect(errorLine()).toBe(INVALID);
    expect(props.onDone).not.toHaveBeenCalled();
    expect(props.afterRestore).not.toHaveBeenCalled();
    expect(button('Déchiffrer et restaurer').disabled).toBe(false);
    press('Déchiffrer et restaurer');
    await settle();
    expect(calls.map((call) => call.commande)).toEqual([
      'deposer_fichier',
      'restaurer_sauvegarde',
      'deposer_fichier',
      'restaurer_sauvegarde',
    ]);
  });

  it('stays open with the reason when the file cannot be deposited', async () => {
    answers['deposer_fichier'] = refused(413, 'Fichier trop volumineux : 1024 Mio au plus.');
    const props = open(restoreMode());
    type(PHRASE);
    press('Déchiffrer et restaurer');
    await settle();
    expect(errorLine()).toBe('Fichier trop volumineux : 1024 Mio au plus.');
    expect(calls.map((call) => call.commande)).toEqual(['deposer_fichier']);
    expect(props.onDone).not.toHaveBeenCalled();
  });

  it('hands a lost session to the shell', async () => {
    answers['exporter_sauvegarde'] = refused(401, 'Session inconnue.');
    const props = open({ type: 'export' });
    type(PHRASE);
    press('Chiffrer et enregistrer');
    await settle();
    expect(props.onSessionLost).toHaveBeenCalledTimes(1);
    expect(props.onDone).not.toHaveBeenCalled();
  });
});

describe('backup buttons of the settings screen', () => {
  function showButtons() {
    const shell = {
      setStructure: vi.fn(),
      refreshCounts: vi.fn(async () => undefined),
      sessionLost: vi.fn(),
    };
    const say = vi.fn();
    const showError = vi.fn();
    act(() =>
      render(
        h(ShellContext.Provider, { value: shell as unknown as ShellApi }, h(BackupActions, { say, showError })),
        root,
      ),
    );
    return { shell, say, showError };
  }

  function choose(file: File) {
    const input = root.querySelector('input[type="file"]') as HTMLInputElement;
    expect(input.accept).toBe('application/json,.json');
    Object.defineProperty(input, 'files', { value: [file], configurable: true });
    // What the chooser holds, until the page clears it.
    const chosen = { value: `C:\\fakepath\\${file.name}` };
    Object.defineProperty(input, 'value', {
      get: () => chosen.value,
      set: (value: string) => {
        chosen.value = value;
      },
      configurable: true,
    });
    act(() => {
      input.dispatchEvent(new Event('change', { bubbles: true }));
    });
    return chosen;
  }

  it.each([
    ['takes the restored organisation record over', RESTORED],
    ['keeps the organisation record when the file held none', null],
  ])('restore %s, recounts, then says what it restored', async (_, structure) => {
    const message = 'Sauvegarde restaurée : 5 module(s), 15 fiche(s).';
    answers['deposer_fichier'] = ok({ depot: DEPOT, octets: 14 });
    answers['restaurer_sauvegarde'] = ok({ modules: 5, fiches: 15, structure, message });
    const { shell, say } = showButtons();
    expect(root.querySelector('[role="dialog"]')).toBeNull();
    const chooser = choose(backupFile());
    // Cleared so that choosing the same file again is noticed.
    expect(chooser.value).toBe('');
    expect(root.querySelector('h2')?.textContent).toBe('Restaurer une sauvegarde chiffrée');
    type(PHRASE);
    press('Déchiffrer et restaurer');
    await settle();
    if (structure === null) expect(shell.setStructure).not.toHaveBeenCalled();
    else expect(shell.setStructure).toHaveBeenCalledWith(structure);
    expect(shell.refreshCounts).toHaveBeenCalledTimes(1);
    expect(say).toHaveBeenCalledWith(message);
    expect(root.querySelector('[role="dialog"]')).toBeNull();
  });

  it('closing discards the passphrase', () => {
    showButtons();
    press('Exporter sauvegarde AES-256-GCM');
    type(PHRASE);
    press('Annuler');
    expect(root.querySelector('[role="dialog"]')).toBeNull();
    press('Exporter sauvegarde AES-256-GCM');
    expect(field().value).toBe('');
  });
});
