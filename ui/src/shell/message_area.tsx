import { useEffect, useRef } from 'preact/hooks';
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
  const zone = useRef<HTMLDivElement>(null);
  // Where the zone flows in the page (phones), a new message may be above
  // the part in view: it is brought there.
  useEffect(() => {
    if (message !== null) zone.current?.scrollIntoView?.({ block: 'nearest' });
  }, [message]);
  return (
    <div ref={zone} class="zone-message" aria-live="polite">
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
