import { readdirSync, readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { afterEach, describe, expect, it, vi } from 'vitest';
import * as agenda from '../src/host/agenda_commands';
import * as backupSchedule from '../src/host/backup_schedule_commands';
import { readChangeMark } from '../src/host/change_mark';
import type { HostCommand } from '../src/host/client';
import * as host from '../src/host/commands';
import * as team from '../src/host/team_commands';
import * as templates from '../src/host/template_commands';
import * as training from '../src/host/training_commands';
import type { DocumentRequest, HostResult, Invitation, Structure, SyncConflict } from '../src/host/types';
import { stubHost } from './support/fake_host';
import { readVectors } from './support/vectors';

// The host API as tests/vectors/host_api.json describes it; the native tests
// hold the command table and the host's real answers to the same file.
type Shape =
  | string
  | {
      membres?: Record<string, Shape>;
      facultatifs?: Record<string, Shape>;
      liste?: Shape;
      taille?: number;
      dictionnaire?: Shape;
      ou?: Shape[];
      valeurs?: string[];
      motif?: string;
      exemple?: string;
      texteJson?: Shape;
    };

interface Argument {
  nom: string;
  type: 'texte' | 'booleen' | 'entier' | 'objet' | 'listeTextes' | 'valeur';
  facultatif?: boolean;
}

interface Description {
  types: Record<string, Shape>;
  commandes: Record<HostCommand, { arguments: Argument[]; reponse: Shape; corps?: 'fichier' }>;
}

const API = readVectors<Description>('host_api.json');

function resolved(shape: Shape): Exclude<Shape, string> | string {
  return typeof shape === 'string' && shape in API.types ? resolved(API.types[shape] as Shape) : shape;
}

// The first alternative that is not null: the one samples are made of.
function chosen(choices: Shape[]): Shape {
  return choices.find((choice) => choice !== 'null') ?? 'null';
}

// A value of the shape, optional members included.
function sample(shape: Shape): unknown {
  const s = resolved(shape);
  if (typeof s === 'string') {
    return { texte: 'texte', booleen: true, entier: 1, nombre: 1.5, null: null, objet: {}, valeur: null }[s];
  }
  if (s.membres !== undefined) {
    const members = { ...s.membres, ...s.facultatifs };
    return Object.fromEntries(Object.entries(members).map(([name, member]) => [name, sample(member)]));
  }
  if (s.liste !== undefined) return Array.from({ length: s.taille ?? 1 }, () => sample(s.liste as Shape));
  if (s.dictionnaire !== undefined) return { cle: sample(s.dictionnaire) };
  if (s.ou !== undefined) return sample(chosen(s.ou));
  if (s.valeurs !== undefined) return s.valeurs[0];
  if (s.motif !== undefined) return s.exemple;
  if (s.texteJson !== undefined) return JSON.stringify(sample(s.texteJson));
  throw new Error(`forme inconnue : ${JSON.stringify(s)}`);
}

// A value no check of this shape accepts.
function wrongValue(shape: Shape): unknown {
  const s = resolved(shape);
  if (typeof s === 'string') {
    return { texte: 7, booleen: 'oui', entier: 1.5, nombre: '1', null: 0, objet: 'x' }[s];
  }
  if (s.membres !== undefined || s.dictionnaire !== undefined) return 'x';
  if (s.liste !== undefined) return s.taille === undefined ? {} : [];
  if (s.ou !== undefined) return [];
  if (s.valeurs !== undefined) return 'inconnu';
  if (s.motif !== undefined) return 'x';
  return undefined;
}

type Path = (string | number)[];
interface Fault {
  label: string;
  path: Path;
  value?: unknown;
}

// Every member left out or of the wrong type, at any depth of the sample.
function faults(shape: Shape, path: Path = []): Fault[] {
  const found: Fault[] = [];
  const wrong = wrongValue(shape);
  if (wrong !== undefined) {
    found.push({ label: `${path.join('.') || 'resultat'} = ${JSON.stringify(wrong)}`, path, value: wrong });
  }
  const s = resolved(shape);
  if (typeof s === 'string') return found;
  for (const [name, member] of Object.entries(s.membres ?? {})) {
    found.push({ label: `${[...path, name].join('.')} absent`, path: [...path, name] });
    found.push(...faults(member, [...path, name]));
  }
  for (const [name, member] of Object.entries(s.facultatifs ?? {})) found.push(...faults(member, [...path, name]));
  if (s.liste !== undefined) found.push(...faults(s.liste, [...path, 0]));
  if (s.dictionnaire !== undefined) found.push(...faults(s.dictionnaire, [...path, 'cle']));
  if (s.ou !== undefined) found.push(...faults(chosen(s.ou), path));
  return found;
}

function withFault(value: unknown, fault: Fault): unknown {
  if (fault.path.length === 0) return fault.value;
  const copy = structuredClone(value) as Record<string | number, unknown>;
  let parent = copy;
  for (const step of fault.path.slice(0, -1)) parent = parent[step] as Record<string | number, unknown>;
  const last = fault.path[fault.path.length - 1] as string | number;
  if ('value' in fault) parent[last] = fault.value;
  else delete parent[last];
  return copy;
}

function argumentFits(type: Argument['type'], value: unknown): boolean {
  switch (type) {
    case 'texte':
      return typeof value === 'string';
    case 'booleen':
      return typeof value === 'boolean';
    case 'entier':
      return Number.isInteger(value);
    case 'objet':
      return typeof value === 'object' && value !== null && !Array.isArray(value);
    case 'listeTextes':
      return Array.isArray(value) && value.every((item) => typeof item === 'string');
    case 'valeur':
      return true;
  }
}

const STRUCTURE = sample('Structure') as Structure;
const CONFLICT = sample('SyncConflict') as SyncConflict;
const REQUEST: DocumentRequest = {
  document: 'module',
  orientation: 'portrait',
  moduleId: 'module1',
  typeDocument: 'liste',
  ids: ['a'],
  entrainement: false,
};
const CERTIFICATE: training.CertificateRequest = { nature: 'certificat', moduleId: 'module1', orientation: 'portrait' };

type Call = () => Promise<HostResult<unknown>>;

// How the interface calls each command; null for those it never calls.
const CALLS: Record<HostCommand, Call | null> = {
  lire_contexte: () => host.lireContexte(),
  creer_proprietaire: () => host.creerProprietaire('Maître', '123456', STRUCTURE),
  deverrouiller: () => host.deverrouiller('Maître', '123456'),
  verrouiller: () => host.verrouiller(),
  compter_enregistrements: () => host.compterEnregistrements(),
  charger_exemples: () => host.chargerExemples(),
  lire_modele_formulaire: () => host.lireModeleFormulaire('module1', 'FCFA'),
  lire_table: () => host.lireTable('module1', false),
  enregistrer_fiche: () => host.enregistrerFiche('module1', { id: 'a' }, false, 3, true),
  lire_marque_modifications: () => readChangeMark(),
  supprimer_fiches: () => host.supprimerFiches('module1', ['a'], false),
  enregistrer_parametres: () => host.enregistrerParametres(STRUCTURE),
  effacer_exemples: () => host.effacerExemples(),
  exporter_sauvegarde: () => host.exporterSauvegarde('phrase secrète'),
  restaurer_sauvegarde: () => host.restaurerSauvegarde('phrase secrète', 'a'.repeat(32)),
  lire_sauvegarde_automatique: () => backupSchedule.lireSauvegardeAutomatique(),
  enregistrer_sauvegarde_automatique: () =>
    backupSchedule.enregistrerSauvegardeAutomatique({
      dossier: '/media/cle',
      frequence: 'quotidienne',
      jours: 7,
      semaines: 4,
      mois: 12,
    }),
  sauvegarder_maintenant: () => backupSchedule.sauvegarderMaintenant('phrase secrète'),
  exporter_paquet_sync: () => host.exporterPaquetSync(),
  importer_paquet_sync: () => host.importerPaquetSync('a'.repeat(32)),
  resoudre_conflit_sync: () => host.resoudreConflitSync(CONFLICT, 'distant'),
  composer_document: () => host.composerDocument(REQUEST),
  enregistrer_pdf: () => host.enregistrerPdf(REQUEST, 'ouvrir'),
  exporter_csv: () => host.exporterCsv('module1', ['a'], false),
  importer_csv: () => host.importerCsv('module1', 'a'.repeat(32), false),
  lire_journal: () => host.lireJournal(),
  verifier_journal: () => host.verifierJournal(),
  demarrer_serveur_wifi: () => team.demarrerServeurWifi(),
  arreter_serveur_wifi: () => team.arreterServeurWifi(),
  etat_serveur_wifi: () => team.etatServeurWifi(),
  revoquer_session_wifi: () => team.revoquerSessionWifi('jeton'),
  enregistrer_fichier_local: null,
  ouvrir_url_externe: () => host.ouvrirUrlExterne('https://wa.me/242066000000'),
  lien_whatsapp: () => host.lienWhatsApp('module1', 'a', false),
  deposer_fichier: () => host.deposerFichier(new Blob(['octets'])),
  lire_equipe: () => team.lireEquipe(),
  creer_collaborateur: () =>
    team.creerCollaborateur(
      {
        nom_complet: 'Awa',
        identifiant: 'awa',
        pin: '012345',
        mot_de_passe: 'secret1',
        telephone_whatsapp: '',
        role: 'operateur',
      },
      'http://127.0.0.1:5173',
      'Cabinet',
    ),
  renouveler_invitation: () => team.renouvelerInvitation('a', 'http://127.0.0.1:5173', 'Cabinet'),
  presenter_invitation: () => team.presenterInvitation(sample('Invitation') as Invitation, 'Cabinet'),
  verifier_invitation: () => team.verifierInvitation('123456'),
  revoquer_compte: () => team.revoquerCompte('a'),
  reactiver_compte: () => team.reactiverCompte('a'),
  lire_formation: () => training.lireFormation(),
  quiz_formation: () => training.quizFormation('module1'),
  noter_evaluation: () => training.noterEvaluation('module1', { q1: 0 }),
  composer_certificat: () => training.composerCertificat(CERTIFICATE),
  enregistrer_certificat: () => training.enregistrerCertificat(CERTIFICATE, 'enregistrer'),
  verifier_manifeste_maj_http: null,
  telecharger_et_lancer_maj_exe: null,
  verifier_mises_a_jour: () => host.verifierMisesAJour(),
  installer_mise_a_jour: () => host.installerMiseAJour({ latest_version: '2.2.0', sha256_binaire: 'ab' }),
  lire_reglages_echeances: () => agenda.lireReglagesEcheances(),
  enregistrer_reglages_echeances: () =>
    agenda.enregistrerReglagesEcheances({
      champsSuivis: { module2: ['date_audience'] },
      rappelsMinutes: [60],
      preEcheanceJours: null,
      feriesUtilisateur: [],
    }),
  radar_echeances: () => agenda.radarEcheances('2026-12-01', 3),
  lire_echeances: () => agenda.lireEcheances('2026-12-01', '2026-12-31'),
  exporter_calendrier_ics: () => agenda.exporterCalendrierIcs('2026-12-01'),
  calculer_delai: () => agenda.calculerDelai('2026-12-01', 1, 'mois'),
  lister_modeles: () => templates.listerModeles(),
  ajouter_modele: () => templates.ajouterModele('a'.repeat(32), 'Lettre.docx'),
  retirer_modele: () => templates.retirerModele('Lettre.docx'),
  creer_document_modele: () => templates.creerDocumentModele('module1', 'a', false, 'Lettre.docx', { Objet: 'Relance' }, true),
};

// What the interface hands on of a well-formed result.
function handedOn(commande: HostCommand, result: unknown): unknown {
  const { reponse } = API.commandes[commande];
  // A deposit is named by its id.
  if (commande === 'deposer_fichier') return sample('Depot');
  return typeof reponse === 'object' && reponse.texteJson !== undefined ? sample(reponse.texteJson) : result;
}

afterEach(() => {
  vi.unstubAllGlobals();
});

const called = Object.entries(CALLS).filter((entry): entry is [HostCommand, Call] => entry[1] !== null);

describe('the host API description', () => {
  it('names every command the interface calls, and the interface calls every command it names', () => {
    const folder = fileURLToPath(new URL('../src/host/', import.meta.url));
    const sources = readdirSync(folder)
      .map((file) => readFileSync(`${folder}${file}`, 'utf8'))
      .join('\n');
    for (const [commande, call] of Object.entries(CALLS)) {
      expect(sources.includes(`'${commande}'`), commande).toBe(call !== null);
    }
  });

  it.each(called)('%s: sends the described arguments and hands the described answer on', async (commande, call) => {
    const { arguments: described, reponse, corps } = API.commandes[commande];
    const result = sample(reponse);
    const calls = stubHost({ [commande]: () => ({ status: 200, body: { ok: true, resultat: result } }) });
    expect(await call()).toEqual({ ok: true, resultat: handedOn(commande, result) });
    expect(calls.map((sent) => sent.commande)).toEqual([commande]);
    if (corps === 'fichier') return;
    const sent = calls[0]?.body ?? {};
    for (const name of Object.keys(sent)) expect(described.map((argument) => argument.nom), name).toContain(name);
    for (const argument of described) {
      if (argument.nom in sent) expect(argumentFits(argument.type, sent[argument.nom]), argument.nom).toBe(true);
      else expect(argument.facultatif, `${argument.nom} absent`).toBe(true);
    }
  });

  it.each(called)('%s: refuses an answer that differs from the description, member by member', async (commande, call) => {
    const { reponse } = API.commandes[commande];
    const json = typeof reponse === 'object' ? reponse.texteJson : undefined;
    const inner = json ?? reponse;
    const good = sample(inner);
    for (const fault of faults(inner)) {
      const bad = withFault(good, fault);
      const resultat = json === undefined ? bad : JSON.stringify(bad);
      stubHost({ [commande]: () => ({ status: 200, body: { ok: true, resultat } }) });
      expect(await call(), fault.label).toEqual({
        ok: false,
        erreur: `Réponse inattendue de l'application hôte (${commande}).`,
        statut: 200,
      });
    }
  });
});
