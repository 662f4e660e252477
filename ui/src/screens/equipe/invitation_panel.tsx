import type { ShownInvitation } from '../../host/types';

interface InvitationPanelProps {
  shown: ShownInvitation;
  onCopyLink(): void;
  onCopyMessage(): void;
  onWhatsApp(): void;
}

// The displayed invitation: its code, its exact link, the ready-to-send
// message and the QR Code of the link, with the ways to pass them on.
export function InvitationPanel({ shown, onCopyLink, onCopyMessage, onWhatsApp }: InvitationPanelProps) {
  const { invitation } = shown;
  return (
    <section class="panneau equipe-section equipe-invitation" aria-labelledby="equipe-invitation-titre">
      <h2 id="equipe-invitation-titre" class="visuellement-cache">
        Invitation de {invitation.nom_complet}
      </h2>
      <div class="equipe-invitation-corps">
        <div class="equipe-invitation-texte">
          <p class="equipe-code">
            Code d'invitation 15 minutes : <strong id="equipe-code-invitation">{invitation.code}</strong>
          </p>
          <p class="equipe-lien">
            Lien exact : <span id="equipe-lien-invitation">{invitation.lien_local}</span>
          </p>
          <pre id="equipe-message-invitation" class="equipe-message-invitation">
            {shown.messageInvitation}
          </pre>
          <div class="equipe-actions">
            <button type="button" class="bouton" onClick={onCopyLink}>
              Copier le lien
            </button>
            <button type="button" class="bouton" onClick={onCopyMessage}>
              Copier l'invitation
            </button>
            <button type="button" class="bouton bouton-principal" onClick={onWhatsApp}>
              Envoyer sur WhatsApp
            </button>
          </div>
        </div>
        <figure class="equipe-qr">
          <img src={shown.qrCode} width={176} height={176} alt={`QR Code du lien d'invitation ${invitation.code}`} />
          <figcaption>Scanner pour rejoindre</figcaption>
        </figure>
      </div>
    </section>
  );
}
