// @vitest-environment happy-dom
import { h, render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DeadlineSection } from '../src/screens/parametres/deadline_section';
import {
  DEADLINES_SAVED_MESSAGE,
  holidaysText,
  leadTimeChoices,
  leadTimeLabel,
  parseHolidays,
  PRE_DAYS_MESSAGE,
} from '../src/screens/parametres/deadline_settings_model';
import { type ShellApi, ShellContext } from '../src/shell/shell_context';
import { type HostCall, stubHost } from './support/fake_host';
import { served } from './support/served_definitions';
import { settle } from './support/settle';

describe('deadline settings as typed', () => {
  it.each([
    ['', { ok: true, jours: [] }],
    ['06/04/2026\n\n 14/05/2026 ', { ok: true, jours: ['2026-04-06', '2026-05-14'] }],
    ['25/05/2026, 06/04/2026; 06/04/2026', { ok: true, jours: ['2026-04-06', '2026-05-25'] }],
    ['29/02/2027', { ok: false, erreur: "Jour férié « 29/02/2027 » : La date 29/02/2027 n'existe pas dans le calendrier." }],
    ['2026-04-06', { ok: false, erreur: 'Jour férié « 2026-04-06 » : Format attendu : JJ/MM/AAAA (ex. 20/11/2026).' }],
  ])('reads %j', (text, parsed) => {
    expect(parseHolidays(text)).toEqual(parsed);
  });

  it.each([
    [15, '15 minutes'],
    [60, '1 heure'],
    [90, '90 minutes'],
    [120, '2 heures'],
    [1440, '1 jour'],
    [2880, '2 jours'],
    [10080, '1 semaine'],
  ])('names %d minutes %j', (minutes, label) => {
    expect(leadTimeLabel(minutes)).toBe(label);
  });

  it('keeps a stored lead time that is not a preset among the choices', () => {
    expect(leadTimeChoices([90, 60])).toEqual([15, 60, 90, 120, 1440, 2880, 10080]);
    expect(holidaysText(['2026-04-06', '2026-05-14'])).toBe('06/04/2026\n14/05/2026');
  });
});

let root: HTMLElement;
let calls: HostCall[];
const say = vi.fn();
const showError = vi.fn();

const stored = {
  champsSuivis: { module2: ['date_audience', 'date_echeance_delai'] },
  champsDate: [
    { moduleId: 'module1', champ: 'date_ouverture', libelle: "Date d'ouverture" },
    { moduleId: 'module2', champ: 'date_audience', libelle: "Date d'audience" },
    { moduleId: 'module2', champ: 'date_echeance_delai', libelle: 'Échéance / Renvoi' },
  ],
  rappelsMinutes: [60, 1440],
  preEcheanceJours: null,
  feriesUtilisateur: ['2026-04-06'],
};

beforeEach(() => {
  document.body.innerHTML = '<div id="racine"></div>';
  root = document.getElementById('racine') as HTMLElement;
  say.mockClear();
  showError.mockClear();
  calls = stubHost({
    lire_reglages_echeances: () => ({ status: 200, body: { ok: true, resultat: stored } }),
    enregistrer_reglages_echeances: (body) => ({ status: 200, body: { ok: true, resultat: body } }),
  });
});

afterEach(() => {
  act(() => render(null, root));
  vi.unstubAllGlobals();
});
const checkbox = (label: string) =>
  [...root.querySelectorAll('label')].find((found) => found.textContent?.trim() === label)?.querySelector('input') as HTMLInputElement;
const button = (name: string) =>
  [...root.querySelectorAll('button')].find((candidate) => candidate.textContent?.trim() === name) as HTMLButtonElement;

async function show() {
  const shell = { contexte: served.contexte, sessionLost: vi.fn() } as unknown as ShellApi;
  act(() => render(h(ShellContext.Provider, { value: shell }, h(DeadlineSection, { say, showError })), root));
  await settle();
}

function type(element: HTMLInputElement | HTMLTextAreaElement, text: string) {
  act(() => {
    element.value = text;
    element.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

describe('deadline settings section', () => {
  it('ticks the followed dates per module and saves what was changed', async () => {
    await show();
    expect([...root.querySelectorAll('.echeances-module legend')].map((legend) => legend.textContent)).toEqual([
      'Dossiers juridiques & Contentieux',
      'Audiences, Rôles & Délais',
    ]);
    expect(checkbox("Date d'audience").checked).toBe(true);
    expect(checkbox("Date d'ouverture").checked).toBe(false);
    expect((root.querySelector('#parametres-feries') as HTMLTextAreaElement).value).toBe('06/04/2026');
    act(() => checkbox("Date d'ouverture").click());
    act(() => checkbox('Échéance / Renvoi').click());
    act(() => checkbox('1 heure avant').click());
    act(() => checkbox('15 minutes avant').click());
    act(() => checkbox('Pré-échéance : signaler aussi chaque date').click());
    type(root.querySelector('#parametres-pre-echeance') as HTMLInputElement, '5');
    type(root.querySelector('#parametres-feries') as HTMLTextAreaElement, '14/05/2026\n06/04/2026');
    act(() => button('Enregistrer les échéances').click());
    await settle();
    expect(calls.at(-1)).toEqual({
      commande: 'enregistrer_reglages_echeances',
      body: {
        champsSuivis: { module1: ['date_ouverture'], module2: ['date_audience'] },
        rappelsMinutes: [15, 1440],
        preEcheanceJours: 5,
        feriesUtilisateur: ['2026-04-06', '2026-05-14'],
      },
    });
    expect(say).toHaveBeenCalledWith(DEADLINES_SAVED_MESSAGE);
  });

  it.each([
    ['a holiday that does not exist', '31/04/2026', '', "Jour férié « 31/04/2026 » : La date 31/04/2026 n'existe pas dans le calendrier."],
    ['a pre-deadline that is no whole number of days', '', '2,5', PRE_DAYS_MESSAGE],
  ])('refuses %s without saving', async (_case, feries, preJours, message) => {
    await show();
    type(root.querySelector('#parametres-feries') as HTMLTextAreaElement, feries);
    if (preJours !== '') {
      act(() => checkbox('Pré-échéance : signaler aussi chaque date').click());
      type(root.querySelector('#parametres-pre-echeance') as HTMLInputElement, preJours);
    }
    act(() => button('Enregistrer les échéances').click());
    await settle();
    expect(showError).toHaveBeenCalledWith(message);
    expect(calls.map((call) => call.commande)).toEqual(['lire_reglages_echeances']);
  });
});
