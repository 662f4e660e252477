// @vitest-environment happy-dom
import { Fragment, h, render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { HostResult, SyncChoice, SyncConflict } from '../src/host/types';
import { DEPOSIT_MAX_BYTES, DEPOSIT_TOO_BIG } from '../src/host/commands';
import { SyncPackageSection } from '../src/screens/equipe/sync_package_section';
import type { ScreenMessage } from '../src/shell/message_area';
import { ModaleConflitsSync } from '../src/sync/modale_conflits_sync';
import { conflictHeading } from '../src/sync/sync_conflicts';
import { type ConflictResolvers, PACKAGE_RESOLVERS, useSyncConflicts } from '../src/sync/use_sync_conflicts';
import { type HostAnswer, type HostCall, stubHost } from './support/fake_host';
import { feeAgreements, litigationFiles } from './support/form_modules';
import { settle } from './support/settle';

let root: HTMLElement;
let calls: HostCall[];
let answers: Record<string, HostAnswer>;
const DEPOT = '0123456789abcdef0123456789abcdef';

beforeEach(() => {
  document.body.innerHTML = '<div id="racine"></div>';
  root = document.getElementById('racine') as HTMLElement;
  answers = { deposer_fichier: () => ({ status: 200, body: { ok: true, resultat: { depot: DEPOT, octets: 13 } } }) };
  calls = stubHost(answers);
});

afterEach(() => {
  act(() => render(null, root));
  vi.unstubAllGlobals();
});

function conflict(id: string, table: string, local: Record<string, unknown>, distant: Record<string, unknown>): SyncConflict {
  return { table, id, local: { id, ...local }, distant: { id, ...distant }, source: 'paquet' };
}

// Two rows of a litigation file at version 3: one field changed on each
// side, a member only the remote row has, system fields on both.
const FILE = conflict(
  'DOS-2026-000123-abcdef',
  'dossiers_cabinet',
  {
    code_dossier: 'DOS-123',
    client_nom: 'Élise Mbala',
    partie_adverse: null,
    op_uuid: 'u1',
    cree_le: '2026-01-01T00:00:00.000Z',
    modifie_le: '2026-02-01T00:00:00.000Z',
    version_enregistrement: 3,
    est_exemple: true,
    est_formation: false,
  },
  {
    code_dossier: 'DOS-123',
    client_nom: 'Élise Mbala-Nkoulou',
    op_uuid: 'u2',
    modifie_le: '2026-02-02T00:00:00.000Z',
    version_enregistrement: 3,
    est_exemple: true,
    champ_inconnu: 12,
  },
);
// No version on the remote side: it reads as v1.
const AGREEMENT = conflict('CONV-9', 'conventions_honoraires', { montant_attendu: 500000, version_enregistrement: 2 }, { montant_attendu: 450000 });
const UNKNOWN_TABLE = conflict('X-1', 'table_ancienne', { note: 'a' }, { note: 'b' });

const PACKAGE = 'application/json';

function packageAnswer(conflits: SyncConflict[]): HostAnswer {
  return () => ({
    status: 200,
    body: {
      ok: true,
      resultat: {
        ajoutes: 1,
        remplaces: 0,
        supprimes: 1,
        nonRepris: 0,
        conflits,
        message: `Synchronisation : 1 ajouté(s), 0 mis à jour, 1 supprimé(s), ${conflits.length} conflit(s) à arbitrer.`,
      },
    },
  });
}

// The team screen's package section and the shell's pending list with its
// dialog, wired as the shell wires them.
function showShell(resolvers: ConflictResolvers = PACKAGE_RESOLVERS) {
  const messages: ScreenMessage[] = [];
  const refreshCounts = vi.fn();
  const resolved = vi.fn();
  function Shell() {
    const list = useSyncConflicts({
      resolvers,
      onResolved: (texte) => {
        resolved(texte);
        messages.push({ texte, erreur: false });
      },
      onFailure: (failure) => messages.push({ texte: failure.erreur, erreur: true }),
    });
    return h(
      Fragment,
      null,
      h(SyncPackageSection, {
        say: (message: ScreenMessage) => messages.push(message),
        addConflicts: list.addConflicts,
        refreshCounts,
        onSessionLost: () => undefined,
      }),
      list.pending.length > 0 &&
        h(ModaleConflitsSync, {
          conflits: list.pending,
          modules: [litigationFiles, feeAgreements],
          onResolve: list.resolve,
          onClose: list.postpone,
        }),
    );
  }
  act(() => render(h(Shell, {}), root));
  return { messages, refreshCounts, resolved };
}

async function choose(file: File) {
  const input = root.querySelector<HTMLInputElement>('input[type="file"]');
  if (input === null) throw new Error('no file chooser');
  Object.defineProperty(input, 'files', { value: [file], configurable: true });
  await act(async () => {
    input.dispatchEvent(new Event('change'));
  });
  for (let step = 0; step < 5; step++) await settle();
}

function button(text: string): HTMLButtonElement {
  const found = Array.from(document.querySelectorAll('button')).find((b) => b.textContent?.trim() === text);
  if (found === undefined) throw new Error(`no button ${text}`);
  return found;
}

const dialog = () => document.querySelector('[role="dialog"]');
const heading = () => dialog()?.querySelector('h2')?.textContent;
const rows = () =>
  Array.from(document.querySelectorAll('.conflit-tableau tbody tr')).map((row) => ({
    cells: Array.from(row.children).map((cell) => cell.textContent),
    highlighted: row.classList.contains('conflit-difference'),
  }));

describe('conflict heading', () => {
  it.each([
    [3, 'Conflit de synchronisation (3 restants)'],
    [2, 'Conflit de synchronisation (2 restants)'],
    [1, 'Conflit de synchronisation (1 restant)'],
  ])('%i pending', (n, text) => {
    expect(conflictHeading(n)).toBe(text);
  });
});

describe('conflict dialog', () => {
  it('compares the two rows field by field, system fields left out, differences highlighted', () => {
    act(() =>
      render(h(ModaleConflitsSync, { conflits: [FILE], modules: [litigationFiles], onResolve: vi.fn(), onClose: vi.fn() }), root),
    );
    expect(dialog()?.getAttribute('aria-labelledby')).toBe('conflit-nom');
    expect(document.getElementById('conflit-nom')?.textContent?.trim()).toBe('Résolution de conflit de synchronisation');
    expect(heading()).toBe('Conflit de synchronisation (1 restant)');
    expect(document.querySelector('.conflit-sujet')?.textContent).toBe(
      'Module : Dossiers juridiques & Contentieux · Fiche DOS-2026-000Conflit paquet local (.json)',
    );
    expect(Array.from(document.querySelectorAll('.conflit-tableau thead th')).map((th) => th.textContent)).toEqual([
      'Champ',
      'Ma version locale (v3)',
      'Version distante / Maître (v3)',
    ]);
    expect(rows()).toEqual([
      { cells: ['Réf. dossier', 'DOS-123', 'DOS-123'], highlighted: false },
      { cells: ['Client / Justiciable', 'Élise Mbala', 'Élise Mbala-Nkoulou'], highlighted: true },
      { cells: ['Partie adverse', '—', '—'], highlighted: false },
      { cells: ['champ_inconnu', '—', '12'], highlighted: true },
    ]);
  });

  it('names the table when no module holds it, and reads a missing version as 1', () => {
    act(() =>
      render(
        h(ModaleConflitsSync, { conflits: [AGREEMENT, UNKNOWN_TABLE], modules: [feeAgreements], onResolve: vi.fn(), onClose: vi.fn() }),
        root,
      ),
    );
    expect(heading()).toBe('Conflit de synchronisation (2 restants)');
    expect(Array.from(document.querySelectorAll('.conflit-tableau thead th')).map((th) => th.textContent).slice(1)).toEqual([
      'Ma version locale (v2)',
      'Version distante / Maître (v1)',
    ]);
    expect(rows()).toEqual([{ cells: ['Honoraires convenus', '500000', '450000'], highlighted: true }]);
    act(() =>
      render(h(ModaleConflitsSync, { conflits: [UNKNOWN_TABLE], modules: [feeAgreements], onResolve: vi.fn(), onClose: vi.fn() }), root),
    );
    expect(document.querySelector('.conflit-sujet span')?.textContent).toBe('Module : table_ancienne · Fiche X-1');
  });
});

describe('pending conflicts', () => {
  it('an import appends its conflicts at the end; the dialog shows the first', async () => {
    const { messages, refreshCounts } = showShell();
    answers['importer_paquet_sync'] = packageAnswer([FILE, AGREEMENT]);
    const file = new File(['{"tables":{}}'], 'sync-a.json', { type: PACKAGE });
    await choose(file);
    expect(calls).toEqual([
      { commande: 'deposer_fichier', body: { fichier: file } },
      { commande: 'importer_paquet_sync', body: { depot: DEPOT } },
    ]);
    expect(messages).toEqual([
      { texte: 'Synchronisation : 1 ajouté(s), 0 mis à jour, 1 supprimé(s), 2 conflit(s) à arbitrer.', erreur: false },
    ]);
    expect(refreshCounts).toHaveBeenCalledTimes(1);
    expect(heading()).toBe('Conflit de synchronisation (2 restants)');

    answers['importer_paquet_sync'] = packageAnswer([UNKNOWN_TABLE]);
    await choose(new File(['{}'], 'sync-b.json', { type: PACKAGE }));
    expect(heading()).toBe('Conflit de synchronisation (3 restants)');
    expect(document.querySelector('.conflit-sujet span')?.textContent).toContain('Fiche DOS-2026-000');
  });

  it('"Reporter" drops every pending conflict', async () => {
    showShell();
    answers['importer_paquet_sync'] = packageAnswer([FILE, AGREEMENT, UNKNOWN_TABLE]);
    await choose(new File(['{}'], 'sync.json', { type: PACKAGE }));
    expect(heading()).toBe('Conflit de synchronisation (3 restants)');
    await act(async () => button('Reporter').click());
    expect(dialog()).toBeNull();
    expect(calls.map((call) => call.commande)).toEqual(['deposer_fichier', 'importer_paquet_sync']);
  });

  it.each<[string, SyncChoice]>([
    ['Garder ma version locale', 'local'],
    ['Prendre la version distante', 'distant'],
  ])('"%s" settles the first conflict with the host, then shows the next', async (label, choix) => {
    const { messages } = showShell();
    answers['importer_paquet_sync'] = packageAnswer([FILE, AGREEMENT]);
    await choose(new File(['{}'], 'sync.json', { type: PACKAGE }));
    const message = `Conflit résolu sur DOS-2026-0 (${choix === 'local' ? 'version locale conservée' : 'version distante appliquée'}).`;
    answers['resoudre_conflit_sync'] = () => ({ status: 200, body: { ok: true, resultat: { version: 4, message } } });
    await act(async () => button(label).click());
    for (let step = 0; step < 5; step++) await settle();
    expect(calls[2]).toEqual({ commande: 'resoudre_conflit_sync', body: { conflit: FILE, choix } });
    expect(messages.at(-1)).toEqual({ texte: message, erreur: false });
    expect(heading()).toBe('Conflit de synchronisation (1 restant)');
    expect(document.querySelector('.conflit-sujet span')?.textContent).toContain('Fiche CONV-9');
  });

  it('both choices are disabled while a resolution runs; a refusal keeps the conflict', async () => {
    let answer: (result: HostResult<{ message: string }>) => void = () => undefined;
    const resolver = vi.fn(
      (_conflit: SyncConflict, _choix: SyncChoice) =>
        new Promise<HostResult<{ message: string }>>((resolve) => {
          answer = resolve;
        }),
    );
    const { messages, resolved } = showShell({ paquet: resolver });
    answers['importer_paquet_sync'] = packageAnswer([FILE]);
    await choose(new File(['{}'], 'sync.json', { type: PACKAGE }));

    await act(async () => button('Garder ma version locale').click());
    expect(button('Garder ma version locale').disabled).toBe(true);
    expect(button('Prendre la version distante').disabled).toBe(true);
    await act(async () => answer({ ok: false, erreur: 'Conflit de synchronisation invalide.', statut: 400 }));
    await settle();
    expect(messages.at(-1)).toEqual({ texte: 'Conflit de synchronisation invalide.', erreur: true });
    expect(resolved).not.toHaveBeenCalled();
    expect(heading()).toBe('Conflit de synchronisation (1 restant)');
    expect(button('Garder ma version locale').disabled).toBe(false);

    await act(async () => button('Prendre la version distante').click());
    await act(async () => answer({ ok: true, resultat: { message: 'Conflit résolu sur DOS-2026-0 (version distante appliquée).' } }));
    await settle();
    expect(resolver.mock.calls.map(([, choix]) => choix)).toEqual(['local', 'distant']);
    expect(dialog()).toBeNull();
  });
});

describe('sync package section', () => {
  it('exports through the host and shows its message', async () => {
    const { messages } = showShell();
    const message = 'Paquet de synchronisation exporté (incluant 2 suppression(s)). Fichier enregistré dans : /d/sync-lex-1.json';
    answers['exporter_paquet_sync'] = () => ({
      status: 200,
      body: { ok: true, resultat: { chemin: '/d/sync-lex-1.json', nomFichier: 'sync-lex-1.json', suppressions: 2, message } },
    });
    await act(async () => button('Exporter paquet sync (.json)').click());
    await settle();
    expect(calls).toEqual([{ commande: 'exporter_paquet_sync', body: {} }]);
    expect(messages).toEqual([{ texte: message, erreur: false }]);
  });

  it('refuses a file over the deposit bound before sending it, and shows the host refusal of a bad one', async () => {
    const { messages, refreshCounts } = showShell();
    const big = new File(['{}'], 'gros.json', { type: PACKAGE });
    Object.defineProperty(big, 'size', { value: DEPOSIT_MAX_BYTES + 1 });
    await choose(big);
    expect(calls).toEqual([]);
    answers['importer_paquet_sync'] = () => ({ status: 400, body: { ok: false, erreur: 'Fichier de synchronisation invalide.' } });
    await choose(new File(['pas du JSON'], 'mauvais.json', { type: PACKAGE }));
    expect(messages).toEqual([
      { texte: DEPOSIT_TOO_BIG, erreur: true },
      { texte: 'Fichier de synchronisation invalide.', erreur: true },
    ]);
    // What the import wrote before failing stays: the counts are read again.
    expect(refreshCounts).toHaveBeenCalledTimes(1);
    expect(dialog()).toBeNull();
    expect(root.querySelector<HTMLInputElement>('input[type="file"]')?.accept).toBe(PACKAGE);
  });
});
