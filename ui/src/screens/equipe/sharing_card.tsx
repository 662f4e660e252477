import type { ServerStatus, TeamSession } from '../../host/types';
import { activityTime, connectedTitle, deviceName, NO_DEVICE, sharingBadge } from './team_model';

interface SharingCardProps {
  status: ServerStatus;
  busy: boolean;
  // The role of a device's account as the screens name it.
  roleOf(session: TeamSession): string;
  onToggle(): void;
  onRevokeDevice(session: TeamSession): void;
  // The team access report, previewed or printed in portrait.
  onApercu(): void;
  onImprimer(): void;
}

// Local sharing: the switch, the address collaborators open, and the devices
// signed in now.
export function SharingCard({ status, busy, roleOf, onToggle, onRevokeDevice, onApercu, onImprimer }: SharingCardProps) {
  return (
    <section class="panneau equipe-section" aria-labelledby="equipe-partage-titre">
      <h2 id="equipe-partage-titre">Partage Wi-Fi local multi-appareils</h2>
      <p class="equipe-explication">
        Transformez cet appareil maître en serveur Wi-Fi local (zéro cloud). Vos collaborateurs se connectent via leur
        navigateur ou QR Code sur le même réseau Wi-Fi.
      </p>
      <div class="equipe-actions">
        <button type="button" class="bouton" onClick={onApercu}>
          Aperçu &amp; PDF A4
        </button>
        <button type="button" class="bouton" onClick={onImprimer}>
          Imprimer
        </button>
      </div>
      <div class="equipe-etat-partage">
        <span class={status.actif ? 'equipe-badge actif' : 'equipe-badge'} role="status">
          {sharingBadge(status)}
        </span>
        <button
          type="button"
          class={status.actif ? 'bouton' : 'bouton bouton-principal'}
          disabled={busy}
          onClick={onToggle}
        >
          {status.actif ? 'Arrêter le partage Wi-Fi' : 'Activer le partage Wi-Fi local'}
        </button>
      </div>
      {status.actif && (
        <ConnectedDevices sessions={status.sessions} busy={busy} roleOf={roleOf} onRevoke={onRevokeDevice} />
      )}
    </section>
  );
}

interface ConnectedDevicesProps {
  sessions: TeamSession[];
  busy: boolean;
  roleOf(session: TeamSession): string;
  onRevoke(session: TeamSession): void;
}

function ConnectedDevices({ sessions, busy, roleOf, onRevoke }: ConnectedDevicesProps) {
  return (
    <div class="equipe-appareils">
      <h3 id="equipe-appareils-titre">{connectedTitle(sessions.length)}</h3>
      {sessions.length === 0 ? (
        <p class="equipe-explication">{NO_DEVICE}</p>
      ) : (
        <table class="equipe-tableau" aria-labelledby="equipe-appareils-titre">
          <thead>
            <tr>
              <th scope="col">Collaborateur</th>
              <th scope="col">Rôle</th>
              <th scope="col">Appareil</th>
              <th scope="col">Dernière activité</th>
              <th scope="col">Action</th>
            </tr>
          </thead>
          <tbody>
            {sessions.map((session) => (
              <tr key={session.token}>
                <td data-libelle="Collaborateur">
                  {session.nom_complet} ({session.identifiant})
                </td>
                <td data-libelle="Rôle">{roleOf(session)}</td>
                <td data-libelle="Appareil">{session.device_label}</td>
                <td data-libelle="Dernière activité">{activityTime(session.derniere_activite_ms)}</td>
                <td class="equipe-cellule-actions">
                  <button
                    type="button"
                    class="bouton equipe-bouton-revoquer"
                    disabled={busy}
                    aria-label={`Révoquer cet appareil : ${deviceName(session)}`}
                    onClick={() => onRevoke(session)}
                  >
                    Révoquer cet appareil
                  </button>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </div>
  );
}
