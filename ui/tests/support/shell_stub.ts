import { type ComponentChild, h, render } from 'preact';
import { act } from 'preact/test-utils';
import { vi } from 'vitest';
import type { RolePermissions } from '../../src/host/types';
import { type ShellApi, ShellContext } from '../../src/shell/shell_context';
import { served } from './served_definitions';

export const OWNER_RIGHTS: RolePermissions = {
  peutEcrire: true,
  peutSupprimer: true,
  peutGererEquipe: true,
  peutGererParametres: true,
  peutVoirAudit: true,
};

// The shell a hosted screen sees, on the principal unless `secondaire` says
// otherwise; navigation and session calls are spies.
export function shellStub(overrides: Partial<ShellApi> = {}): ShellApi {
  return {
    contexte: {
      ...served.contexte,
      structure: { nomOrganisme: 'Cabinet', devise: 'FCFA', paysCode: 'CG' },
      comptes: [],
      session: null,
    },
    compte: { id: 'u1', identifiant: 'maitre', nom_complet: 'Maître', role: 'proprietaire', libelle_role: 'Propriétaire', actif: true },
    permissions: OWNER_RIGHTS,
    viewport: { phone: false, width: 1280, height: 800, band: 'large' },
    comptages: {},
    secondaire: null,
    rappelMiseAJour: false,
    goToScreen: vi.fn(),
    openModule: vi.fn(),
    refreshCounts: vi.fn(async () => undefined),
    sessionLost: vi.fn(),
    setDocumentBack: vi.fn(),
    clearUpdateReminder: vi.fn(),
    ...overrides,
  } as unknown as ShellApi;
}

export function renderInShell(root: HTMLElement, shell: ShellApi, screen: ComponentChild): void {
  act(() => render(h(ShellContext.Provider, { value: shell }, screen), root));
}

export function buttonNamed(root: HTMLElement, name: string): HTMLButtonElement | undefined {
  return [...root.querySelectorAll('button')].find((candidate) => candidate.textContent?.trim() === name);
}
