// @vitest-environment happy-dom
import { type ComponentChild, h, render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { lireJournal, verifierJournal } from '../src/host/commands';
import type { HostResult, JournalEntry, JournalVerification, RolePermissions } from '../src/host/types';
import { type JournalHost, JournalScreen } from '../src/screens/journal/journal_screen';
import { journalTime } from '../src/screens/journal/journal_model';
import { screenAllowed } from '../src/shell/navigation';
import { screenEntryPlaces } from './support/screen_entries';

const HASH_A = 'a1b2c3d4e5f60718293a4b5c6d7e8f90a1b2c3d4e5f60718293a4b5c6d7e8f90';
const HASH_B = '0f1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4c3d2e1f0';

function entry(id: string, horodatage: string, action: string, hash: string): JournalEntry {
  return {
    id,
    horodatage,
    utilisateur: 'maitre',
    action,
    cible: 'dossiers:DOS-1',
    details: 'version=1',
    hash_precedent: '0'.repeat(64),
    hash_courant: hash,
  };
}

const ENTRIES = [
  entry('e2', '2026-12-13T09:30:01.234Z', 'CREATION', HASH_A),
  entry('e1', '2026-12-12T18:05:59.999Z', 'INITIALISATION', HASH_B),
];

// A host answering at once with the given results, counting its calls.
function fakeHost(
  entries: HostResult<JournalEntry[]>,
  verification: HostResult<JournalVerification> = {
    ok: true,
    resultat: { intact: true, total: 2, message: 'Chaîne SHA-256 intacte (2 entrées).' },
  },
) {
  return {
    lireJournal: vi.fn(async () => entries),
    verifierJournal: vi.fn(async () => verification),
  } satisfies JournalHost;
}

let root: HTMLElement;

beforeEach(() => {
  document.body.innerHTML = '<div id="racine"></div>';
  root = document.getElementById('racine') as HTMLElement;
});

afterEach(() => {
  act(() => render(null, root));
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

async function show(node: ComponentChild) {
  await act(async () => {
    render(node, root);
  });
}

function button(text: string): HTMLButtonElement {
  const found = Array.from(root.querySelectorAll('button')).find((b) => b.textContent?.trim() === text);
  if (found === undefined) throw new Error(`no button ${text}`);
  return found;
}

const texts = (selector: string) => Array.from(root.querySelectorAll(selector)).map((node) => node.textContent?.trim());

describe('journal screen', () => {
  it('lists the entries read on arrival, newest first, time to the second', async () => {
    const host = fakeHost({ ok: true, resultat: ENTRIES });
    await show(h(JournalScreen, { host, onSessionLost: () => undefined }));
    expect(texts('thead th')).toEqual(['Horodatage UTC', 'Utilisateur', 'Action', 'Cible', 'Empreinte']);
    const rows = Array.from(root.querySelectorAll('tbody tr')).map((row) =>
      Array.from(row.querySelectorAll('td')).map((cell) => cell.textContent?.trim()),
    );
    expect(rows).toEqual([
      ['2026-12-13 09:30:01', 'maitre', 'CREATION', 'dossiers:DOS-1', 'a1b2c3d4e5'],
      ['2026-12-12 18:05:59', 'maitre', 'INITIALISATION', 'dossiers:DOS-1', '0f1e2d3c4b'],
    ]);
    expect(host.lireJournal).toHaveBeenCalledTimes(1);
    expect(host.verifierJournal).not.toHaveBeenCalled();
  });

  it('verifies the chain and shows the message; the documents then say it was verified', async () => {
    const host = fakeHost(
      { ok: true, resultat: ENTRIES },
      { ok: true, resultat: { intact: false, total: 2, anomalieIndex: 1, message: "Anomalie détectée à l'index 1." } },
    );
    const onApercu = vi.fn();
    const onImprimer = vi.fn();
    await show(h(JournalScreen, { host, onApercu, onImprimer, onSessionLost: () => undefined }));
    act(() => button('Aperçu & PDF A4').click());
    expect(onApercu).toHaveBeenLastCalledWith(false);
    expect(root.querySelector('[role="status"]')).toBeNull();
    await act(async () => button("Vérifier l'intégrité SHA-256").click());
    expect(host.verifierJournal).toHaveBeenCalledTimes(1);
    expect(root.querySelector('.journal-info')?.textContent).toBe("Anomalie détectée à l'index 1.");
    act(() => button('Aperçu & PDF A4').click());
    act(() => button('Imprimer').click());
    expect(onApercu).toHaveBeenLastCalledWith(true);
    expect(onImprimer).toHaveBeenLastCalledWith(true);
  });

  it('copies the whole hash and shows "Copié" for 1 800 ms', async () => {
    vi.useFakeTimers();
    const copy = vi.fn(async (_text: string) => undefined);
    await show(h(JournalScreen, { host: fakeHost({ ok: true, resultat: ENTRIES }), copy, onSessionLost: () => undefined }));
    const hashButton = () => root.querySelectorAll<HTMLButtonElement>('.bouton-empreinte')[0] as HTMLButtonElement;
    expect(hashButton().title).toBe(`Copier l'empreinte intégrale : ${HASH_A}`);
    expect(hashButton().querySelector('.icone')).not.toBeNull();
    await act(async () => hashButton().click());
    expect(copy).toHaveBeenCalledWith(HASH_A);
    expect(hashButton().textContent).toBe('a1b2c3d4e5Copié');
    expect(hashButton().querySelector('.icone')).toBeNull();
    act(() => {
      vi.advanceTimersByTime(1799);
    });
    expect(hashButton().textContent).toContain('Copié');
    act(() => {
      vi.advanceTimersByTime(1);
    });
    expect(hashButton().textContent).toBe('a1b2c3d4e5');
    expect(hashButton().querySelector('.icone')).not.toBeNull();
  });

  it('shows no "Copié" when the clipboard refuses', async () => {
    const copy = vi.fn(async () => Promise.reject(new Error('refusé')));
    await show(h(JournalScreen, { host: fakeHost({ ok: true, resultat: ENTRIES }), copy, onSessionLost: () => undefined }));
    await act(async () => root.querySelector<HTMLButtonElement>('.bouton-empreinte')?.click());
    expect(texts('.empreinte-copiee')).toEqual([]);
  });

  it.each([
    ['an empty journal', { ok: true, resultat: [] }],
    ['a refused read', { ok: false, erreur: 'Action refusée pour votre rôle.', statut: 403 }],
  ] satisfies [string, HostResult<JournalEntry[]>][])('keeps the document buttons disabled for %s', async (_name, answer) => {
    await show(h(JournalScreen, { host: fakeHost(answer), onApercu: vi.fn(), onImprimer: vi.fn(), onSessionLost: () => undefined }));
    expect(button('Aperçu & PDF A4').disabled).toBe(true);
    expect(button('Imprimer').disabled).toBe(true);
    expect(button("Vérifier l'intégrité SHA-256").disabled).toBe(false);
    expect(texts('[role="alert"]')).toEqual(answer.ok ? [] : ['Action refusée pour votre rôle.']);
  });

  it('hands a lost session to the shell', async () => {
    const onSessionLost = vi.fn();
    await show(h(JournalScreen, { host: fakeHost({ ok: false, erreur: 'Session expirée.', statut: 401 }), onSessionLost }));
    expect(onSessionLost).toHaveBeenCalledTimes(1);
    expect(texts('[role="alert"]')).toEqual([]);
  });

  it.each([
    ['2026-12-13T09:30:01.234Z', '2026-12-13 09:30:01'],
    ['2026-01-02T00:00:00Z', '2026-01-02 00:00:00'],
    ['', ''],
  ])('writes %j as %j', (horodatage, expected) => {
    expect(journalTime(horodatage)).toBe(expected);
  });
});

describe('journal commands', () => {
  function answering(body: unknown) {
    vi.stubGlobal('fetch', vi.fn(async () => new Response(JSON.stringify({ ok: true, resultat: body }), { status: 200 })));
  }

  it('accept entries and verifications of the documented shape', async () => {
    answering(ENTRIES);
    expect(await lireJournal()).toEqual({ ok: true, resultat: ENTRIES });
    const verification = { intact: false, total: 100, anomalieIndex: 7, message: "Anomalie détectée à l'index 7." };
    answering(verification);
    expect(await verifierJournal()).toEqual({ ok: true, resultat: verification });
  });

  it.each([
    ['an object', { entrees: ENTRIES }],
    ['an entry without its hash', [{ ...ENTRIES[0], hash_courant: undefined }]],
    ['a number for a text', [{ ...ENTRIES[0], action: 3 }]],
    ['more than 80 entries', Array.from({ length: 81 }, (_, i) => entry(`e${i}`, '2026-12-13T09:30:01.234Z', 'CREATION', HASH_A))],
  ])('refuse a list that is %s', async (_name, body) => {
    answering(body);
    expect(await lireJournal()).toMatchObject({ ok: false, erreur: "Réponse inattendue de l'application hôte (lire_journal)." });
  });

  it.each([
    ['a text for intact', { intact: 'oui', total: 1, message: '' }],
    ['a negative total', { intact: true, total: -1, message: '' }],
    ['a fractional index', { intact: false, total: 3, anomalieIndex: 1.5, message: '' }],
    ['no message', { intact: true, total: 0 }],
  ])('refuse a verification with %s', async (_name, body) => {
    answering(body);
    expect(await verifierJournal()).toMatchObject({ ok: false });
  });
});

describe('journal entries of the shell', () => {
  const rights: RolePermissions = {
    peutEcrire: true,
    peutSupprimer: true,
    peutGererEquipe: false,
    peutGererParametres: false,
    peutVoirAudit: true,
  };

  it('are reserved to roles that may read the journal', () => {
    expect(screenAllowed('journal', rights)).toBe(true);
    expect(screenAllowed('journal', { ...rights, peutVoirAudit: false })).toBe(false);
  });

  it.each(screenEntryPlaces('journal', { sideBar: 'Audit', modules: 'Journal SHA-256', plus: 'Audit SHA-256' }))('%s names it %j and opens it', async (_where, label, make) => {
    const go = vi.fn();
    await show(make(rights, go));
    act(() => button(label).click());
    expect(go).toHaveBeenCalledWith('journal');
    await show(make({ ...rights, peutVoirAudit: false }, go));
    expect(Array.from(root.querySelectorAll('button')).some((b) => b.textContent?.trim() === label)).toBe(false);
  });
});
