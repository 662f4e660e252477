import { useEffect, useState } from 'preact/hooks';
import type { ResultFallbacks } from '../../documents/document_actions';
import { useDocumentViewer } from '../../documents/use_document_viewer';
import { ViewerOf } from '../../documents/viewer_of';
import {
  lireFormation,
  noterEvaluation,
  type QuizQuestion,
  quizFormation,
  type TrainingState,
} from '../../host/training_commands';
import type { DocumentRequest, ModuleDefinition } from '../../host/types';
import { useShell } from '../../shell/shell_context';
import { allPassed, badgeOf, cardLine, MISSING_ANSWERS, passed, progressionLine } from './training_model';
import { useCertificateViewer } from './use_certificate_viewer';
import './training_screen.css';

const TRAINING_FALLBACKS: ResultFallbacks = {
  enregistre: 'Document PDF enregistré.',
  ouvert: 'Document PDF ouvert.',
  echec: "Échec de l'export PDF.",
};

interface OpenQuiz {
  module: ModuleDefinition;
  questions: QuizQuestion[];
  reponses: Record<string, number>;
}

// Subject and answer key start in portrait at each opening of the screen.
function trainingRequest(document: 'sujet' | 'corrige', moduleId: string): DocumentRequest {
  return { document, moduleId, orientation: 'portrait' };
}

// "Formation hors ligne": practice, evaluation out of 20, subject and answer
// key, certificates and the diploma. Marks are kept by the host.
export function TrainingScreen() {
  const shell = useShell();
  const modules = shell.contexte.modules;
  const [state, setState] = useState<TrainingState | null>(null);
  const [quiz, setQuiz] = useState<OpenQuiz | null>(null);
  const [message, setMessage] = useState<string | null>(null);
  const onFailure = (failure: { erreur: string; statut: number }) => {
    if (failure.statut === 401) shell.sessionLost();
    else setMessage(failure.erreur);
  };
  const documents = useDocumentViewer({
    fallbacks: () => TRAINING_FALLBACKS,
    decorate: (text) => text,
    onFailure,
  });
  const certificates = useCertificateViewer(shell.contexte.structure, onFailure);

  const refresh = async () => {
    const answer = await lireFormation();
    if (answer.ok) setState(answer.resultat);
    else if (answer.statut === 401) shell.sessionLost();
  };
  useEffect(() => {
    void refresh();
  }, []);

  const learner = state?.apprenant ?? shell.compte.nom_complet;
  const states = state?.modules ?? [];
  const stateOf = (module: ModuleDefinition) => states.find((entry) => entry.moduleId === module.id);

  const openQuiz = async (module: ModuleDefinition) => {
    setMessage(null);
    const answer = await quizFormation(module.id);
    if (answer.ok) setQuiz({ module, questions: answer.resultat, reponses: {} });
    else onFailure(answer);
  };

  const grade = async () => {
    if (quiz === null) return;
    if (quiz.questions.some((question) => quiz.reponses[question.id] === undefined)) {
      setMessage(MISSING_ANSWERS);
      return;
    }
    const answer = await noterEvaluation(quiz.module.id, quiz.reponses);
    if (!answer.ok) {
      onFailure(answer);
      return;
    }
    setMessage(answer.resultat.message);
    setQuiz(null);
    await refresh();
  };

  return (
    <div class="formation">
      <h1 class="formation-titre">Formation officielle — {shell.contexte.profil.nom}</h1>
      <p class="formation-progression">{progressionLine(learner, states, modules.length)}</p>
      {message !== null && (
        <div class="formation-information" role="status">
          <p>{message}</p>
          <button type="button" class="bouton" onClick={() => setMessage(null)}>
            Fermer
          </button>
        </div>
      )}
      {allPassed(modules, states) && (
        <section class="formation-diplome">
          <h2>Diplôme officiel TALMOR de fin de formation acquis</h2>
          <p>Tous les 5 modules ont atteint le seuil de 14/20.</p>
          <button
            type="button"
            class="bouton bouton-principal"
            onClick={() => void certificates.preview({ nature: 'diplome', orientation: 'portrait' })}
          >
            Ouvrir le diplôme officiel TALMOR
          </button>
        </section>
      )}
      {quiz !== null && (
        <QuizForm
          quiz={quiz}
          onChoose={(id, index) => setQuiz({ ...quiz, reponses: { ...quiz.reponses, [id]: index } })}
          onSubject={() => void documents.preview(trainingRequest('sujet', quiz.module.id))}
          onCancel={() => setQuiz(null)}
          onGrade={() => void grade()}
        />
      )}
      <div class="formation-modules">
        {modules.map((module) => {
          const entry = stateOf(module);
          const badge = badgeOf(entry);
          return (
            <section key={module.id} class="formation-module" aria-label={module.nom}>
              <div class="formation-module-entete">
                <h2>{module.nom}</h2>
                <span class={`formation-badge ${passed(entry) ? 'reussi' : entry?.resultat ? 'reprendre' : ''}`}>
                  {badge}
                </span>
              </div>
              <p class="formation-module-ligne">{cardLine(module, entry)}</p>
              <div class="formation-actions">
                <button type="button" class="bouton" onClick={() => shell.startTraining(module.id)}>
                  S'entraîner en mode formation
                </button>
                <button type="button" class="bouton bouton-principal" onClick={() => void openQuiz(module)}>
                  Passer l'évaluation (/20)
                </button>
                <button
                  type="button"
                  class="bouton"
                  onClick={() => void documents.preview(trainingRequest('sujet', module.id))}
                >
                  Sujet PDF
                </button>
                {passed(entry) && (
                  <>
                    <button
                      type="button"
                      class="bouton"
                      onClick={() => void documents.preview(trainingRequest('corrige', module.id))}
                    >
                      Corrigé PDF
                    </button>
                    <button
                      type="button"
                      class="bouton"
                      onClick={() =>
                        void certificates.preview({ nature: 'certificat', moduleId: module.id, orientation: 'portrait' })
                      }
                    >
                      Certificat officiel
                    </button>
                  </>
                )}
              </div>
            </section>
          );
        })}
      </div>
      <ViewerOf controls={documents} />
      <ViewerOf controls={certificates} />
    </div>
  );
}

interface QuizFormProps {
  quiz: OpenQuiz;
  onChoose(questionId: string, index: number): void;
  onSubject(): void;
  onCancel(): void;
  onGrade(): void;
}

function QuizForm({ quiz, onChoose, onSubject, onCancel, onGrade }: QuizFormProps) {
  return (
    <form
      class="formation-quiz"
      onSubmit={(event) => {
        event.preventDefault();
        onGrade();
      }}
    >
      <div class="formation-quiz-entete">
        <h2>Évaluation vérifiée — {quiz.module.nom} (notée sur 20)</h2>
        <button type="button" class="bouton" onClick={onSubject}>
          Sujet PDF / Imprimer
        </button>
      </div>
      {quiz.questions.map((question, k) => (
        <fieldset key={question.id} class="formation-question">
          <legend>
            Question {k + 1}/5 — {question.enonce}
          </legend>
          {question.options.map((option, index) => (
            <label key={index} class="formation-option">
              <input
                type="radio"
                name={`${quiz.module.id}-${question.id}`}
                checked={quiz.reponses[question.id] === index}
                onChange={() => onChoose(question.id, index)}
              />
              <span>{option}</span>
            </label>
          ))}
        </fieldset>
      ))}
      <div class="formation-actions">
        <button type="button" class="bouton" onClick={onCancel}>
          Annuler
        </button>
        <button type="submit" class="bouton bouton-principal">
          Corriger et noter (/20)
        </button>
      </div>
    </form>
  );
}
