// @vitest-environment happy-dom
import { h, render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ORIENTATION_KEY } from '../src/documents/orientation';
import { PRINT_SENT } from '../src/documents/print';
import type { DocumentFailure } from '../src/documents/use_document_viewer';
import { type ModuleDocuments, useModuleDocuments } from '../src/screens/module/use_module_documents';
import { a4Document } from './support/a4_documents';
import { litigationFiles } from './support/form_modules';
import { type HostAnswer, type HostCall, stubHost } from './support/fake_host';
import { settle } from './support/settle';

let root: HTMLElement;
let calls: HostCall[];
// The fake host: each command answers what the test put here.
let answers: Record<string, HostAnswer>;

beforeEach(() => {
  document.body.innerHTML = '<div id="racine"></div>';
  root = document.getElementById('racine') as HTMLElement;
  localStorage.clear();
  answers = {
    composer_document: (body) => ({
      status: 200,
      body: { ok: true, resultat: a4Document({ orientation: body['orientation'] as 'portrait', typeDocument: 'fiche' }) },
    }),
  };
  calls = stubHost(answers);
});

afterEach(() => {
  act(() => render(null, root));
  vi.unstubAllGlobals();
});

const RECORD = { id: 'rec-1', code_dossier: 'DOS-1' };

function workspace() {
  const latest: { current: ModuleDocuments | null } = { current: null };
  const info = vi.fn();
  const failures: DocumentFailure[] = [];
  function Probe() {
    latest.current = useModuleDocuments(litigationFiles, false, info, (failure) => failures.push(failure));
    return latest.current.viewer;
  }
  act(() => render(h(Probe, {}), root));
  const docs = () => {
    if (latest.current === null) throw new Error('not rendered');
    return latest.current;
  };
  return { docs, info, failures };
}
const status = () => root.querySelector('.visualiseur-statut')?.textContent ?? null;

describe('workspace documents', () => {
  it('asks the host for the record sheet with the device settings and the list order', async () => {
    localStorage.setItem('talmor-table-align-v1', JSON.stringify({ [litigationFiles.id]: { densiteGlobale: 'confort', colonnes: { statut: { h: 'bogus' } } } }));
    const { docs } = workspace();
    docs().preview('fiche', [RECORD], 'Dossier juridique');
    await settle();
    expect(calls).toEqual([
      {
        commande: 'composer_document',
        body: {
          document: 'module',
          orientation: 'portrait',
          moduleId: litigationFiles.id,
          typeDocument: 'fiche',
          ids: ['rec-1'],
          titre: 'Dossier juridique',
          alignement: { densiteGlobale: 'confort', colonnes: {}, cellules: {} },
          entrainement: false,
        },
      },
    ]);
    expect(root.querySelector('.a4-feuille')).not.toBeNull();
  });

  it('remembers an orientation and switches the open viewer of that kind only', async () => {
    const { docs } = workspace();
    docs().preview('fiche', [RECORD], 'Dossier juridique');
    await settle();
    act(() => docs().chooseOrientation('liste', 'portrait'));
    await settle();
    expect(calls).toHaveLength(1);
    act(() => docs().chooseOrientation('fiche', 'landscape'));
    await settle();
    expect(JSON.parse(localStorage.getItem(ORIENTATION_KEY) ?? '{}')).toMatchObject({
      fiche: 'landscape',
      liste: 'portrait',
      derniere: 'landscape',
    });
    expect(calls.at(-1)?.body['orientation']).toBe('landscape');
    expect(root.querySelector('.a4-feuille.landscape')).not.toBeNull();
  });

  it.each([
    {
      name: 'a saved file',
      answer: { status: 200, body: { ok: true, resultat: { chemin: '/docs/module1-portrait-1.pdf', nomFichier: 'module1-portrait-1.pdf' } } },
      message: 'Fichier enregistré dans : /docs/module1-portrait-1.pdf (Paysage (A4 horizontal))',
    },
    {
      name: 'a failed save',
      answer: { status: 500, body: { ok: false, erreur: 'Disque plein.' } },
      message: 'Erreur export PDF : Disque plein.',
    },
    {
      name: "a file downloaded by a collaborator's browser",
      answer: { status: 200, body: { ok: true, resultat: { chemin: '', nomFichier: 'etat-dossiers.pdf' } } },
      message: 'Fichier « etat-dossiers.pdf » téléchargé. (Paysage (A4 horizontal))',
    },
    {
      name: 'a save without a path',
      answer: { status: 200, body: { ok: true, resultat: { chemin: '', nomFichier: '' } } },
      message: 'Export PDF terminé (Paysage (A4 horizontal)).',
    },
  ])('reports $name in the viewer of a list, landscape by default', async ({ answer, message }) => {
    answers['enregistrer_pdf'] = () => answer;
    const { docs } = workspace();
    docs().preview('liste', [RECORD, { id: 'rec-2' }], 'État — Dossiers');
    await settle();
    const save = [...root.querySelectorAll('button')].find((button) => button.textContent === 'Enregistrer PDF');
    await act(async () => save?.click());
    await settle();
    expect(calls.at(-1)).toMatchObject({ commande: 'enregistrer_pdf', body: { action: 'enregistrer', ids: ['rec-1', 'rec-2'] } });
    expect(status()).toBe(message);
  });

  it('says the document is being prepared until its viewer opens', async () => {
    let release: () => void = () => undefined;
    const answered = new Promise<void>((resolve) => {
      release = resolve;
    });
    const compose = answers['composer_document'];
    vi.mocked(fetch).mockImplementationOnce(async (_url, init) => {
      await answered;
      const answer = compose!(JSON.parse(String(init?.body)) as Record<string, unknown>);
      return new Response(JSON.stringify(answer.body), { status: answer.status });
    });
    const { docs } = workspace();
    docs().preview('liste', [RECORD], 'État');
    await settle();
    expect(root.querySelector('.document-preparation')?.textContent).toBe('Préparation du document A4…');
    expect(docs().isOpen).toBe(false);
    release();
    await settle();
    expect(root.querySelector('.document-preparation')).toBeNull();
    expect(docs().isOpen).toBe(true);
  });

  it('prints without the viewer and says so in the banner', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout'] });
    const { docs, info } = workspace();
    docs().print('fiche', [RECORD], 'Dossier juridique');
    await vi.waitFor(() => expect(info).toHaveBeenCalled());
    expect(info).toHaveBeenCalledWith(`${PRINT_SENT} (Portrait (A4 vertical))`);
    expect(document.querySelector('iframe')).not.toBeNull();
    vi.useRealTimers();
  });

  it('names a refused print and hands a lost session on', async () => {
    answers['composer_document'] = () => ({ status: 400, body: { ok: false, erreur: 'Enregistrement introuvable.' } });
    const { docs, info, failures } = workspace();
    docs().print('fiche', [RECORD], 'Dossier juridique');
    await settle();
    expect(info).toHaveBeenCalledWith('Erreur impression : Enregistrement introuvable.');
    answers['composer_document'] = () => ({ status: 401, body: { ok: false, erreur: 'Session expirée.' } });
    docs().preview('fiche', [RECORD], 'Dossier juridique');
    await settle();
    expect(failures).toEqual([{ ok: false, erreur: 'Session expirée.', statut: 401 }]);
  });

  it('shares a one-record document as its WhatsApp summary', async () => {
    answers['lien_whatsapp'] = () => ({ status: 200, body: { ok: true, resultat: 'https://wa.me/242066000000?text=x' } });
    answers['ouvrir_url_externe'] = () => ({ status: 200, body: { ok: true, resultat: null } });
    const { docs, info } = workspace();
    docs().preview('fiche', [RECORD], 'Dossier juridique');
    await settle();
    const share = [...root.querySelectorAll('button')].find((button) => button.textContent === 'Partager');
    await act(async () => share?.click());
    await settle();
    expect(info).toHaveBeenCalledWith('WhatsApp ouvert avec le récapitulatif de la fiche.');
    expect(calls.slice(-2)).toEqual([
      { commande: 'lien_whatsapp', body: { moduleId: litigationFiles.id, id: 'rec-1', entrainement: false } },
      { commande: 'ouvrir_url_externe', body: { url: 'https://wa.me/242066000000?text=x' } },
    ]);
  });
});
