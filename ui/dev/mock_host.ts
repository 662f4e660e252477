// A stand-in for the host API for `vite --mode maquette`: in-memory accounts,
// one session and record counts, enough to click through the interface
// without the native program. Never part of a build.
import type { IncomingMessage, ServerResponse } from 'node:http';
import type { Plugin } from 'vite';
import type { HostContext, PublicAccount, RolePermissions, Structure } from '../src/host/types';
import { served } from '../tests/support/served_definitions.ts';

const OWNER_RIGHTS: RolePermissions = {
  peutEcrire: true,
  peutSupprimer: true,
  peutGererEquipe: true,
  peutGererParametres: true,
  peutVoirAudit: true,
};

const MODULES = served.contexte.modules;

const DEFAULT_STRUCTURE: Structure = {
  nomOrganisme: 'Mon Entreprise',
  niveaux: [],
  paysCode: 'CG',
  devise: 'FCFA',
  mentionsDroite: 'République du Congo\nDevise : FCFA (XAF)',
  villeSignature: 'Brazzaville',
  signataireTitre: '',
  signataireNom: '',
  signataireFonction: 'Le Responsable',
  afficherLogo: false,
  apposerSignature: false,
  apposerCachet: false,
};

interface MockState {
  comptes: (PublicAccount & { pin: string })[];
  sessions: Map<string, string>;
  structure: Structure;
  comptages: Record<string, number>;
}

function publicAccount({ pin: _pin, ...account }: PublicAccount & { pin: string }): PublicAccount {
  return account;
}

function answer(res: ServerResponse, status: number, body: unknown) {
  res.statusCode = status;
  res.setHeader('Content-Type', 'application/json; charset=utf-8');
  res.end(JSON.stringify(body));
}

async function readBody(req: IncomingMessage): Promise<Record<string, unknown>> {
  let text = '';
  for await (const chunk of req) text += String(chunk);
  return text === '' ? {} : (JSON.parse(text) as Record<string, unknown>);
}

function isoDay(offset: number): string {
  const day = new Date();
  day.setDate(day.getDate() + offset);
  return `${day.getFullYear()}-${String(day.getMonth() + 1).padStart(2, '0')}-${String(day.getDate()).padStart(2, '0')}`;
}

// A few hearings and deadlines around today, so that the radar and the
// calendar have something to draw; the real rules live in the host.
function mockItems() {
  const item = (offset: number, moduleIndex: number, libelle: string, libelleChamp: string, statut: string, heure: string | null) => {
    const module = MODULES[moduleIndex];
    return {
      moduleId: module?.id ?? '',
      table: module?.table ?? '',
      id: `${libelle}-${offset}`,
      libelle,
      icone: module?.icone ?? '',
      statut,
      champ: 'date',
      libelleChamp,
      date: isoDay(offset),
      heure,
      cloture: false,
      preEcheance: false,
    };
  };
  return [
    item(-3, 1, 'AUD-2026-0102', 'Échéance / Renvoi', 'Renvoyée', null),
    item(0, 1, 'AUD-2026-0107', "Date d'audience", 'Inscrite au rôle', '09:30'),
    item(0, 2, 'CON-2026-0045', 'Date de consultation', 'Planifiée', '15:00'),
    item(2, 1, 'AUD-2026-0111', "Date d'audience", 'Inscrite au rôle', '10:00'),
    item(5, 0, 'DOS-2026-0018', "Date d'ouverture", 'En cours', null),
    item(12, 4, 'ACT-2026-0033', "Date de l'acte", 'Brouillon', null),
    item(21, 3, 'HON-2026-0009', 'Date de la convention', 'Signée', null),
  ];
}

function mockDeadlines(command: string, args: Record<string, unknown>): unknown {
  const items = mockItems();
  const bucket = (from: number, to: number) => {
    const found = items.filter((entry) => entry.date >= isoDay(from) && entry.date <= isoDay(to));
    return { nombre: found.length, premiers: found.slice(0, Number(args['premiers'] ?? 4)) };
  };
  switch (command) {
    case 'radar_echeances':
      return { enRetard: bucket(-400, -1), aujourdhui: bucket(0, 0), septJours: bucket(1, 7), trenteJours: bucket(8, 30) };
    case 'lire_echeances':
      return items.filter((entry) => entry.date >= String(args['du']) && entry.date <= String(args['au']));
    case 'calculer_delai':
      return { date: String(args['depart']), explication: `${String(args['depart'])} + ${String(args['quantite'])} ${String(args['unite'])}` };
    case 'exporter_calendrier_ics':
      return { chemin: '/home/avocat/Documents/Lexora/echeances.ics', nomFichier: 'echeances.ics', evenements: items.length };
    default:
      return {
        champsSuivis: { module2: ['date_audience', 'date_echeance_delai'] },
        champsDate: MODULES.flatMap((module) =>
          module.champs.filter((field) => field.type === 'date').map((field) => ({ moduleId: module.id, champ: field.cle, libelle: field.libelle })),
        ),
        rappelsMinutes: [60, 1440],
        preEcheanceJours: null,
        feriesUtilisateur: [],
      };
  }
}

export function mockHost(): Plugin {
  const state: MockState = {
    comptes: process.env['MAQUETTE_VIDE'] === '1'
      ? []
      : [{ id: 'c1', identifiant: 'avocat', nom_complet: 'Maître Serge Mabiala', role: 'proprietaire', libelle_role: 'Propriétaire', actif: true, pin: '123456' }],
    sessions: new Map(),
    structure: { ...DEFAULT_STRUCTURE, nomOrganisme: 'Cabinet Mabiala' },
    comptages: Object.fromEntries(MODULES.map((m) => [m.id, 0])),
  };

  const open = (res: ServerResponse, account: MockState['comptes'][number]) => {
    const session = `s-${Math.random().toString(16).slice(2)}`;
    state.sessions.set(session, account.id);
    answer(res, 200, { ok: true, resultat: { session, compte: publicAccount(account), permissions: OWNER_RIGHTS } });
  };

  return {
    name: 'lexora-hote-maquette',
    configureServer(server) {
      server.middlewares.use('/api/hote', (req, res) => {
        void (async () => {
          const command = (req.url ?? '').replace(/^\//, '');
          const args = await readBody(req);
          const sessionId = req.headers['x-lexora-session'];
          const accountId = typeof sessionId === 'string' ? state.sessions.get(sessionId) : undefined;
          const account = state.comptes.find((c) => c.id === accountId);
          switch (command) {
            case 'lire_contexte': {
              const context: HostContext = {
                ...served.contexte,
                structure: state.structure,
                comptes: state.comptes.map(publicAccount),
                session: account === undefined ? null : { compte: publicAccount(account), permissions: OWNER_RIGHTS },
                serveurWifi: { actif: false, ip: '127.0.0.1', port: 47820, url_base: '', sessions: [], revision: 0 },
              };
              return answer(res, 200, { ok: true, resultat: context });
            }
            case 'creer_proprietaire': {
              if (state.comptes.length > 0) return answer(res, 409, { ok: false, erreur: 'Un compte existe déjà sur cet appareil.' });
              const owner = { id: 'c1', identifiant: String(args['identifiant']), nom_complet: 'Propriétaire', role: 'proprietaire', libelle_role: 'Propriétaire', actif: true, pin: String(args['pin']) };
              state.comptes.push(owner);
              state.structure = args['structure'] as Structure;
              return open(res, owner);
            }
            case 'deverrouiller': {
              const found = state.comptes.find((c) => c.identifiant === String(args['identifiant']).trim().toLowerCase());
              if (found === undefined) return answer(res, 400, { ok: false, erreur: 'Identifiant introuvable sur cet appareil.' });
              if (found.pin !== args['pin']) return answer(res, 401, { ok: false, erreur: 'Code PIN incorrect. Veuillez réessayer.' });
              return open(res, found);
            }
            case 'verrouiller':
              if (typeof sessionId === 'string') state.sessions.delete(sessionId);
              return answer(res, 200, { ok: true, resultat: null });
            case 'compter_enregistrements':
              if (account === undefined) return answer(res, 401, { ok: false, erreur: 'Session verrouillée.' });
              return answer(res, 200, { ok: true, resultat: state.comptages });
            case 'lire_modele_formulaire': {
              if (account === undefined) return answer(res, 401, { ok: false, erreur: 'Session verrouillée.' });
              // The currency the interface shows, which may not be saved yet.
              const devise = typeof args['devise'] === 'string' ? args['devise'] : state.structure.devise;
              const models = served.modelesFormulaire[devise === 'CDF' ? 'CDF' : 'FCFA'];
              const model = models[String(args['moduleId'])];
              if (model === undefined) return answer(res, 400, { ok: false, erreur: `Module inconnu : ${String(args['moduleId'])}.` });
              return answer(res, 200, { ok: true, resultat: model });
            }
            case 'charger_exemples': {
              if (account === undefined) return answer(res, 401, { ok: false, erreur: 'Session verrouillée.' });
              let crees = 0;
              for (const m of MODULES) {
                crees += 3;
                state.comptages[m.id] = (state.comptages[m.id] ?? 0) + 3;
              }
              return answer(res, 200, { ok: true, resultat: { crees } });
            }
            case 'radar_echeances':
            case 'lire_echeances':
            case 'lire_reglages_echeances':
            case 'enregistrer_reglages_echeances':
            case 'calculer_delai':
            case 'exporter_calendrier_ics':
              if (account === undefined) return answer(res, 401, { ok: false, erreur: 'Session verrouillée.' });
              return answer(res, 200, { ok: true, resultat: mockDeadlines(command, args) });
            default:
              return answer(res, 404, { ok: false, erreur: `Commande inconnue : ${command}` });
          }
        })();
      });
    },
  };
}
