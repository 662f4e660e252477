// The commands of the practice's templates (.docx and .odt in the "Modèles"
// folder). The host reads the templates and fills them: the answers are only
// checked for shape here.
import { flag, listOf, oneOf, optional, shape, text } from './answer_checks';
import { callHost } from './client';
import type { HostResult } from './types';

export interface TemplateEntry {
  nom: string;
  format: 'docx' | 'odt';
  connus: string[];
  inconnus: string[];
  // The questions of its {{?…}} placeholders, asked before a document is made.
  questions: string[];
  // Why the template cannot be read, when it cannot.
  erreur?: string;
}

export interface TemplateList {
  modeles: TemplateEntry[];
  dossier: string;
  pdfPossible: boolean;
}

export interface TemplateMessage {
  message: string;
}

export interface TemplateAdded extends TemplateMessage {
  nom: string;
}

export interface TemplateDocument extends TemplateMessage {
  chemin: string;
  nomFichier: string;
  inconnus: string[];
  pdf: boolean;
}

const isTemplateEntry = shape<TemplateEntry>({
  nom: text,
  format: oneOf('docx', 'odt'),
  connus: listOf(text),
  inconnus: listOf(text),
  questions: listOf(text),
  erreur: optional(text),
});
const isTemplateList = shape<TemplateList>({ modeles: listOf(isTemplateEntry), dossier: text, pdfPossible: flag });
const isTemplateMessage = shape<TemplateMessage>({ message: text });
const isTemplateAdded = shape<TemplateAdded>({ nom: text, message: text });
const isTemplateDocument = shape<TemplateDocument>({
  chemin: text,
  nomFichier: text,
  inconnus: listOf(text),
  pdf: flag,
  message: text,
});

export function listerModeles(): Promise<HostResult<TemplateList>> {
  return callHost('lister_modeles', isTemplateList);
}

// Copies the deposited file into the folder under `nomFichier`.
export function ajouterModele(depot: string, nomFichier: string): Promise<HostResult<TemplateAdded>> {
  return callHost('ajouter_modele', isTemplateAdded, { depot, nomFichier });
}

export function retirerModele(nom: string): Promise<HostResult<TemplateMessage>> {
  return callHost('retirer_modele', isTemplateMessage, { nom });
}

// Fills `modele` for one record, saves and opens the document, and starts its
// PDF when `pdf`.
export function creerDocumentModele(
  moduleId: string,
  id: string,
  entrainement: boolean,
  modele: string,
  reponses: Record<string, string>,
  pdf: boolean,
): Promise<HostResult<TemplateDocument>> {
  return callHost('creer_document_modele', isTemplateDocument, { moduleId, id, entrainement, modele, reponses, pdf });
}
