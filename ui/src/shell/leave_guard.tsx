import { useEffect, useRef } from 'preact/hooks';
import { keepFocusInside } from './focus';

interface LeaveGuardDialogProps {
  onStay(): void;
  onLeave(): void;
}

// Asks before a navigation drops unsaved form changes.
export function LeaveGuardDialog({ onStay, onLeave }: LeaveGuardDialogProps) {
  const stayButton = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    stayButton.current?.focus();
  }, []);
  return (
    <div class="voile" onClick={onStay}>
      <div
        class="dialogue"
        role="alertdialog"
        aria-modal="true"
        aria-labelledby="garde-titre"
        aria-describedby="garde-texte"
        onClick={(event) => event.stopPropagation()}
        onKeyDown={(event) => {
          if (event.key === 'Escape') onStay();
          else keepFocusInside(event, event.currentTarget);
        }}
      >
        <h2 id="garde-titre">Modifications non enregistrées</h2>
        <p id="garde-texte">
          Un formulaire en cours comporte des modifications non enregistrées. Voulez-vous rester sur ce formulaire ou
          quitter sans enregistrer ?
        </p>
        <div class="dialogue-actions">
          <button type="button" class="bouton" onClick={onLeave}>
            Quitter sans enregistrer
          </button>
          <button type="button" class="bouton bouton-principal" ref={stayButton} onClick={onStay}>
            Continuer la saisie
          </button>
        </div>
      </div>
    </div>
  );
}
