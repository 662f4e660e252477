// @vitest-environment happy-dom
import { h, render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { TrainingModuleState, TrainingState } from '../src/host/training_commands';
import type { RolePermissions } from '../src/host/types';
import { TrainingScreen } from '../src/screens/formation/training_screen';
import { screenAllowed } from '../src/shell/navigation';
import { SCREENS } from '../src/shell/screens';
import { type ShellApi, ShellContext } from '../src/shell/shell_context';
import { type HostAnswer, type HostCall, stubHost } from './support/fake_host';
import { screenEntryPlaces } from './support/screen_entries';
import { served } from './support/served_definitions';
import { settle } from './support/settle';

const modules = served.contexte.modules;
const ok = (resultat: unknown) => ({ status: 200, body: { ok: true, resultat } });

function stateWith(marks: (number | null)[]): TrainingState {
  return {
    apprenant: 'Me Nkounkou',
    modules: modules.map(
      (module, index): TrainingModuleState => ({
        moduleId: module.id,
        fichesEntrainement: index,
        resultat:
          marks[index] === null || marks[index] === undefined
            ? null
            : {
                id: `Me Nkounkou::${module.id}`,
                apprenant_id: 'Me Nkounkou',
                module_id: module.id,
                etat: (marks[index] ?? 0) >= 14 ? 'reussi' : 'en_cours',
                note: marks[index] ?? 0,
                reference: `CERT-LEX-${module.id.toUpperCase()}-0001`,
              },
      }),
    ),
  };
}

const QUESTIONS = ['q1', 'q2', 'q3', 'q4', 'q5'].map((id) => ({
  id,
  enonce: `Énoncé ${id}`,
  options: ['A', 'B', 'C'],
}));

let root: HTMLElement;
let answers: Record<string, HostAnswer>;
let calls: HostCall[];

beforeEach(() => {
  document.body.innerHTML = '<div id="racine"></div>';
  root = document.getElementById('racine') as HTMLElement;
  answers = { quiz_formation: () => ok(QUESTIONS) };
  calls = stubHost(answers);
});

afterEach(() => {
  act(() => render(null, root));
  vi.unstubAllGlobals();
});

const shell = {
  contexte: { ...served.contexte, structure: {} },
  compte: { nom_complet: 'Me Nkounkou' },
  permissions: { peutEcrire: false } as RolePermissions,
  sessionLost: () => undefined,
  startTraining: vi.fn(),
} as unknown as ShellApi;

async function show(state: TrainingState) {
  answers.lire_formation = () => ok(state);
  await act(async () => {
    render(h(ShellContext.Provider, { value: shell }, h(TrainingScreen, {})), root);
  });
  await settleAnswers();
}

// Lets the fake host's answers, a few promise steps each, reach the screen.
async function settleAnswers() {
  for (let i = 0; i < 5; i += 1) await settle();
}

const buttons = (text: string) =>
  Array.from(root.querySelectorAll('button')).filter((b) => b.textContent?.trim() === text);
const cards = () => Array.from(root.querySelectorAll('.formation-module'));

describe('training screen', () => {
  it('shows the progression, a card per module with its badge, and no diploma until all five pass', async () => {
    await show(stateWith([16, 8, null, 20, 14]));
    expect(root.querySelector('h1')?.textContent).toBe(`Formation officielle — ${served.contexte.profil.nom}`);
    expect(root.querySelector('.formation-progression')?.textContent).toBe(
      'Apprenant : Me Nkounkou · Progression : 3 module(s) réussi(s) sur 5 (seuil de réussite : 14/20).',
    );
    expect(cards().map((card) => card.querySelector('.formation-badge')?.textContent)).toEqual([
      'Réussi',
      'À reprendre',
      'À commencer',
      'Réussi',
      'Réussi',
    ]);
    expect(cards()[2]?.querySelector('.formation-module-ligne')?.textContent).toBe(
      `Exercice guidé sur « ${modules[2]?.objetCentral} » · Fiches d'entraînement créées : 2 · Note : À évaluer`,
    );
    expect(buttons('Certificat officiel')).toHaveLength(3);
    expect(buttons('Corrigé PDF')).toHaveLength(3);
    expect(root.querySelector('.formation-diplome')).toBeNull();
  });

  it('offers the diploma once all five modules are at 14/20 or more', async () => {
    await show(stateWith([14, 16, 20, 14, 18]));
    expect(root.querySelector('.formation-diplome h2')?.textContent).toBe(
      'Diplôme officiel TALMOR de fin de formation acquis',
    );
    expect(buttons('Ouvrir le diplôme officiel TALMOR')).toHaveLength(1);
  });

  it('keeps the quiz open with its message while an answer is missing, then grades', async () => {
    await show(stateWith([null, null, null, null, null]));
    await act(async () => buttons("Passer l'évaluation (/20)")[0]?.click());
    await settleAnswers();
    expect(root.querySelector('.formation-quiz h2')?.textContent).toBe(
      `Évaluation vérifiée — ${modules[0]?.nom} (notée sur 20)`,
    );
    const radios = () => Array.from(root.querySelectorAll<HTMLInputElement>('.formation-quiz input[type=radio]'));
    expect(radios()).toHaveLength(15);
    for (const index of [0, 3, 6, 9]) await act(async () => radios()[index]?.click());
    await act(async () => buttons('Corriger et noter (/20)')[0]?.click());
    expect(root.querySelector('.formation-information p')?.textContent).toBe(
      "Répondez à l'ensemble des 5 questions avant de valider votre évaluation.",
    );
    expect(root.querySelector('.formation-quiz')).not.toBeNull();
    expect(calls.some((call) => call.commande === 'noter_evaluation')).toBe(false);

    answers.noter_evaluation = () => ok({ message: 'Note obtenue : 8/20 (2/5).', resultat: stateWith([8]).modules[0]?.resultat });
    answers.lire_formation = () => ok(stateWith([8]));
    await act(async () => radios()[12]?.click());
    await act(async () => buttons('Corriger et noter (/20)')[0]?.click());
    await settleAnswers();
    expect(calls.find((call) => call.commande === 'noter_evaluation')?.body).toEqual({
      moduleId: modules[0]?.id,
      reponses: { q1: 0, q2: 0, q3: 0, q4: 0, q5: 0 },
    });
    expect(root.querySelector('.formation-quiz')).toBeNull();
    expect(root.querySelector('.formation-information p')?.textContent).toBe('Note obtenue : 8/20 (2/5).');
    expect(cards()[0]?.querySelector('.formation-badge')?.textContent).toBe('À reprendre');
    await act(async () => buttons('Fermer')[0]?.click());
    expect(root.querySelector('.formation-information')).toBeNull();
  });
});

describe('training entries of the shell', () => {
  const reader: RolePermissions = {
    peutEcrire: false,
    peutSupprimer: false,
    peutGererEquipe: false,
    peutGererParametres: false,
    peutVoirAudit: false,
  };

  it('are open to every role, a reader included', () => {
    expect(SCREENS.formation.titreDefaut).toBe('Formation hors ligne');
    expect(screenAllowed('formation', reader)).toBe(true);
  });

  it.each(screenEntryPlaces('accueil', { sideBar: 'Formation', modules: 'Formation', plus: 'Formation' }))(
    '%s names it %j and opens it',
    (_where, label, make) => {
      const go = vi.fn();
      act(() => render(make(reader, go), root));
      act(() => buttons(label)[0]?.click());
      expect(go).toHaveBeenCalledWith('formation');
    },
  );
});
