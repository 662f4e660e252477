// Navigation state of the working application: current screen, selected
// module, back stack, drawers, the workspace's reports and the leave guard.
// Pure: the component feeds actions in and performs the side effects.
import type { RolePermissions } from '../host/types';
import type { ScreenKey } from './screens';

export const BACK_STACK_LIMIT = 40;

export type ModuleView = 'liste' | 'formulaire' | 'fiche';
export type Drawer = 'aucun' | 'modules' | 'plus';

export interface NavEntry {
  ecran: ScreenKey;
  moduleId?: string;
}

// A navigation that may have to wait for the leave guard.
export type NavRequest =
  | { type: 'ecran'; ecran: ScreenKey; reset: boolean }
  | { type: 'module'; moduleId: string }
  // The module with one of its records' sheet open (from the deadlines).
  | { type: 'fiche'; moduleId: string; id: string }
  | { type: 'retour' };

export interface NavState {
  ecran: ScreenKey;
  moduleId: string;
  pile: NavEntry[];
  tiroir: Drawer;
  vueModule: ModuleView;
  // The record whose sheet the module screen opens on arrival, once.
  ficheDemandee: string | null;
  modificationsNonEnregistrees: boolean;
  // The navigation held back by the leave guard while its dialog is open.
  enAttente: NavRequest | null;
  // Counts carried-out navigations, so arrival effects run even on the same screen.
  arrivees: number;
}

export type NavAction =
  | { type: 'naviguer'; demande: NavRequest }
  | { type: 'quitterSansEnregistrer' }
  | { type: 'continuerSaisie' }
  | { type: 'ouvrirTiroir'; tiroir: Exclude<Drawer, 'aucun'> }
  | { type: 'fermerTiroirs' }
  | { type: 'vueModule'; vue: ModuleView }
  | { type: 'modifications'; nonEnregistrees: boolean }
  | { type: 'retour' };

// Screens reserved to a right; going to one without it is refused silently.
const REQUIRED_RIGHTS: Partial<Record<ScreenKey, keyof RolePermissions>> = {
  parametres: 'peutGererParametres',
  equipe: 'peutGererEquipe',
  journal: 'peutVoirAudit',
};

export function screenAllowed(ecran: ScreenKey, permissions: RolePermissions): boolean {
  const right = REQUIRED_RIGHTS[ecran];
  return right === undefined || permissions[right];
}

export function initialNavState(firstModuleId: string): NavState {
  return {
    ecran: 'accueil',
    moduleId: firstModuleId,
    pile: [],
    tiroir: 'aucun',
    vueModule: 'liste',
    ficheDemandee: null,
    modificationsNonEnregistrees: false,
    enAttente: null,
    arrivees: 0,
  };
}

// A missing moduleId equals an empty one.
export function entriesEqual(a: NavEntry, b: NavEntry): boolean {
  return a.ecran === b.ecran && (a.moduleId ?? '') === (b.moduleId ?? '');
}

// Pushing the current entry towards an equal target changes nothing;
// otherwise the current entry is appended and only the last 40 are kept.
export function pushEntry(pile: readonly NavEntry[], current: NavEntry, target: NavEntry): NavEntry[] {
  if (entriesEqual(current, target)) return [...pile];
  return [...pile, current].slice(-BACK_STACK_LIMIT);
}

export function currentEntry(state: NavState): NavEntry {
  return state.ecran === 'module' ? { ecran: 'module', moduleId: state.moduleId } : { ecran: state.ecran };
}

// The common part of every carried-out navigation.
function arrive(
  state: NavState,
  ecran: ScreenKey,
  moduleId: string,
  pile: NavEntry[],
  ficheDemandee: string | null = null,
): NavState {
  return {
    ...state,
    ecran,
    moduleId,
    pile,
    tiroir: 'aucun',
    vueModule: 'liste',
    ficheDemandee,
    modificationsNonEnregistrees: false,
    enAttente: null,
    arrivees: state.arrivees + 1,
  };
}

function carryOut(state: NavState, demande: NavRequest): NavState {
  switch (demande.type) {
    case 'ecran': {
      const target: NavEntry =
        demande.ecran === 'module' ? { ecran: 'module', moduleId: state.moduleId } : { ecran: demande.ecran };
      const pile =
        demande.reset || demande.ecran === 'accueil' ? [] : pushEntry(state.pile, currentEntry(state), target);
      return arrive(state, demande.ecran, state.moduleId, pile);
    }
    case 'module': {
      const target: NavEntry = { ecran: 'module', moduleId: demande.moduleId };
      return arrive(state, 'module', demande.moduleId, pushEntry(state.pile, currentEntry(state), target));
    }
    case 'fiche': {
      const target: NavEntry = { ecran: 'module', moduleId: demande.moduleId };
      const pile = pushEntry(state.pile, currentEntry(state), target);
      return arrive(state, 'module', demande.moduleId, pile, demande.id);
    }
    case 'retour': {
      const last = state.pile[state.pile.length - 1];
      if (last !== undefined) return arrive(state, last.ecran, last.moduleId ?? state.moduleId, state.pile.slice(0, -1));
      if (state.ecran !== 'accueil') return arrive(state, 'accueil', state.moduleId, []);
      // The application never closes itself on back.
      return state;
    }
  }
}

// The leave guard: on the module screen with unsaved changes, a navigation
// waits for the user's answer and the drawers close.
function request(state: NavState, demande: NavRequest): NavState {
  if (state.ecran === 'module' && state.modificationsNonEnregistrees) {
    return { ...state, tiroir: 'aucun', enAttente: demande };
  }
  return carryOut(state, demande);
}

export function navReducer(state: NavState, action: NavAction): NavState {
  switch (action.type) {
    case 'naviguer':
      return request(state, action.demande);
    case 'quitterSansEnregistrer':
      if (state.enAttente === null) return state;
      return carryOut({ ...state, modificationsNonEnregistrees: false }, state.enAttente);
    case 'continuerSaisie':
      return { ...state, enAttente: null };
    case 'ouvrirTiroir':
      return { ...state, tiroir: action.tiroir };
    case 'fermerTiroirs':
      return { ...state, tiroir: 'aucun' };
    case 'vueModule':
      return { ...state, vueModule: action.vue };
    case 'modifications':
      return { ...state, modificationsNonEnregistrees: action.nonEnregistrees };
    case 'retour':
      // The first applicable step wins: the guard's dialog, the drawers, then a pop.
      if (state.enAttente !== null) return { ...state, enAttente: null };
      if (state.tiroir !== 'aucun') return { ...state, tiroir: 'aucun' };
      return request(state, { type: 'retour' });
  }
}
