// What the document actions say, and the host calls behind them. The host
// composes and renders; the interface asks, draws and reports.
import { composerDocument, lienWhatsApp, ouvrirUrlExterne } from '../host/commands';
import type { DocumentRequest, HostResult, PdfAction, SavedPdf } from '../host/types';
import { type A4Document, readA4Document } from './a4_document';
import { type Orientation, orientationLongLabel } from './orientation';

export type Composed = { ok: true; document: A4Document } | { ok: false; erreur: string; statut: number };

export async function composeDocument(request: DocumentRequest): Promise<Composed> {
  const answer = await composerDocument(request);
  if (!answer.ok) return answer;
  const reading = readA4Document(answer.resultat);
  return reading.ok ? reading : { ...reading, statut: 0 };
}

// The texts a screen shows when a result carries no message of its own.
export interface ResultFallbacks {
  enregistre: string;
  ouvert: string;
  echec: string;
}

export function workspaceFallbacks(orientation: Orientation): ResultFallbacks {
  const label = orientationLongLabel(orientation);
  return {
    enregistre: `Export PDF terminé (${label}).`,
    ouvert: `Export PDF terminé (${label}).`,
    echec: "Échec de l'export PDF.",
  };
}

export const FIXED_DOCUMENT_FALLBACKS: ResultFallbacks = {
  enregistre: 'PDF enregistré.',
  ouvert: 'PDF ouvert.',
  echec: "Échec de l'export PDF.",
};

// Whether the answer names the file made: a path on the principal, or the
// name a collaborator's browser downloaded it under.
export function namesSavedFile(answer: HostResult<SavedPdf>): boolean {
  return answer.ok && (answer.resultat.chemin.trim() !== '' || answer.resultat.nomFichier.trim() !== '');
}

export function pdfMessage(action: PdfAction, answer: HostResult<SavedPdf>, fallbacks: ResultFallbacks): string {
  if (!answer.ok) return answer.erreur.trim() === '' ? fallbacks.echec : `Erreur export PDF : ${answer.erreur}`;
  const path = answer.resultat.chemin;
  if (path.trim() === '') {
    const name = answer.resultat.nomFichier.trim();
    if (name !== '') return `Fichier « ${name} » téléchargé.`;
    return action === 'ouvrir' ? fallbacks.ouvert : fallbacks.enregistre;
  }
  return action === 'partager' ? `Fichier prêt à partager : ${path}` : `Fichier enregistré dans : ${path}`;
}

export function printFailureMessage(error: string): string {
  return `Erreur impression : ${error}`;
}

// The module workspace says which orientation a result concerns.
export function withOrientation(message: string, orientation: Orientation): string {
  return `${message} (${orientationLongLabel(orientation)})`;
}

export const WHATSAPP_OPENED = 'WhatsApp ouvert avec le récapitulatif de la fiche.';

// Opens a link outside the application through the host; a refusing host
// leaves it to a new browser tab.
export async function openExternalLink(url: string): Promise<void> {
  const opened = await ouvrirUrlExterne(url);
  if (!opened.ok) window.open(url, '_blank', 'noopener,noreferrer');
}

// Opens WhatsApp with the record's summary. Nobody waits for it: the caller
// says WhatsApp opened at once, whatever happens.
export function openRecordWhatsApp(moduleId: string, id: string, entrainement: boolean): void {
  void (async () => {
    const link = await lienWhatsApp(moduleId, id, entrainement);
    if (link.ok) await openExternalLink(link.resultat);
  })();
}
