// What the training screen says about each module and the learner's progress.
import type { ModuleDefinition } from '../../host/types';
import type { TrainingModuleState } from '../../host/training_commands';

export const PASS_MARK = 14;
export const MISSING_ANSWERS = "Répondez à l'ensemble des 5 questions avant de valider votre évaluation.";

export type Badge = 'À commencer' | 'Réussi' | 'À reprendre';

export function markOf(state: TrainingModuleState | undefined): number | null {
  return state?.resultat?.note ?? null;
}

export function passed(state: TrainingModuleState | undefined): boolean {
  const mark = markOf(state);
  return mark !== null && mark >= PASS_MARK;
}

export function badgeOf(state: TrainingModuleState | undefined): Badge {
  const mark = markOf(state);
  if (mark === null) return 'À commencer';
  return mark >= PASS_MARK ? 'Réussi' : 'À reprendre';
}

export function progressionLine(learner: string, states: TrainingModuleState[], moduleCount: number): string {
  const count = states.filter(passed).length;
  return `Apprenant : ${learner} · Progression : ${count} module(s) réussi(s) sur ${moduleCount} (seuil de réussite : 14/20).`;
}

export function cardLine(module: ModuleDefinition, state: TrainingModuleState | undefined): string {
  const mark = markOf(state);
  return `Exercice guidé sur « ${module.objetCentral} » · Fiches d'entraînement créées : ${state?.fichesEntrainement ?? 0} · Note : ${
    mark === null ? 'À évaluer' : `${mark}/20`
  }`;
}

// The diploma once every module of the application is passed.
export function allPassed(modules: ModuleDefinition[], states: TrainingModuleState[]): boolean {
  return (
    modules.length > 0 && modules.every((module) => passed(states.find((state) => state.moduleId === module.id)))
  );
}
