// The host commands of local sharing and of the team (docs/host_api.md,
// "Local network sharing" and "Team accounts and invitations"), their answers
// checked before a screen draws them.
import { boundedText, count, flag, isNull, listOf, matching, type Members, shape, text } from './answer_checks';
import { isServerStatus, isWhatsAppLink, publicAccountMembers } from './answers';
import { callHost, decoded, type HostCommand } from './client';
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
  TeamState,
} from './types';

// A QR Code of version 8 at most is a few tens of kilobytes once percent-encoded.
const QR_LIMIT = 200_000;
// The status lists the devices signed in: a few hundred at most.
const isStatusText = boundedText(2_000_000);

const isTeamAccount = shape<TeamAccount>({ ...publicAccountMembers, premier_acces: flag, telephone_whatsapp: text });

const isInvitation = shape<Invitation>({
  code: text,
  collaborateur_id: text,
  identifiant: text,
  nom_complet: text,
  telephone_whatsapp: text,
  lien_local: text,
  cree_le: text,
  expire_le: text,
  expire_le_ms: count,
  statut: text,
});

const shownMembers: Members<ShownInvitation> = {
  invitation: isInvitation,
  messageInvitation: text,
  lienWhatsApp: isWhatsAppLink,
  qrCode: matching(/^data:image\/svg\+xml;charset=utf-8,/, QR_LIMIT),
};
const isShownInvitation = shape<ShownInvitation>(shownMembers);
const isCreated = shape<CollaboratorCreated>({ ...shownMembers, compte: isTeamAccount, message: text });
const isRenewed = shape<InvitationRenewed>({ ...shownMembers, message: text });
const isVerified = shape<InvitationVerified>({ invitation: isInvitation, message: text });
const isAccountChanged = shape<AccountChanged>({ compte: isTeamAccount, message: text });
const isTeamState = shape<TeamState>({ comptes: listOf(isTeamAccount), invitations: listOf(isInvitation) });

// The start and state commands answer the status as JSON text.
async function serverStatus(commande: HostCommand): Promise<HostResult<ServerStatus>> {
  const answer = await callHost(commande, isStatusText);
  if (!answer.ok) return answer;
  let status: unknown;
  try {
    status = JSON.parse(answer.resultat);
  } catch {
    status = undefined;
  }
  return decoded(commande, status, isServerStatus);
}

// Builds the team snapshot from the store and starts the local-network server.
export function demarrerServeurWifi(): Promise<HostResult<ServerStatus>> {
  return serverStatus('demarrer_serveur_wifi');
}

export function arreterServeurWifi(): Promise<HostResult<null>> {
  return callHost('arreter_serveur_wifi', isNull);
}

export function etatServeurWifi(): Promise<HostResult<ServerStatus>> {
  return serverStatus('etat_serveur_wifi');
}

// Signs the device of that session token out; its next request is refused.
export function revoquerSessionWifi(token: string): Promise<HostResult<null>> {
  return callHost('revoquer_session_wifi', isNull, { token });
}

export function lireEquipe(): Promise<HostResult<TeamState>> {
  return callHost('lire_equipe', isTeamState);
}

// `origine`: the page's own address, the base of the join link while sharing is off.
export function creerCollaborateur(
  form: CollaboratorForm,
  origine: string,
  nom_wifi: string,
): Promise<HostResult<CollaboratorCreated>> {
  return callHost('creer_collaborateur', isCreated, { ...form, origine, nom_wifi });
}

export function renouvelerInvitation(
  id: string,
  origine: string,
  nom_wifi: string,
): Promise<HostResult<InvitationRenewed>> {
  return callHost('renouveler_invitation', isRenewed, { id, origine, nom_wifi });
}

// Draws the message and QR Code again for an invitation whose link or Wi-Fi name changed.
export function presenterInvitation(
  invitation: Invitation,
  nom_wifi: string,
): Promise<HostResult<ShownInvitation>> {
  return callHost('presenter_invitation', isShownInvitation, { invitation, nom_wifi });
}

export function verifierInvitation(code: string): Promise<HostResult<InvitationVerified>> {
  return callHost('verifier_invitation', isVerified, { code });
}

export function revoquerCompte(id: string): Promise<HostResult<AccountChanged>> {
  return callHost('revoquer_compte', isAccountChanged, { id });
}

export function reactiverCompte(id: string): Promise<HostResult<AccountChanged>> {
  return callHost('reactiver_compte', isAccountChanged, { id });
}
