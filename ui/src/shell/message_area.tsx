import './message_area.css';

export interface ScreenMessage {
  texte: string;
  erreur: boolean;
}

interface MessageAreaProps {
  message: ScreenMessage | null;
  onDismiss(): void;
}

// A screen's message line: the outcome of its last action, or the error the
// host gave. The live region stays in place so that each new text is read out.
export function MessageArea({ message, onDismiss }: MessageAreaProps) {
  return (
    <div class="zone-message" aria-live="polite">
      {message !== null && (
        <div class={message.erreur ? 'message-ecran erreur' : 'message-ecran'}>
          <p>{message.texte}</p>
          <button type="button" class="bouton-barre" onClick={onDismiss}>
            Fermer
          </button>
        </div>
      )}
    </div>
  );
}
