// What the team screen shows and says, apart from the host's own messages.
import type { Country, Invitation, ServerStatus, TeamAccount, TeamSession } from '../../host/types';
import { twoDigits } from '../../lib/calendar_days';

export const ROLE_OPTIONS: readonly { value: string; libelle: string }[] = [
  { value: 'gestionnaire', libelle: 'Gestionnaire (écriture + suppression + audit)' },
  { value: 'operateur', libelle: 'Opérateur (saisie, sans suppression)' },
  { value: 'lecteur', libelle: 'Lecteur (consultation seule)' },
];

export const DEFAULT_ROLE = 'operateur';
export const DEFAULT_WIFI_NAME = 'Wi-Fi Équipe';

// The sharing server answers every few seconds; devices come and go meanwhile.
export const STATUS_REFRESH_MS = 3000;

// A new phone number starts with the organisation's dialling code.
export function initialPhone(country: Country): string {
  return `${country.indicatif} `;
}

export function isOwner(account: TeamAccount): boolean {
  return account.role === 'proprietaire';
}

export function firstAccessText(account: TeamAccount): string {
  if (isOwner(account)) return '—';
  return account.premier_acces ? 'À personnaliser' : 'Personnalisé';
}

export function statusText(account: TeamAccount): string {
  return account.actif ? 'Actif' : 'Révoqué';
}

export function sharingBadge(status: ServerStatus): string {
  return status.actif ? `Actif · ${status.url_base}` : 'Serveur Wi-Fi arrêté';
}

export function sharingStarted(base: string): string {
  return `Partage Wi-Fi local actif sur ${base}. Vos collaborateurs peuvent scanner le QR Code ou ouvrir le lien d'invitation.`;
}

export const SHARING_STOPPED = 'Partage Wi-Fi local arrêté. Aucun appareil secondaire ne peut plus se connecter.';

export function sharingFailed(error: string): string {
  return `Impossible de basculer le serveur Wi-Fi local : ${error}`;
}

export function connectedTitle(count: number): string {
  return `Appareils secondaires connectés (${count})`;
}

export const NO_DEVICE =
  'Aucun collaborateur connecté pour le moment. Créez un collaborateur ci-dessous et partagez-lui son QR Code ou son lien d\'invitation (15 min).';

// "awa (Android · Chrome)": who and which device, as the journal names it.
export function deviceName(session: TeamSession): string {
  return `${session.identifiant} (${session.device_label})`;
}

export function deviceRevoked(session: TeamSession): string {
  return `Appareil « ${deviceName(session)} » déconnecté et révoqué immédiatement.`;
}

// The local time of a device's last request: hours, minutes and seconds.
export function activityTime(ms: number): string {
  const time = new Date(ms);
  return `${twoDigits(time.getHours())}:${twoDigits(time.getMinutes())}:${twoDigits(time.getSeconds())}`;
}

// The displayed invitation's link once sharing gives a new base address; the
// stored invitation keeps its old one.
export function withBase(invitation: Invitation, base: string): Invitation {
  return { ...invitation, lien_local: `${base.replace(/\/+$/, '')}/rejoindre-equipe?invite=${invitation.code}` };
}

// What PIN and code fields keep of a typed text: its digits, six at most.
export function sixDigits(text: string): string {
  return text.replace(/\D/g, '').slice(0, 6);
}

export const LINK_COPIED = "Lien d'invitation exact copié dans le presse-papiers.";
export const MESSAGE_COPIED = "Message d'invitation copié dans le presse-papiers.";
export const COPY_FAILED = 'Copie impossible : sélectionnez le texte affiché et copiez-le.';
