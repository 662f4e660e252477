// The training screen's host commands: results read and graded in the host,
// certificates composed and rendered there.
import { callHost } from './client';
import { count, listOf, nullable, oneOf, optional, shape, text } from './answer_checks';
import { isSavedFile } from './answers';
import type { HostResult, PdfAction, SavedPdf } from './types';

export interface TrainingResult {
  id: string;
  apprenant_id: string;
  module_id: string;
  etat: 'reussi' | 'en_cours';
  note: number;
  date_reussite?: string;
  date_delivrance?: string;
  reference: string;
}

export interface TrainingModuleState {
  moduleId: string;
  fichesEntrainement: number;
  resultat: TrainingResult | null;
}

export interface TrainingState {
  apprenant: string;
  modules: TrainingModuleState[];
}

export interface QuizQuestion {
  id: string;
  enonce: string;
  options: string[];
}

export interface Graded {
  message: string;
  resultat: TrainingResult;
}

export type CertificateNature = 'certificat' | 'diplome';

export interface CertificateRequest {
  nature: CertificateNature;
  moduleId?: string;
  reference?: string;
  orientation: 'portrait' | 'landscape';
}

// A certificate as the host composed it: every text ready to draw.
export interface CertificateView {
  nature: CertificateNature;
  titre: string;
  apprenant: string;
  module: string;
  note: number;
  dateReussite: string;
  dateDelivrance: string;
  reference: string;
  orientation: 'portrait' | 'landscape';
  corps: { visionneuse: string; pdf: string; impression: string };
  tableau: [string, string][];
  marque: { nom: string; slogan: string; whatsapp: string; manager: string; titreManager: string; ville: string };
  fichier: string;
}

const isMark = (value: unknown): value is number => count(value) && value <= 20;
const isOrientation = oneOf('portrait', 'landscape');

const isTrainingResult = shape<TrainingResult>({
  id: text,
  apprenant_id: text,
  module_id: text,
  etat: oneOf('reussi', 'en_cours'),
  note: isMark,
  date_reussite: optional(text),
  date_delivrance: optional(text),
  reference: text,
});

const isTrainingState = shape<TrainingState>({
  apprenant: text,
  modules: listOf(
    shape<TrainingModuleState>({ moduleId: text, fichesEntrainement: count, resultat: nullable(isTrainingResult) }),
  ),
});

// An evaluation is five questions of three options each.
const isQuiz = listOf(shape<QuizQuestion>({ id: text, enonce: text, options: listOf(text, 3) }), 5);

const isGraded = shape<Graded>({ message: text, resultat: isTrainingResult });

const isCertificateView = shape<CertificateView>({
  nature: oneOf('certificat', 'diplome'),
  titre: text,
  apprenant: text,
  module: text,
  note: isMark,
  dateReussite: text,
  dateDelivrance: text,
  reference: text,
  orientation: isOrientation,
  corps: shape({ visionneuse: text, pdf: text, impression: text }),
  tableau: listOf((row: unknown): row is [string, string] => listOf(text, 2)(row)),
  marque: shape({ nom: text, slogan: text, whatsapp: text, manager: text, titreManager: text, ville: text }),
  fichier: text,
});

export function lireFormation(): Promise<HostResult<TrainingState>> {
  return callHost('lire_formation', isTrainingState);
}

export function quizFormation(moduleId: string): Promise<HostResult<QuizQuestion[]>> {
  return callHost('quiz_formation', isQuiz, { moduleId });
}

// `reponses` maps each question id to the index of the option chosen.
export function noterEvaluation(
  moduleId: string,
  reponses: Record<string, number>,
): Promise<HostResult<Graded>> {
  return callHost('noter_evaluation', isGraded, { moduleId, reponses });
}

export function composerCertificat(request: CertificateRequest): Promise<HostResult<CertificateView>> {
  return callHost('composer_certificat', isCertificateView, request);
}

export function enregistrerCertificat(request: CertificateRequest, action: PdfAction): Promise<HostResult<SavedPdf>> {
  return callHost('enregistrer_certificat', isSavedFile, { ...request, action });
}
