// One typed function per host command the interface uses (docs/host_api.md).
import { callHost } from './client';
import type {
  DocumentRequest,
  ExamplesLoaded,
  Fiche,
  FormModel,
  HostContext,
  HostResult,
  PdfAction,
  RecordCounts,
  RecordsDeleted,
  SavedPdf,
  SessionInfo,
  Structure,
} from './types';

export function lireContexte(): Promise<HostResult<HostContext>> {
  return callHost<HostContext>('lire_contexte');
}

export function creerProprietaire(
  identifiant: string,
  pin: string,
  structure: Structure,
): Promise<HostResult<SessionInfo>> {
  return callHost<SessionInfo>('creer_proprietaire', { identifiant, pin, structure });
}

export function deverrouiller(identifiant: string, pin: string): Promise<HostResult<SessionInfo>> {
  return callHost<SessionInfo>('deverrouiller', { identifiant, pin });
}

export function verrouiller(): Promise<HostResult<null>> {
  return callHost<null>('verrouiller');
}

export function compterEnregistrements(): Promise<HostResult<RecordCounts>> {
  return callHost<RecordCounts>('compter_enregistrements');
}

export function chargerExemples(): Promise<HostResult<ExamplesLoaded>> {
  return callHost<ExamplesLoaded>('charger_exemples');
}

// The module's records whose training flag equals `entrainement`.
export function lireTable(moduleId: string, entrainement: boolean): Promise<HostResult<Fiche[]>> {
  return callHost<Fiche[]>('lire_table', { moduleId, entrainement });
}

// The form laid out for the currency the interface shows, which may not be saved yet.
export function lireModeleFormulaire(moduleId: string, devise: string): Promise<HostResult<FormModel>> {
  return callHost<FormModel>('lire_modele_formulaire', { moduleId, devise });
}

// Answers the stored record, computed fields recomputed.
export function enregistrerFiche(moduleId: string, fiche: Fiche, entrainement: boolean): Promise<HostResult<Fiche>> {
  return callHost<Fiche>('enregistrer_fiche', { moduleId, fiche, entrainement });
}

export function supprimerFiches(moduleId: string, ids: string[]): Promise<HostResult<RecordsDeleted>> {
  return callHost<RecordsDeleted>('supprimer_fiches', { moduleId, ids });
}

// Answers the stored settings laid over the defaults.
export function enregistrerParametres(structure: Structure): Promise<HostResult<Structure>> {
  return callHost<Structure>('enregistrer_parametres', { structure });
}

export function effacerExemples(): Promise<HostResult<RecordsDeleted>> {
  return callHost<RecordsDeleted>('effacer_exemples');
}

// The A4 document as JSON, to be read with readA4Document before drawing it.
export function composerDocument(request: DocumentRequest): Promise<HostResult<unknown>> {
  return callHost<unknown>('composer_document', request);
}

// Renders the PDF, saves it (and opens it for `ouvrir`) and answers where.
export function enregistrerPdf(request: DocumentRequest, action: PdfAction): Promise<HostResult<SavedPdf>> {
  return callHost<SavedPdf>('enregistrer_pdf', { ...request, action });
}

// The WhatsApp link carrying the record's summary, composed next to the data.
export function lienWhatsApp(moduleId: string, id: string, entrainement: boolean): Promise<HostResult<string>> {
  return callHost<string>('lien_whatsapp', { moduleId, id, entrainement });
}

export function ouvrirUrlExterne(url: string): Promise<HostResult<null>> {
  return callHost<null>('ouvrir_url_externe', { url });
}
