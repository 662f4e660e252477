// @vitest-environment happy-dom
import { h, render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { addMonths, monthGrid, weekDays } from '../src/lib/calendar_days';
import { exportedMessage, movedFocus, visibleDays } from '../src/screens/calendrier/calendar_model';
import { CalendarScreen } from '../src/screens/calendrier/calendar_screen';
import { type ShellApi, ShellContext } from '../src/shell/shell_context';
import { datedItem } from './support/dated_items';
import { screenEntryPlaces } from './support/screen_entries';
import { type HostCall, stubHost } from './support/fake_host';
import { served } from './support/served_definitions';
import { settle } from './support/settle';

describe('month grid', () => {
  it.each([
    // March 2026 starts on a Sunday: its first week is six days of February, and it needs six weeks.
    ['a month starting on Sunday', 2026, 3, 6, '2026-02-23', '2026-04-05'],
    // February 2021 starts on a Monday and has 28 days: exactly four weeks.
    ['a four-week February', 2021, 2, 4, '2021-02-01', '2021-02-28'],
    ['a leap February', 2028, 2, 5, '2028-01-31', '2028-03-05'],
    ['a month across years', 2026, 12, 5, '2026-11-30', '2027-01-03'],
  ])('lays out %s Monday to Sunday', (_case, year, month, weeks, first, last) => {
    const grid = monthGrid(year, month);
    expect(grid).toHaveLength(weeks);
    expect(grid.every((week) => week.length === 7)).toBe(true);
    expect(grid[0]?.[0]).toBe(first);
    expect(grid.at(-1)?.[6]).toBe(last);
    const days = grid.flat();
    expect(new Set(days).size).toBe(days.length);
  });

  it('holds the 29th of a leap February once, and no 29th in a common one', () => {
    expect(monthGrid(2028, 2).flat().filter((day) => day === '2028-02-29')).toHaveLength(1);
    expect(monthGrid(2027, 2).flat()).not.toContain('2027-02-29');
  });

  it('shows a week across two months and two years', () => {
    expect(weekDays('2026-12-31')).toEqual([
      '2026-12-28', '2026-12-29', '2026-12-30', '2026-12-31', '2027-01-01', '2027-01-02', '2027-01-03',
    ]);
    expect(visibleDays('semaine', '2027-01-03')).toEqual(weekDays('2026-12-28'));
  });
});

describe('keyboard moves of the focused day', () => {
  it.each([
    ['ArrowLeft', '2026-03-01', '2026-02-28'],
    ['ArrowRight', '2026-02-28', '2026-03-01'],
    ['ArrowUp', '2026-03-03', '2026-02-24'],
    ['ArrowDown', '2026-12-28', '2027-01-04'],
    ['PageUp', '2026-03-31', '2026-02-28'],
    ['PageDown', '2028-01-31', '2028-02-29'],
    ['PageDown', '2026-12-15', '2027-01-15'],
    ['Home', '2027-05-02', '2026-12-14'],
    ['Tab', '2026-12-15', null],
  ])('%s from %s goes to %s', (key, from, to) => {
    expect(movedFocus(key, from, '2026-12-14')).toBe(to);
  });

  it('keeps the day number across months, or the last day of a shorter one', () => {
    expect(addMonths('2026-01-31', 1)).toBe('2026-02-28');
    expect(addMonths('2026-01-31', -2)).toBe('2025-11-30');
  });
});

let root: HTMLElement;
let calls: HostCall[];
const openRecord = vi.fn();

const hearing = datedItem({ date: '2026-12-16', heure: '09:30' });
const deadline = datedItem({
  id: 'aud-2',
  libelle: 'AUD-2026-0002',
  champ: 'date_echeance_delai',
  libelleChamp: 'Échéance / Renvoi',
  date: '2027-01-12',
  genre: 'Échéance',
});
const consultation = datedItem({
  moduleId: 'module3',
  table: 'consultations',
  id: 'con-1',
  libelle: 'CON-2026-0007',
  icone: 'client',
  champ: 'date_consultation',
  libelleChamp: 'Date de consultation',
  date: '2026-12-16',
  genre: 'Date de consultation',
  titre: 'Mme Prisca Loubaki',
  details: 'Litige foncier / Terrain — CON-2026-0007',
  resume: 'Date de consultation — Mme Prisca Loubaki — Litige foncier / Terrain',
});

beforeEach(() => {
  // Only the clock: the page's timers stay real.
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date(2026, 11, 14, 10, 0));
  document.body.innerHTML = '<div id="racine"></div>';
  root = document.getElementById('racine') as HTMLElement;
  openRecord.mockReset();
  calls = stubHost({
    lire_echeances: (body) => ({
      status: 200,
      body: {
        ok: true,
        resultat: [hearing, consultation, deadline].filter(
          (item) => item.date >= String(body['du']) && item.date <= String(body['au']),
        ),
      },
    }),
    exporter_calendrier_ics: () => ({
      status: 200,
      body: { ok: true, resultat: { chemin: '/docs/Lexora/echeances.ics', nomFichier: 'echeances.ics', evenements: 2 } },
    }),
  });
});

afterEach(() => {
  act(() => render(null, root));
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

async function show(phone = false) {
  const shell = {
    contexte: served.contexte,
    viewport: { phone, width: phone ? 390 : 1280 },
    sessionLost: vi.fn(),
    openRecord,
  } as unknown as ShellApi;
  act(() => render(h(ShellContext.Provider, { value: shell }, h(CalendarScreen, {})), root));
  await settle();
}

const cell = (day: string) => root.querySelector(`[data-jour="${day}"]`) as HTMLElement;
const title = () => root.querySelector('.planning-titre')?.textContent;
const button = (name: string) =>
  [...root.querySelectorAll('button')].find((candidate) => candidate.textContent?.trim() === name) as HTMLButtonElement;

async function press(key: string) {
  const target = document.activeElement as HTMLElement;
  act(() => {
    target.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
  });
  await settle();
}

describe('calendar screen', () => {
  it("opens on this month with today marked and reads the grid's days", async () => {
    await show();
    expect(title()).toBe('Décembre 2026');
    expect(calls[0]).toEqual({ commande: 'lire_echeances', body: { du: '2026-11-30', au: '2027-01-03' } });
    expect(cell('2026-12-14').getAttribute('aria-current')).toBe('date');
    expect(cell('2026-12-14').tabIndex).toBe(0);
    expect(cell('2026-12-15').tabIndex).toBe(-1);
    const items = [...cell('2026-12-16').querySelectorAll('.planning-item')];
    // The cell says which date it is and for whom; its hint adds court, nature and reference.
    expect(items.map((item) => item.textContent)).toEqual([
      '09:30Audience DOS-2026-0001 · M. Mabiala',
      'Date de consultation Mme Prisca Loubaki',
    ]);
    expect(items[0]?.getAttribute('title')).toBe(
      'Audience — DOS-2026-0001 · M. Mabiala — Mise en état\nTGI · 2e Chambre civile — Mise en état — AUD-2026-0001',
    );
    // Each module its colour: the hearing is module 2's, the consultation module 3's.
    expect(items.map((item) => item.classList.contains('echeance-module-2'))).toEqual([true, false]);
    expect(items[1]?.classList.contains('echeance-module-3')).toBe(true);
    expect(cell('2026-11-30').classList.contains('hors-mois')).toBe(true);
  });

  it('moves the focused day with the keyboard, changes month on PageDown and comes back with Home', async () => {
    await show();
    cell('2026-12-14').focus();
    await press('ArrowRight');
    expect(document.activeElement).toBe(cell('2026-12-15'));
    await press('ArrowDown');
    expect(document.activeElement).toBe(cell('2026-12-22'));
    await press('PageDown');
    expect(title()).toBe('Janvier 2027');
    expect(calls.at(-1)?.body).toEqual({ du: '2026-12-28', au: '2027-01-31' });
    expect(document.activeElement).toBe(cell('2027-01-22'));
    expect(cell('2027-01-22').tabIndex).toBe(0);
    await press('Home');
    expect(title()).toBe('Décembre 2026');
    expect(document.activeElement).toBe(cell('2026-12-14'));
  });

  it("lists a day's items on Enter and on a click, and opens an item's record", async () => {
    await show();
    cell('2026-12-14').focus();
    await press('ArrowRight');
    await press('ArrowRight');
    await press('Enter');
    const panel = root.querySelector('.planning-jour') as HTMLElement;
    expect(panel.querySelector('h3')?.textContent).toBe('mercredi 16 décembre 2026 — 2 échéances');
    expect([...panel.querySelectorAll('.echeance-libelle')].map((label) => label.textContent)).toEqual([
      'DOS-2026-0001 · M. Mabiala',
      'Mme Prisca Loubaki',
    ]);
    expect([...panel.querySelectorAll('.echeance-details')].map((line) => line.textContent)).toEqual([
      'TGI · 2e Chambre civile — Mise en état — AUD-2026-0001',
      'Litige foncier / Terrain — CON-2026-0007',
    ]);
    act(() => cell('2026-12-17').click());
    expect(root.querySelector('.planning-jour h3')?.textContent).toBe('jeudi 17 décembre 2026 — Aucune échéance');
    act(() => (cell('2026-12-16').querySelector('.planning-item') as HTMLElement).click());
    expect(openRecord).toHaveBeenCalledWith('module2', 'aud-1');
  });

  it('shows a week with every item of its days', async () => {
    await show();
    act(() => button('Semaine').click());
    await settle();
    expect(title()).toBe('Semaine du 14/12/2026 au 20/12/2026');
    expect(calls.at(-1)?.body).toEqual({ du: '2026-12-14', au: '2026-12-20' });
    expect(root.querySelectorAll('[role="gridcell"]')).toHaveLength(7);
    act(() => (root.querySelector('[aria-label="Semaine suivante"]') as HTMLButtonElement).click());
    await settle();
    expect(title()).toBe('Semaine du 21/12/2026 au 27/12/2026');
  });

  it("lists the month's days that hold items on a phone", async () => {
    await show(true);
    expect(root.querySelector('[role="grid"]')).toBeNull();
    const days = [...root.querySelectorAll('.agenda-jour h3')].map((heading) => heading.textContent);
    expect(days).toEqual(['16mercredi 16 décembre 2026']);
    act(() => (root.querySelector('.agenda .echeance') as HTMLElement).click());
    expect(openRecord).toHaveBeenCalledWith('module2', 'aud-1');
    act(() => (root.querySelector('[aria-label="Mois précédent"]') as HTMLButtonElement).click());
    await settle();
    expect(root.querySelector('.planning-etat')?.textContent).toBe('Aucune échéance en novembre 2026.');
  });

  it('exports the calendar from today and says where the file went', async () => {
    await show();
    act(() => button('Exporter le calendrier (.ics)').click());
    await settle();
    expect(calls.at(-1)).toEqual({ commande: 'exporter_calendrier_ics', body: { aujourdhui: '2026-12-14' } });
    expect(root.querySelector('.message-ecran p')?.textContent).toBe(
      '2 échéances exportées. Fichier enregistré dans : /docs/Lexora/echeances.ics',
    );
    expect(exportedMessage({ chemin: '/d/x.ics', nomFichier: 'x.ics', evenements: 1 })).toBe(
      '1 échéance exportée. Fichier enregistré dans : /d/x.ics',
    );
  });
});

describe('calendar entries', () => {
  const noRights = {
    peutEcrire: false,
    peutSupprimer: false,
    peutGererEquipe: false,
    peutGererParametres: false,
    peutVoirAudit: false,
  };

  it.each(screenEntryPlaces('accueil', { sideBar: 'Calendrier', modules: 'Calendrier', plus: 'Calendrier' }))(
    '%s names it %j and opens it, whatever the role',
    (_where, label, make) => {
      const go = vi.fn();
      act(() => render(make(noRights, go), root));
      act(() => button(label).click());
      expect(go).toHaveBeenCalledWith('calendrier');
    },
  );
});
