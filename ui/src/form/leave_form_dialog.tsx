import { Modal } from '../shell/modal';

interface LeaveFormDialogProps {
  onContinue(): void;
  onAbandon(): void;
  onSave(): void;
}

// Asked when the user leaves a form holding unsaved changes.
export function LeaveFormDialog({ onContinue, onAbandon, onSave }: LeaveFormDialogProps) {
  return (
    <Modal
      labelledBy="quitter-formulaire-titre"
      describedBy="quitter-formulaire-texte"
      alert
      panelClass="dialogue"
      focusSelector=".quitter-continuer"
      onClose={onContinue}
    >
      <h2 id="quitter-formulaire-titre">Modifications non enregistrées</h2>
      <p id="quitter-formulaire-texte">
        Vous avez commencé à renseigner ce formulaire. Souhaitez-vous enregistrer avant de quitter ou abandonner vos
        modifications ?
      </p>
      <div class="dialogue-actions">
        <button type="button" class="bouton quitter-continuer" onClick={onContinue}>
          Continuer la saisie
        </button>
        <button type="button" class="bouton" onClick={onAbandon}>
          Abandonner
        </button>
        <button type="button" class="bouton bouton-principal" onClick={onSave}>
          Enregistrer
        </button>
      </div>
    </Modal>
  );
}
