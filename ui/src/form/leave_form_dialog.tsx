import { useEffect, useRef } from 'preact/hooks';
import { keepFocusInside } from '../shell/focus';

interface LeaveFormDialogProps {
  onContinue(): void;
  onAbandon(): void;
  onSave(): void;
}

// Asked when the user leaves a form holding unsaved changes.
export function LeaveFormDialog({ onContinue, onAbandon, onSave }: LeaveFormDialogProps) {
  const continueButton = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    continueButton.current?.focus();
  }, []);
  return (
    <div class="voile" onClick={onContinue}>
      <div
        class="dialogue"
        role="alertdialog"
        aria-modal="true"
        aria-labelledby="quitter-formulaire-titre"
        aria-describedby="quitter-formulaire-texte"
        onClick={(event) => event.stopPropagation()}
        onKeyDown={(event) => {
          if (event.key === 'Escape') onContinue();
          else keepFocusInside(event, event.currentTarget);
        }}
      >
        <h2 id="quitter-formulaire-titre">Modifications non enregistrées</h2>
        <p id="quitter-formulaire-texte">
          Vous avez commencé à renseigner ce formulaire. Souhaitez-vous enregistrer avant de quitter ou abandonner vos
          modifications ?
        </p>
        <div class="dialogue-actions">
          <button type="button" class="bouton" ref={continueButton} onClick={onContinue}>
            Continuer la saisie
          </button>
          <button type="button" class="bouton" onClick={onAbandon}>
            Abandonner
          </button>
          <button type="button" class="bouton bouton-principal" onClick={onSave}>
            Enregistrer
          </button>
        </div>
      </div>
    </div>
  );
}
