// @vitest-environment happy-dom
import { h, render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DateInput } from '../src/form/date_input';
import { calculatorStart, QUANTITY_MESSAGE, readQuantity } from '../src/form/delay_calculator';
import { type HostCall, stubHost } from './support/fake_host';
import { hearings } from './support/form_modules';
import { settle } from './support/settle';

const NOW = new Date(2026, 11, 14, 9, 0);

describe('where the delay runs from', () => {
  it.each([
    ['the hearing, for its deadline', { date_audience: '01/12/2026', date_echeance_delai: '' }, 'date_echeance_delai', '01/12/2026'],
    ['the deadline, for the hearing', { date_audience: '', date_echeance_delai: '05/01/2027' }, 'date_audience', '05/01/2027'],
    ['today, when the other date is not valid', { date_audience: '31/02/2026', date_echeance_delai: '' }, 'date_echeance_delai', '14/12/2026'],
    ['today, when the other date is empty', { date_audience: '', date_echeance_delai: '10/10/2026' }, 'date_echeance_delai', '14/12/2026'],
  ])('is %s', (_case, values, champ, start) => {
    expect(calculatorStart(hearings.champs, values, champ, NOW)).toBe(start);
  });

  it.each([
    ['1', 1],
    [' 15 ', 15],
    ['0', 0],
    ['3660', 3660],
    ['36600', null],
    ['-2', null],
    ['2,5', null],
    ['', null],
  ])('reads the quantity %j as %j', (text, quantity) => {
    expect(readQuantity(text)).toBe(quantity);
  });
});

let root: HTMLElement;
let calls: HostCall[];
let value: string;
const onChange = vi.fn((text: string) => {
  value = text;
});

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(NOW);
  document.body.innerHTML = '<div id="racine"></div>';
  root = document.getElementById('racine') as HTMLElement;
  value = '';
  onChange.mockClear();
  calls = stubHost({
    calculer_delai: (body) =>
      body['quantite'] === 1 && body['unite'] === 'mois'
        ? {
            status: 200,
            body: {
              ok: true,
              resultat: { date: '2027-01-02', explication: '01/12/2026 + 1 mois = 01/01/2027, férié → 02/01/2027' },
            },
          }
        : { status: 400, body: { ok: false, erreur: 'Délai hors limites.' } },
  });
});

afterEach(() => {
  act(() => render(null, root));
  vi.unstubAllGlobals();
  vi.useRealTimers();
});
const button = (name: string) =>
  [...root.querySelectorAll('button')].find((candidate) => candidate.textContent?.trim() === name) as HTMLButtonElement;

function show(calculStart?: () => string) {
  act(() =>
    render(
      h(DateInput, {
        id: 'champ-module2-date_echeance_delai',
        value,
        label: 'Échéance / Renvoi',
        required: false,
        saveMessage: null,
        title: '',
        class: 'champ-saisie',
        describedBy: 'aide',
        calculStart,
        onChange,
      }),
      root,
    ),
  );
}

function type(input: HTMLInputElement, text: string) {
  act(() => {
    input.value = text;
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

describe('delay calculator panel', () => {
  it('is offered only beside a followed date', () => {
    show();
    expect(button('Calculer…')).toBeUndefined();
    show(() => '01/12/2026');
    expect(button('Calculer…')).toBeDefined();
  });

  it("computes from the record's other date, shows the host's explanation and puts the date in the field", async () => {
    show(() => '01/12/2026');
    act(() => button('Calculer…').click());
    const start = root.querySelector('#champ-module2-date_echeance_delai-calcul-depart') as HTMLInputElement;
    expect(start.value).toBe('01/12/2026');
    expect(document.activeElement).toBe(start);
    expect((root.querySelector('select[aria-label="Unité du délai"]') as HTMLSelectElement).value).toBe('mois');
    expect(button('Reporter la date').disabled).toBe(true);
    act(() => button('Calculer').click());
    await settle();
    expect(calls).toEqual([{ commande: 'calculer_delai', body: { depart: '2026-12-01', quantite: 1, unite: 'mois' } }]);
    expect(root.querySelector('.calcul-date')?.textContent).toBe('02/01/2027');
    expect(root.querySelector('.calcul-explication')?.textContent).toBe(
      '01/12/2026 + 1 mois = 01/01/2027, férié → 02/01/2027',
    );
    act(() => button('Reporter la date').click());
    expect(onChange).toHaveBeenCalledWith('02/01/2027');
    expect(root.querySelector('.calcul-panneau')).toBeNull();
  });

  it('checks the start date and the quantity before asking, and shows what the host refuses', async () => {
    show(() => '14/12/2026');
    act(() => button('Calculer…').click());
    const start = root.querySelector('#champ-module2-date_echeance_delai-calcul-depart') as HTMLInputElement;
    const quantity = root.querySelector('#champ-module2-date_echeance_delai-calcul-quantite') as HTMLInputElement;
    // The start date goes through the date mask.
    type(start, '3102202');
    expect(start.value).toBe('31/02/202');
    type(start, '31022026');
    act(() => button('Calculer').click());
    expect(root.querySelector('.calcul-resultat')?.textContent).toBe("La date 31/02/2026 n'existe pas dans le calendrier.");
    type(start, '28022026');
    type(quantity, 'deux');
    act(() => button('Calculer').click());
    expect(root.querySelector('.calcul-resultat')?.textContent).toBe(QUANTITY_MESSAGE);
    expect(calls).toEqual([]);
    type(quantity, '40');
    act(() => {
      quantity.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
    });
    await settle();
    expect(calls).toEqual([{ commande: 'calculer_delai', body: { depart: '2026-02-28', quantite: 40, unite: 'mois' } }]);
    expect(root.querySelector('.calcul-resultat')?.textContent).toBe('Délai hors limites.');
    expect(button('Reporter la date').disabled).toBe(true);
  });

  it('closes on Escape without touching the field', () => {
    show(() => '14/12/2026');
    act(() => button('Calculer…').click());
    const start = root.querySelector('#champ-module2-date_echeance_delai-calcul-depart') as HTMLInputElement;
    act(() => {
      start.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    });
    expect(root.querySelector('.calcul-panneau')).toBeNull();
    expect(document.activeElement).toBe(button('Calculer…'));
    expect(onChange).not.toHaveBeenCalled();
  });
});
