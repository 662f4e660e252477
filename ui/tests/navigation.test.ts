import { describe, expect, it } from 'vitest';
import {
  BACK_STACK_LIMIT,
  initialNavState,
  type NavAction,
  navReducer,
  type NavState,
  pushEntry,
  screenAllowed,
} from '../src/shell/navigation';

const run = (actions: NavAction[], state: NavState = initialNavState('module1')) => actions.reduce(navReducer, state);
const openModule = (moduleId: string): NavAction => ({ type: 'naviguer', demande: { type: 'module', moduleId } });
const home: NavAction = { type: 'naviguer', demande: { type: 'ecran', ecran: 'accueil', reset: false } };
const back: NavAction = { type: 'retour' };

describe('push rule', () => {
  it('leaves the stack unchanged when the target equals the current entry', () => {
    const pile = [{ ecran: 'accueil' as const }];
    expect(pushEntry(pile, { ecran: 'module', moduleId: 'm1' }, { ecran: 'module', moduleId: 'm1' })).toEqual(pile);
  });
  it('treats a missing module id as an empty one', () => {
    expect(pushEntry([], { ecran: 'accueil' }, { ecran: 'accueil', moduleId: '' })).toEqual([]);
  });
  it('keeps the 40 most recent entries after 45 navigations', () => {
    const modules = Array.from({ length: 45 }, (_, i) => `module${i + 1}`);
    const state = run(modules.map(openModule));
    expect(state.pile).toHaveLength(BACK_STACK_LIMIT);
    expect(state.pile[0]).toEqual({ ecran: 'module', moduleId: 'module5' });
    expect(state.pile.at(-1)).toEqual({ ecran: 'module', moduleId: 'module44' });
    expect(state.moduleId).toBe('module45');
  });
});

describe('navigation', () => {
  it('choosing the open module twice pushes one entry only', () => {
    const state = run([openModule('module1'), openModule('module1')]);
    expect(state.pile).toEqual([{ ecran: 'accueil' }]);
  });

  it('goes home then stays home on repeated back', () => {
    let state = run([openModule('module2'), openModule('module4')]);
    state = navReducer(state, back);
    expect([state.ecran, state.moduleId]).toEqual(['module', 'module2']);
    state = navReducer(state, back);
    expect(state.ecran).toBe('accueil');
    const settled = navReducer(state, back);
    expect(settled).toBe(state);
  });

  it('back with an empty stack away from home goes home', () => {
    const state = run([openModule('module3'), { type: 'naviguer', demande: { type: 'ecran', ecran: 'module', reset: true } }]);
    expect(state.pile).toEqual([]);
    expect(navReducer(state, back).ecran).toBe('accueil');
  });

  it('going home empties the stack and every arrival resets the module view', () => {
    let state = run([openModule('module2'), openModule('module3'), { type: 'vueModule', vue: 'fiche' }]);
    expect(state.vueModule).toBe('fiche');
    state = navReducer(state, home);
    expect(state.pile).toEqual([]);
    expect(state.vueModule).toBe('liste');
    expect(state.arrivees).toBe(3);
  });

  it('back closes an open drawer before leaving the screen', () => {
    const state = run([openModule('module2'), { type: 'ouvrirTiroir', tiroir: 'plus' }, back]);
    expect(state.tiroir).toBe('aucun');
    expect(state.ecran).toBe('module');
  });

  it('a navigation closes the drawers', () => {
    const state = run([{ type: 'ouvrirTiroir', tiroir: 'modules' }, openModule('module5')]);
    expect(state.tiroir).toBe('aucun');
  });
});

describe('leave guard', () => {
  const dirty = () => run([openModule('module1'), { type: 'modifications', nonEnregistrees: true }]);

  it('holds a navigation away from unsaved changes and closes the drawers', () => {
    const state = run([{ type: 'ouvrirTiroir', tiroir: 'modules' }, openModule('module3')], dirty());
    expect(state.ecran).toBe('module');
    expect(state.moduleId).toBe('module1');
    expect(state.tiroir).toBe('aucun');
    expect(state.enAttente).toEqual({ type: 'module', moduleId: 'module3' });
  });

  it('"Continuer la saisie" keeps the form and its unsaved mark', () => {
    const state = run([home, { type: 'continuerSaisie' }], dirty());
    expect(state.ecran).toBe('module');
    expect(state.enAttente).toBeNull();
    expect(state.modificationsNonEnregistrees).toBe(true);
  });

  it('"Quitter sans enregistrer" carries the navigation out', () => {
    const state = run([openModule('module3'), { type: 'quitterSansEnregistrer' }], dirty());
    expect([state.ecran, state.moduleId]).toEqual(['module', 'module3']);
    expect(state.modificationsNonEnregistrees).toBe(false);
    expect(state.pile).toEqual([{ ecran: 'accueil' }, { ecran: 'module', moduleId: 'module1' }]);
  });

  it('back closes the guard dialog first, then asks again', () => {
    let state = run([home, back], dirty());
    expect(state.enAttente).toBeNull();
    expect(state.ecran).toBe('module');
    state = navReducer(state, back);
    expect(state.enAttente).toEqual({ type: 'retour' });
  });

  it('does not guard screens other than the module', () => {
    const state = run([home, { type: 'modifications', nonEnregistrees: true }, openModule('module2')]);
    expect(state.ecran).toBe('module');
    expect(state.enAttente).toBeNull();
  });
});

describe('settings screen', () => {
  const rights = {
    peutEcrire: true,
    peutSupprimer: true,
    peutGererEquipe: false,
    peutGererParametres: true,
    peutVoirAudit: false,
  };

  it('is open only with the right to manage settings; other screens to everyone', () => {
    expect(screenAllowed('parametres', rights)).toBe(true);
    expect(screenAllowed('parametres', { ...rights, peutGererParametres: false })).toBe(false);
    const noRights = { ...rights, peutEcrire: false, peutSupprimer: false, peutGererParametres: false };
    expect(screenAllowed('accueil', noRights)).toBe(true);
    expect(screenAllowed('module', noRights)).toBe(true);
  });

  it('home → module 2 → settings → back returns to module 2, then home, then stays', () => {
    const settings: NavAction = { type: 'naviguer', demande: { type: 'ecran', ecran: 'parametres', reset: false } };
    let state = run([openModule('module2'), settings]);
    expect(state.ecran).toBe('parametres');
    state = navReducer(state, back);
    expect([state.ecran, state.moduleId]).toEqual(['module', 'module2']);
    state = navReducer(navReducer(state, back), back);
    expect(state.ecran).toBe('accueil');
  });
});

describe('opening a record from the deadlines', () => {
  const calendar: NavAction = { type: 'naviguer', demande: { type: 'ecran', ecran: 'calendrier', reset: false } };
  const openRecord: NavAction = { type: 'naviguer', demande: { type: 'fiche', moduleId: 'module2', id: 'aud-1' } };

  it('opens the module asking for the sheet, and back returns to the calendar', () => {
    const state = run([calendar, openRecord]);
    expect(state.ecran).toBe('module');
    expect(state.moduleId).toBe('module2');
    expect(state.ficheDemandee).toBe('aud-1');
    expect(state.pile).toEqual([{ ecran: 'accueil' }, { ecran: 'calendrier' }]);
    const after = run([back], state);
    expect(after.ecran).toBe('calendrier');
    expect(after.ficheDemandee).toBeNull();
  });

  it('asks for the sheet once: the next arrival on the module shows its list', () => {
    expect(run([openRecord, home, openModule('module2')]).ficheDemandee).toBeNull();
  });

  it('waits for the leave guard like any navigation', () => {
    const editing = run([openModule('module1'), { type: 'modifications', nonEnregistrees: true }, openRecord]);
    expect(editing.ecran).toBe('module');
    expect(editing.moduleId).toBe('module1');
    expect(editing.ficheDemandee).toBeNull();
    const left = run([{ type: 'quitterSansEnregistrer' }], editing);
    expect([left.moduleId, left.ficheDemandee]).toEqual(['module2', 'aud-1']);
  });
});
