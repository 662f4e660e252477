// The host commands of local sharing and of the team (docs/host_api.md,
// "Local network sharing" and "Team accounts and invitations"), their answers
// checked before a screen draws them.
import { isObject } from '../lib/objects';
import { callHost } from './client';
import { checked } from './commands';
import type {
  AccountChanged,
  CollaboratorCreated,
  CollaboratorForm,
  HostResult,
  Invitation,
  InvitationRenewed,
  InvitationVerified,
  ServerStatus,
  ShownInvitation,
  TeamAccount,
  TeamSession,
  TeamState,
} from './types';

// Names, labels and addresses are short; messages a few lines; a QR Code of
// version 8 at most is a few tens of kilobytes once percent-encoded.
const SHORT_LIMIT = 500;
const MESSAGE_LIMIT = 5000;
const LINK_LIMIT = 20000;
const QR_LIMIT = 200000;
// The server keeps the 30 newest invitations; devices and accounts of a small office.
const LIST_LIMIT = 1000;
const STATUS_TEXT_LIMIT = 2_000_000;

const QR_PREFIX = 'data:image/svg+xml;charset=utf-8,';
const WHATSAPP_PREFIX = 'https://wa.me/';

const isText = (limit: number) => (value: unknown): value is string =>
  typeof value === 'string' && value.length <= limit;
const isShort = isText(SHORT_LIMIT);
const isInstant = (value: unknown) => typeof value === 'number' && Number.isSafeInteger(value) && value >= 0;
const isList = <T>(value: unknown, element: (item: unknown) => item is T): value is T[] =>
  Array.isArray(value) && value.length <= LIST_LIMIT && value.every(element);

function isTeamSession(value: unknown): value is TeamSession {
  if (!isObject(value)) return false;
  return (
    [value['token'], value['compte_id'], value['identifiant'], value['nom_complet'], value['role'], value['device_label']].every(
      isShort,
    ) &&
    [value['cree_le_ms'], value['derniere_activite_ms'], value['expire_le_ms']].every(isInstant) &&
    typeof value['revoquee'] === 'boolean'
  );
}

export function isServerStatus(value: unknown): value is ServerStatus {
  if (!isObject(value)) return false;
  const { actif, ip, port, url_base, sessions, revision } = value;
  return (
    typeof actif === 'boolean' &&
    isShort(ip) &&
    typeof port === 'number' &&
    Number.isInteger(port) &&
    port >= 0 &&
    port <= 65535 &&
    isShort(url_base) &&
    isList(sessions, isTeamSession) &&
    isInstant(revision)
  );
}

function isTeamAccount(value: unknown): value is TeamAccount {
  if (!isObject(value)) return false;
  return (
    [value['id'], value['identifiant'], value['nom_complet'], value['role'], value['libelle_role'], value['telephone_whatsapp']].every(
      isShort,
    ) &&
    typeof value['actif'] === 'boolean' &&
    typeof value['premier_acces'] === 'boolean'
  );
}

function isInvitation(value: unknown): value is Invitation {
  if (!isObject(value)) return false;
  return (
    [
      value['code'],
      value['collaborateur_id'],
      value['identifiant'],
      value['nom_complet'],
      value['telephone_whatsapp'],
      value['lien_local'],
      value['cree_le'],
      value['expire_le'],
      value['statut'],
    ].every(isShort) && isInstant(value['expire_le_ms'])
  );
}

function isShownInvitation(value: unknown): value is ShownInvitation {
  if (!isObject(value)) return false;
  const { invitation, messageInvitation, lienWhatsApp, qrCode } = value;
  return (
    isInvitation(invitation) &&
    isText(MESSAGE_LIMIT)(messageInvitation) &&
    isText(LINK_LIMIT)(lienWhatsApp) &&
    lienWhatsApp.startsWith(WHATSAPP_PREFIX) &&
    isText(QR_LIMIT)(qrCode) &&
    qrCode.startsWith(QR_PREFIX)
  );
}

const isMessage = isText(MESSAGE_LIMIT);

function isCreated(value: unknown): value is CollaboratorCreated {
  return isShownInvitation(value) && isObject(value) && isTeamAccount(value['compte']) && isMessage(value['message']);
}

function isRenewed(value: unknown): value is InvitationRenewed {
  return isShownInvitation(value) && isObject(value) && isMessage(value['message']);
}

function isVerified(value: unknown): value is InvitationVerified {
  return isObject(value) && isInvitation(value['invitation']) && isMessage(value['message']);
}

function isAccountChanged(value: unknown): value is AccountChanged {
  return isObject(value) && isTeamAccount(value['compte']) && isMessage(value['message']);
}

function isTeamState(value: unknown): value is TeamState {
  return isObject(value) && isList(value['comptes'], isTeamAccount) && isList(value['invitations'], isInvitation);
}

const isNull = (value: unknown): value is null => value === null;

// The start and state commands answer the status as JSON text.
function statusFromText(answer: HostResult<unknown>): HostResult<unknown> {
  if (!answer.ok) return answer;
  const text = answer.resultat;
  if (typeof text !== 'string' || text.length > STATUS_TEXT_LIMIT) return { ok: true, resultat: undefined };
  try {
    return { ok: true, resultat: JSON.parse(text) as unknown };
  } catch {
    return { ok: true, resultat: undefined };
  }
}

// Builds the team snapshot from the store and starts the local-network server.
export async function demarrerServeurWifi(): Promise<HostResult<ServerStatus>> {
  return checked(statusFromText(await callHost<unknown>('demarrer_serveur_wifi')), isServerStatus);
}

export async function arreterServeurWifi(): Promise<HostResult<null>> {
  return checked(await callHost<unknown>('arreter_serveur_wifi'), isNull);
}

export async function etatServeurWifi(): Promise<HostResult<ServerStatus>> {
  return checked(statusFromText(await callHost<unknown>('etat_serveur_wifi')), isServerStatus);
}

// Signs the device of that session token out; its next request is refused.
export async function revoquerSessionWifi(token: string): Promise<HostResult<null>> {
  return checked(await callHost<unknown>('revoquer_session_wifi', { token }), isNull);
}

export async function lireEquipe(): Promise<HostResult<TeamState>> {
  return checked(await callHost<unknown>('lire_equipe'), isTeamState);
}

// `origine`: the page's own address, the base of the join link while sharing is off.
export async function creerCollaborateur(
  form: CollaboratorForm,
  origine: string,
  nom_wifi: string,
): Promise<HostResult<CollaboratorCreated>> {
  return checked(await callHost<unknown>('creer_collaborateur', { ...form, origine, nom_wifi }), isCreated);
}

export async function renouvelerInvitation(
  id: string,
  origine: string,
  nom_wifi: string,
): Promise<HostResult<InvitationRenewed>> {
  return checked(await callHost<unknown>('renouveler_invitation', { id, origine, nom_wifi }), isRenewed);
}

// Draws the message and QR Code again for an invitation whose link or Wi-Fi name changed.
export async function presenterInvitation(
  invitation: Invitation,
  nom_wifi: string,
): Promise<HostResult<ShownInvitation>> {
  return checked(await callHost<unknown>('presenter_invitation', { invitation, nom_wifi }), isShownInvitation);
}

export async function verifierInvitation(code: string): Promise<HostResult<InvitationVerified>> {
  return checked(await callHost<unknown>('verifier_invitation', { code }), isVerified);
}

export async function revoquerCompte(id: string): Promise<HostResult<AccountChanged>> {
  return checked(await callHost<unknown>('revoquer_compte', { id }), isAccountChanged);
}

export async function reactiverCompte(id: string): Promise<HostResult<AccountChanged>> {
  return checked(await callHost<unknown>('reactiver_compte', { id }), isAccountChanged);
}
