// @vitest-environment happy-dom
import { type ComponentChild, h, render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { RolePermissions } from '../src/host/types';
import { TeamScreen } from '../src/screens/equipe/team_screen';
import { screenAllowed } from '../src/shell/navigation';
import { SCREENS } from '../src/shell/screens';
import { type ShellApi, ShellContext } from '../src/shell/shell_context';
import { screenEntryPlaces } from './support/screen_entries';

let root: HTMLElement;

beforeEach(() => {
  document.body.innerHTML = '<div id="racine"></div>';
  root = document.getElementById('racine') as HTMLElement;
});

afterEach(() => {
  act(() => render(null, root));
});

function show(node: ComponentChild) {
  act(() => render(node, root));
}

const buttonTexts = () => Array.from(root.querySelectorAll('button')).map((b) => b.textContent?.trim());

function button(text: string): HTMLButtonElement {
  const found = Array.from(root.querySelectorAll('button')).find((b) => b.textContent?.trim() === text);
  if (found === undefined) throw new Error(`no button ${text}`);
  return found;
}

describe('team screen', () => {
  it('holds the sync package section under the screen message line, alone without the team right', () => {
    const setMessageEquipe = vi.fn();
    const shell = {
      messageEquipe: { texte: 'Conflit résolu sur DOS-2026-0 (version locale conservée).', erreur: false },
      setMessageEquipe,
      permissions: { peutGererEquipe: false } as RolePermissions,
    } as Partial<ShellApi> as ShellApi;
    show(h(ShellContext.Provider, { value: shell }, h(TeamScreen, {})));
    expect(SCREENS.equipe.titreDefaut).toBe('Équipe & Wi-Fi local');
    expect(root.querySelector('h2')?.textContent).toBe('Paquet de synchronisation');
    expect(root.querySelector('.zone-message p')?.textContent).toBe('Conflit résolu sur DOS-2026-0 (version locale conservée).');
    expect(buttonTexts()).toEqual(['Fermer', 'Exporter paquet sync (.json)', 'Importer paquet sync (.json)']);
    act(() => button('Fermer').click());
    expect(setMessageEquipe).toHaveBeenCalledWith(null);
  });
});

describe('team entries of the shell', () => {
  const rights: RolePermissions = {
    peutEcrire: true,
    peutSupprimer: true,
    peutGererEquipe: true,
    peutGererParametres: false,
    peutVoirAudit: false,
  };

  it('are reserved to roles that may manage the team', () => {
    expect(screenAllowed('equipe', rights)).toBe(true);
    expect(screenAllowed('equipe', { ...rights, peutGererEquipe: false })).toBe(false);
  });

  it.each(screenEntryPlaces('accueil', { sideBar: 'Équipe', modules: 'Équipe & Wi-Fi', plus: 'Équipe & Wi-Fi' }))('%s names it %j and opens it', (_where, label, make) => {
    const go = vi.fn();
    show(make(rights, go));
    act(() => button(label).click());
    expect(go).toHaveBeenCalledWith('equipe');
    show(make({ ...rights, peutGererEquipe: false }, go));
    expect(buttonTexts()).not.toContain(label);
  });
});
