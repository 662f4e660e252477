// The record commands of a collaborator's device: the principal's tables
// held by the client, changes sent through it, computations asked of the
// principal, training records kept in this browser.
import { type Check } from '../host/answer_checks';
import { isObject } from '../lib/objects';
import { isFormModel, isWhatsAppLink } from '../host/answers';
import type { RecordsBackend, SaveAnswer } from '../host/records_backend';
import type { CsvExported, DocumentRequest, Fiche, HostResult, ModuleDefinition, RecordCounts } from '../host/types';
import type { KeyValueStore } from '../lib/preferences';
import { randomUuid } from '../lib/uuid';
import { calcul, calculFile, type CalculFile, downloadFile } from './calcul_client';
import { keepFormModel, readKeptFormModel } from './kept_form_models';
import type { SecondaryClient, SendResult } from './secondary_client';
import type { Fetcher } from './team_http';
import { deleteTrainingRecords, saveTrainingRecord, TRAINING_FULL, trainingRecords } from './training_records';

const UNKNOWN_MODULE = 'Module inconnu.';
export const TRAINING_PRINCIPAL_ONLY =
  "Mode formation : documents, PDF, CSV et partage des fiches fictives restent indisponibles sur un appareil collaborateur.";
export const SESSION_CLOSED = 'Session Wi-Fi non active.';

export interface SecondaryRecordsOptions {
  client: SecondaryClient;
  // Known once the principal has described them, after the sign-in.
  modules(): readonly ModuleDefinition[];
  fetcher: Fetcher;
  token(): string | null;
  // The preferences store, for the training records.
  store: KeyValueStore | null;
  now?: () => Date;
  newUuid?: () => string;
  // The browser's downloads (replaced in tests).
  download?: (file: CalculFile) => void;
}

type Failure = Extract<HostResult<unknown>, { ok: false }>;

function refusal(erreur: string, statut = 400): Failure {
  return { ok: false, erreur, statut };
}

// A refused change: a revoked session is already signed out.
function changeFailure(result: SendResult, fallback: string): Failure {
  return refusal(result.message ?? fallback, result.revoque === true ? 401 : result.conflit === true ? 409 : 403);
}

export interface SecondaryRecords extends RecordsBackend {
  // Asks the principal for every module's form model and keeps them on the
  // device, so that any form opens offline later.
  keepFormModels(devise: string): Promise<void>;
}

export function secondaryRecords(options: SecondaryRecordsOptions): SecondaryRecords {
  const { client, modules } = options;
  const now = options.now ?? (() => new Date());
  const newUuid = options.newUuid ?? randomUuid;
  const download = options.download ?? downloadFile;
  const tableOf = (moduleId: string) => modules().find((module) => module.id === moduleId)?.table ?? null;
  const principalRows = (table: string) => (client.tables[table] ?? []).filter((row) => row['est_formation'] !== true);

  // A computation for the principal: a lost session signs out like any other call.
  async function ask<T>(answer: Promise<HostResult<T>>): Promise<HostResult<T>> {
    const result = await answer;
    if (!result.ok && result.statut === 401) client.signOut(result.erreur);
    return result;
  }
  function withToken<T>(run: (token: string) => Promise<HostResult<T>>): Promise<HostResult<T>> {
    const token = options.token();
    return token === null ? Promise.resolve(refusal(SESSION_CLOSED, 401)) : ask(run(token));
  }
  const json = <T>(name: string, body: object, check: Check<T>) =>
    withToken((token) => calcul(options.fetcher, token, name, body, check));
  const askFormModel = async (moduleId: string, devise: string) => {
    const answer = await json('modele_formulaire', { moduleId, devise }, isFormModel);
    if (answer.ok) keepFormModel(options.store, moduleId, devise, answer.resultat);
    return answer;
  };
  const file = (name: string, body: object, fallbackName: string) =>
    withToken((token) => calculFile(options.fetcher, token, name, body, fallbackName));

  return {
    lireTable: async (moduleId, entrainement) => {
      const table = tableOf(moduleId);
      if (table === null) return refusal(UNKNOWN_MODULE);
      return { ok: true, resultat: entrainement ? trainingRecords(options.store, table) : principalRows(table) };
    },

    // Without the network the form opens from the model kept on the device
    // (its changes are queued); with none kept yet it waits for the network.
    lireModeleFormulaire: async (moduleId, devise) => {
      for (;;) {
        const kept = readKeptFormModel(options.store, moduleId, devise);
        if (!client.online && kept !== null) return { ok: true, resultat: kept };
        const answer = await askFormModel(moduleId, devise);
        if (answer.ok || answer.statut !== 0) return answer;
        client.networkLost();
        if (kept !== null) return { ok: true, resultat: kept };
        if (!(await client.untilOnline())) return answer;
      }
    },

    keepFormModels: async (devise) => {
      for (const module of modules()) {
        if (!(await askFormModel(module.id, devise)).ok) return;
      }
    },

    enregistrerFiche: async (moduleId, fiche, entrainement, versionLue): Promise<SaveAnswer> => {
      const table = tableOf(moduleId);
      if (table === null) return refusal(UNKNOWN_MODULE);
      if (entrainement) {
        const saved = saveTrainingRecord(options.store, table, fiche, { now: now(), newUuid });
        return saved === null ? refusal(TRAINING_FULL) : { ok: true, resultat: saved };
      }
      const editing = typeof fiche['id'] === 'string' && fiche['id'] !== '';
      const baseVersion = editing ? (versionLue ?? 1) : undefined;
      const instant = now().toISOString();
      const record: Fiche = {
        ...fiche,
        id: editing ? fiche['id'] : newUuid(),
        op_uuid: newUuid(),
        version_enregistrement: (baseVersion ?? 0) + 1,
        cree_le: typeof fiche['cree_le'] === 'string' ? fiche['cree_le'] : instant,
        modifie_le: instant,
        est_formation: false,
        est_exemple: false,
      };
      const result = await client.sendChange({ type: 'upsert', table, record, baseVersion });
      if (!result.ok) {
        const failure: SaveAnswer = changeFailure(result, "Enregistrement refusé par l'appareil maître.");
        if (result.conflit === true) failure.conflit = true;
        return failure;
      }
      const answer: SaveAnswer = { ok: true, resultat: result.record ?? record };
      if (result.horsLigne === true && result.message !== undefined) answer.avis = result.message;
      return answer;
    },

    supprimerFiches: async (moduleId, ids, entrainement) => {
      const table = tableOf(moduleId);
      if (table === null) return refusal(UNKNOWN_MODULE);
      if (entrainement) return { ok: true, resultat: { supprimes: deleteTrainingRecords(options.store, table, ids) } };
      let supprimes = 0;
      for (const id of ids) {
        const result = await client.sendChange({ type: 'delete', table, id });
        // A deletion kept offline counts as done.
        if (!result.ok) return changeFailure(result, "Suppression refusée par l'appareil maître.");
        supprimes += 1;
      }
      return { ok: true, resultat: { supprimes } };
    },

    compterEnregistrements: async () => {
      const counts: RecordCounts = {};
      for (const module of modules()) counts[module.id] = principalRows(module.table).length;
      return { ok: true, resultat: counts };
    },

    composerDocument: (request: DocumentRequest) =>
      request.entrainement === true ? Promise.resolve(refusal(TRAINING_PRINCIPAL_ONLY)) : json('document', request, isObject),

    enregistrerPdf: async (request) => {
      if (request.entrainement === true) return refusal(TRAINING_PRINCIPAL_ONLY);
      const answer = await file('pdf', request, 'document.pdf');
      if (!answer.ok) return answer;
      download(answer.resultat);
      // No path to show: the browser chose where the download went.
      return { ok: true, resultat: { chemin: '', nomFichier: answer.resultat.nomFichier } };
    },

    exporterCsv: async (moduleId, ids, entrainement): Promise<HostResult<CsvExported>> => {
      if (entrainement) return refusal(TRAINING_PRINCIPAL_ONLY);
      const answer = await file('csv', { moduleId, ids }, `${moduleId}.csv`);
      if (!answer.ok) return answer;
      download(answer.resultat);
      const { nomFichier } = answer.resultat;
      return {
        ok: true,
        resultat: {
          chemin: '',
          nomFichier,
          lignes: ids.length,
          message: `${ids.length} ligne(s) CSV exportée(s). Fichier téléchargé : ${nomFichier}`,
        },
      };
    },

    lienWhatsApp: (moduleId, id, entrainement) =>
      entrainement ? Promise.resolve(refusal(TRAINING_PRINCIPAL_ONLY)) : json('whatsapp', { moduleId, id }, isWhatsAppLink),

    onRecordsChanged: (listener) => client.subscribeRecords(listener),
  };
}
