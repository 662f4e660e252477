// @vitest-environment happy-dom
import { h, render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { SecondaryBanner } from '../../src/secondary/secondary_banner';

let root: HTMLElement;

beforeEach(() => {
  document.body.innerHTML = '<div id="racine"></div>';
  root = document.getElementById('racine') as HTMLElement;
});

afterEach(() => act(() => render(null, root)));

const compte = {
  id: 'c1',
  identifiant: 'awa',
  nom_complet: 'Awa Diallo',
  role: 'operateur',
  libelle_role: 'Opérateur',
  actif: true,
};

describe('secondary banner', () => {
  it.each([
    [true, 0, '#1D3F91', 'Connecté au Wi-Fi équipe · Awa Diallo (Opérateur)', null],
    [false, 0, '#B45309', 'Hors ligne (brouillons locaux actifs) · Awa Diallo (Opérateur)', null],
    [false, 3, '#B45309', 'Hors ligne (brouillons locaux actifs) · Awa Diallo (Opérateur) · 3 opération(s) en attente', ' · 3 opération(s) en attente'],
    [true, 1, '#1D3F91', 'Connecté au Wi-Fi équipe · Awa Diallo (Opérateur) · 1 opération(s) en attente', ' · 1 opération(s) en attente'],
  ])('online %s with %i waiting: %s', (enLigne, enAttente, colour, texte, gras) => {
    const onSynchronise = vi.fn();
    const onDisconnect = vi.fn();
    act(() =>
      render(h(SecondaryBanner, { enLigne, compte, enAttente, busy: false, onSynchronise, onDisconnect }), root),
    );
    const banner = root.querySelector('[role="status"]') as HTMLElement;
    expect(banner.getAttribute('aria-label')).toBe('Connexion Wi-Fi équipe');
    expect(banner.style.background).toBe(colour);
    expect(banner.querySelector('span')?.textContent).toBe(texte);
    expect(banner.querySelector('strong')?.textContent ?? null).toBe(gras);
    const buttons = [...banner.querySelectorAll('button')];
    expect(buttons.map((button) => button.textContent)).toEqual(['Synchroniser', 'Déconnexion']);
    act(() => buttons[0]?.click());
    act(() => buttons[1]?.click());
    expect(onSynchronise).toHaveBeenCalledTimes(1);
    expect(onDisconnect).toHaveBeenCalledTimes(1);
  });
});
