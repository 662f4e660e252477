// The training screen's host commands: results read and graded in the host,
// certificates composed and rendered there.
import { isObject } from '../lib/objects';
import { callHost } from './client';
import { checked } from './commands';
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

// Texts here are names, labels and sentences; anything longer is not ours.
const TEXT_LIMIT = 2000;
const text = (value: unknown): value is string => typeof value === 'string' && value.length <= TEXT_LIMIT;
const optionalText = (value: unknown) => value === undefined || text(value);
const mark = (value: unknown): value is number =>
  typeof value === 'number' && Number.isInteger(value) && value >= 0 && value <= 20;

export function isTrainingResult(value: unknown): value is TrainingResult {
  if (!isObject(value)) return false;
  return (
    text(value.id) &&
    text(value.apprenant_id) &&
    text(value.module_id) &&
    (value.etat === 'reussi' || value.etat === 'en_cours') &&
    mark(value.note) &&
    optionalText(value.date_reussite) &&
    optionalText(value.date_delivrance) &&
    text(value.reference)
  );
}

function isModuleState(value: unknown): value is TrainingModuleState {
  if (!isObject(value)) return false;
  const { moduleId, fichesEntrainement, resultat } = value;
  return (
    text(moduleId) &&
    typeof fichesEntrainement === 'number' &&
    Number.isSafeInteger(fichesEntrainement) &&
    fichesEntrainement >= 0 &&
    (resultat === null || isTrainingResult(resultat))
  );
}

function isTrainingState(value: unknown): value is TrainingState {
  return (
    isObject(value) &&
    text(value.apprenant) &&
    Array.isArray(value.modules) &&
    value.modules.length <= 20 &&
    value.modules.every(isModuleState)
  );
}

function isQuestion(value: unknown): value is QuizQuestion {
  return (
    isObject(value) &&
    text(value.id) &&
    text(value.enonce) &&
    Array.isArray(value.options) &&
    value.options.length === 3 &&
    value.options.every(text)
  );
}

function isGraded(value: unknown): value is Graded {
  return isObject(value) && text(value.message) && isTrainingResult(value.resultat);
}

function isCertificateView(value: unknown): value is CertificateView {
  if (!isObject(value)) return false;
  const { corps, tableau, marque } = value;
  return (
    (value.nature === 'certificat' || value.nature === 'diplome') &&
    [value.titre, value.apprenant, value.module, value.dateReussite, value.dateDelivrance, value.reference].every(
      text,
    ) &&
    mark(value.note) &&
    (value.orientation === 'portrait' || value.orientation === 'landscape') &&
    isObject(corps) &&
    [corps.visionneuse, corps.pdf, corps.impression].every(text) &&
    Array.isArray(tableau) &&
    tableau.length <= 5 &&
    tableau.every((row) => Array.isArray(row) && row.length === 2 && row.every(text)) &&
    isObject(marque) &&
    [marque.nom, marque.slogan, marque.whatsapp, marque.manager, marque.titreManager, marque.ville].every(text) &&
    text(value.fichier)
  );
}

export async function lireFormation(): Promise<HostResult<TrainingState>> {
  return checked(await callHost<unknown>('lire_formation'), isTrainingState);
}

export async function quizFormation(moduleId: string): Promise<HostResult<QuizQuestion[]>> {
  return checked(
    await callHost<unknown>('quiz_formation', { moduleId }),
    (value): value is QuizQuestion[] => Array.isArray(value) && value.length === 5 && value.every(isQuestion),
  );
}

// `reponses` maps each question id to the index of the option chosen.
export async function noterEvaluation(
  moduleId: string,
  reponses: Record<string, number>,
): Promise<HostResult<Graded>> {
  return checked(await callHost<unknown>('noter_evaluation', { moduleId, reponses }), isGraded);
}

export async function composerCertificat(request: CertificateRequest): Promise<HostResult<CertificateView>> {
  return checked(await callHost<unknown>('composer_certificat', request), isCertificateView);
}

export function enregistrerCertificat(request: CertificateRequest, action: PdfAction): Promise<HostResult<SavedPdf>> {
  return callHost<SavedPdf>('enregistrer_certificat', { ...request, action });
}
