// @vitest-environment happy-dom
import { h, render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { HostFailure } from '../src/screens/module/use_module_data';
import {
  CSV_IMPORT_REFUSED,
  CSV_MAX_BYTES,
  CSV_TOO_BIG,
  type CsvExchange,
  useCsvExchange,
} from '../src/screens/module/use_csv_exchange';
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
  answers = {};
  calls = stubHost(answers);
});

afterEach(() => {
  act(() => render(null, root));
  vi.unstubAllGlobals();
});

function exchange(canImport: boolean) {
  const latest: { current: CsvExchange | null } = { current: null };
  const info = vi.fn();
  const failures: HostFailure[] = [];
  const afterImport = vi.fn();
  function Probe() {
    latest.current = useCsvExchange(litigationFiles, true, canImport, info, (failure) => failures.push(failure), afterImport);
    return null;
  }
  act(() => render(h(Probe, {}), root));
  const csv = () => {
    if (latest.current === null) throw new Error('not rendered');
    return latest.current;
  };
  return { csv, info, failures, afterImport };
}

describe('CSV exchange', () => {
  it('exports the listed ids in their order and shows the host message', async () => {
    answers['exporter_csv'] = () => ({
      status: 200,
      body: { ok: true, resultat: { chemin: '/d/m.csv', nomFichier: 'm.csv', lignes: 2, message: '2 ligne(s) CSV exportée(s). Fichier enregistré dans : /d/m.csv' } },
    });
    const { csv, info } = exchange(false);
    act(() => csv().exportCsv([{ id: 'b' }, { id: 'a' }]));
    await settle();
    expect(calls).toEqual([{ commande: 'exporter_csv', body: { moduleId: litigationFiles.id, ids: ['b', 'a'], entrainement: true } }]);
    expect(info).toHaveBeenCalledWith('2 ligne(s) CSV exportée(s). Fichier enregistré dans : /d/m.csv');
  });

  it('deposits the file as its bytes, imports that deposit, shows the counts and reloads the list', async () => {
    const depot = 'a'.repeat(32);
    answers['deposer_fichier'] = () => ({ status: 200, body: { ok: true, resultat: { depot, octets: 17 } } });
    answers['importer_csv'] = () => ({
      status: 200,
      body: {
        ok: true,
        resultat: {
          importees: 1,
          refusees: 0,
          message: "1 ligne(s) importée(s) depuis le fichier CSV. Fichier lu en Windows-1252 (encodage d'Excel).",
        },
      },
    });
    const { csv, info, afterImport } = exchange(true);
    // "Société" in Windows-1252 (é is 0xE9): read as text, it would become U+FFFD.
    const bytes = Uint8Array.from('client_nom\nSociété', (c) => c.charCodeAt(0));
    const file = new File([bytes], 'a.csv');
    act(() => csv().importCsv(file));
    await settle();
    expect(calls.map((call) => call.commande)).toEqual(['deposer_fichier', 'importer_csv']);
    expect(calls[0]?.body['fichier']).toBe(file);
    expect(calls[1]?.body).toEqual({ moduleId: litigationFiles.id, depot, entrainement: true });
    expect(info).toHaveBeenCalledWith("1 ligne(s) importée(s) depuis le fichier CSV. Fichier lu en Windows-1252 (encodage d'Excel).");
    expect(afterImport).toHaveBeenCalledTimes(1);
  });

  it('passes a refused deposit on without importing', async () => {
    answers['deposer_fichier'] = () => ({ status: 400, body: { ok: false, erreur: 'Dépôt refusé.' } });
    const { csv, failures, afterImport } = exchange(true);
    act(() => csv().importCsv(new File(['client_nom\nA'], 'a.csv')));
    await settle();
    expect(calls.map((call) => call.commande)).toEqual(['deposer_fichier']);
    expect(failures).toEqual([{ ok: false, erreur: 'Dépôt refusé.', statut: 400 }]);
    expect(afterImport).not.toHaveBeenCalled();
  });

  it('refuses before reading: a role that may not write, a file too big', async () => {
    const reader = exchange(false);
    act(() => reader.csv().importCsv(new File(['x'], 'a.csv')));
    expect(reader.info).toHaveBeenCalledWith(CSV_IMPORT_REFUSED);
    act(() => render(null, root));
    const writer = exchange(true);
    const big = new File(['x'], 'a.csv');
    Object.defineProperty(big, 'size', { value: CSV_MAX_BYTES + 1 });
    act(() => writer.csv().importCsv(big));
    expect(writer.info).toHaveBeenCalledWith(CSV_TOO_BIG);
    await settle();
    expect(calls).toEqual([]);
  });

  it('passes a host refusal on, and an answer of the wrong shape as unexpected', async () => {
    answers['deposer_fichier'] = () => ({ status: 200, body: { ok: true, resultat: { depot: 'b'.repeat(32), octets: 10 } } });
    answers['importer_csv'] = () => ({
      status: 400,
      body: { ok: false, erreur: 'Le fichier CSV ne contient aucune donnée à importer.' },
    });
    const { csv, failures, afterImport } = exchange(true);
    act(() => csv().importCsv(new File(['client_nom'], 'a.csv')));
    await settle();
    expect(failures).toEqual([{ ok: false, erreur: 'Le fichier CSV ne contient aucune donnée à importer.', statut: 400 }]);
    expect(afterImport).not.toHaveBeenCalled();
    answers['importer_csv'] = () => ({ status: 200, body: { ok: true, resultat: { importees: -1 } } });
    act(() => csv().importCsv(new File(['client_nom\nA'], 'a.csv')));
    await settle();
    expect(failures[1]?.erreur).toBe("Réponse inattendue de l'application hôte (importer_csv).");
  });
});
