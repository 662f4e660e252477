// @vitest-environment happy-dom
import { h, render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { RecordForm } from '../../src/form/record_form';
import type { Fiche } from '../../src/host/types';
import { DraftNotice } from '../../src/secondary/draft_notice';
import {
  accountDrafts,
  FORM_DRAFT_MAX_CHARACTERS,
  FORM_DRAFTS_KEY,
  FORM_DRAFTS_LIMIT,
  type FormDraft,
  keepFormDraft,
  readFormDraft,
} from '../../src/secondary/form_drafts';
import type { ShellApi } from '../../src/shell/shell_context';
import { litigationFiles } from '../support/form_modules';
import { memoryStore } from '../support/memory_store';
import { served } from '../support/served_definitions';
import { buttonNamed, renderInShell, shellStub } from '../support/shell_stub';

const RECORD: Fiche = { id: 'd1', client_nom: 'Mme Nkoua', code_dossier: 'DOS-2026-0001', version_enregistrement: 3 };
const CLIENT_FIELD = '#champ-module1-client_nom';
const COLLABORATOR = { id: 'c1', identifiant: 'awa', nom_complet: 'Awa', role: 'operateur', libelle_role: 'Opérateur', actif: true };

let root: HTMLElement;

beforeEach(() => {
  document.body.innerHTML = '<div id="racine"></div>';
  root = document.getElementById('racine') as HTMLElement;
  localStorage.clear();
  // The deadline settings the form asks the host for: none here.
  vi.stubGlobal('fetch', vi.fn(async () => new Response('{}', { status: 404 })));
});

afterEach(() => {
  act(() => render(null, root));
  vi.unstubAllGlobals();
});

const collaboratorShell = (overrides: Partial<ShellApi> = {}) =>
  shellStub({ secondaire: { enLigne: true }, compte: COLLABORATOR, openRecord: vi.fn(), ...overrides });

const form = () =>
  h(RecordForm, {
    module: litigationFiles,
    formModel: served.modelesFormulaire.FCFA['module1']!,
    record: RECORD,
    currency: 'FCFA',
    training: false,
    canWrite: true,
    onSaved: vi.fn(),
    onConflict: vi.fn(),
    onCancel: vi.fn(),
    onDirtyChange: vi.fn(),
    onTrain: vi.fn(),
  });

function openForm(shell: ShellApi) {
  renderInShell(root, shell, form());
}

const field = () => root.querySelector<HTMLInputElement>(CLIENT_FIELD)!;

function typeClient(text: string) {
  act(() => {
    field().value = text;
    field().dispatchEvent(new Event('input', { bubbles: true }));
  });
}

const press = (name: string) => act(() => buttonNamed(root, name)!.click());
const place = { compteId: 'c1', moduleId: 'module1', ficheId: 'd1' };

function draft(n: number, compteId = 'c1'): FormDraft {
  return { compteId, moduleId: 'module1', ficheId: `d${n}`, valeurs: { client_nom: `n${n}` }, libelle: '', conserve_le: '', repris: false };
}

describe("a collaborator's form drafts", () => {
  it('keeps the edit typed before a sign-out and offers it back when the form opens again', () => {
    openForm(collaboratorShell());
    typeClient('Mme Nkoua-Mavoungou');
    // The idle sign-out takes the form away.
    act(() => render(null, root));

    openForm(collaboratorShell());
    expect(field().value).toBe('Mme Nkoua');
    expect(root.textContent).toContain('Brouillon non enregistré du ');
    press('Reprendre le brouillon');
    expect(field().value).toBe('Mme Nkoua-Mavoungou');
    expect(buttonNamed(root, 'Reprendre le brouillon')).toBeUndefined();
  });

  it('forgets the draft abandoned, and keeps none on the principal', () => {
    openForm(collaboratorShell());
    typeClient('Brouillon');
    act(() => render(null, root));
    openForm(collaboratorShell());
    press('Abandonner');
    expect(readFormDraft(localStorage, place)).toBeNull();
    expect(field().value).toBe('Mme Nkoua');

    openForm(shellStub());
    typeClient('Chez le principal');
    expect(localStorage.getItem(FORM_DRAFTS_KEY)).toBeNull();
  });

  it('keeps drafts apart per account', () => {
    openForm(collaboratorShell());
    typeClient('Saisie de Awa');
    act(() => render(null, root));
    openForm(collaboratorShell({ compte: { ...COLLABORATOR, id: 'c2' } }));
    expect(buttonNamed(root, 'Reprendre le brouillon')).toBeUndefined();
  });

  it('offered after the sign-in, "Reprendre le brouillon" opens the record, whose form takes the draft at once', () => {
    openForm(collaboratorShell());
    typeClient('Repris après connexion');
    act(() => render(null, root));

    const shell = collaboratorShell();
    const chosen = vi.fn();
    renderInShell(root, shell, h(DraftNotice, { brouillons: accountDrafts(localStorage, 'c1'), onChosen: chosen }));
    expect(root.textContent).toContain('Brouillon non enregistré : Dossiers juridiques');
    expect(root.textContent).toContain('« DOS-2026-0001 »');
    press('Reprendre le brouillon');
    expect(shell.openRecord).toHaveBeenCalledWith('module1', 'd1');
    expect(chosen).toHaveBeenCalledOnce();

    openForm(collaboratorShell());
    expect(field().value).toBe('Repris après connexion');
    expect(buttonNamed(root, 'Reprendre le brouillon')).toBeUndefined();
  });

  it('the offer made at the sign-in steps aside while the form of that record is open, and goes once abandoned there', () => {
    openForm(collaboratorShell());
    typeClient('Brouillon');
    act(() => render(null, root));
    const shell = collaboratorShell();
    const brouillons = accountDrafts(localStorage, 'c1');
    const show = (withForm: boolean) =>
      renderInShell(root, shell, h('div', null, h(DraftNotice, { brouillons, onChosen: vi.fn() }), withForm ? form() : null));
    const notice = () => root.querySelector('[aria-label="Brouillons non enregistrés"]');

    show(false);
    expect(notice()).not.toBeNull();
    show(true);
    expect(notice()).toBeNull();
    expect(root.querySelector('[aria-label="Brouillon non enregistré"]')).not.toBeNull();
    press('Abandonner');
    show(false);
    expect(notice()).toBeNull();
  });

  it('holds at most the newest drafts, none too large, and reads past hand-edited entries', () => {
    const store = memoryStore();
    for (let n = 0; n < FORM_DRAFTS_LIMIT + 3; n += 1) keepFormDraft(store, draft(n));
    expect(accountDrafts(store, 'c1').map((kept) => kept.ficheId)).toEqual(
      Array.from({ length: FORM_DRAFTS_LIMIT }, (_, i) => `d${i + 3}`),
    );
    keepFormDraft(store, { ...draft(99), valeurs: { observations: 'x'.repeat(FORM_DRAFT_MAX_CHARACTERS) } });
    expect(readFormDraft(store, { ...place, ficheId: 'd99' })).toBeNull();

    const edited = memoryStore({ [FORM_DRAFTS_KEY]: JSON.stringify({ brouillons: [{ compteId: 'c1' }, 7, draft(1)] }) });
    expect(accountDrafts(edited, 'c1')).toEqual([draft(1)]);
    expect(accountDrafts(edited, 'c2')).toEqual([]);
  });
});
