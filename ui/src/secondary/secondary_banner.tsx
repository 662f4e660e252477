import type { PublicAccount } from '../host/types';
import './secondary_banner.css';

export const BANNER_ONLINE_COLOUR = '#1D3F91';
export const BANNER_OFFLINE_COLOUR = '#B45309';

export interface BannerState {
  enLigne: boolean;
  compte: PublicAccount;
  enAttente: number;
}

export function bannerText({ enLigne, compte }: BannerState): string {
  const connexion = enLigne ? 'Connecté au Wi-Fi équipe' : 'Hors ligne (brouillons locaux actifs)';
  return `${connexion} · ${compte.nom_complet} (${compte.libelle_role})`;
}

export function pendingText(enAttente: number): string | null {
  return enAttente > 0 ? ` · ${enAttente} opération(s) en attente` : null;
}

interface SecondaryBannerProps extends BannerState {
  busy: boolean;
  onSynchronise(): void;
  onDisconnect(): void;
}

// Above the header on every screen of a signed-in collaborator.
export function SecondaryBanner(props: SecondaryBannerProps) {
  const pending = pendingText(props.enAttente);
  return (
    <div
      class="bandeau bandeau-wifi"
      role="status"
      aria-label="Connexion Wi-Fi équipe"
      style={{ background: props.enLigne ? BANNER_ONLINE_COLOUR : BANNER_OFFLINE_COLOUR }}
    >
      <span>
        {bannerText(props)}
        {pending !== null && <strong>{pending}</strong>}
      </span>
      <span class="bandeau-wifi-actions">
        <button type="button" class="bouton" disabled={props.busy} onClick={props.onSynchronise}>
          Synchroniser
        </button>
        <button type="button" class="bouton" onClick={props.onDisconnect}>
          Déconnexion
        </button>
      </span>
    </div>
  );
}
