import { Modal } from './modal';

interface LeaveGuardDialogProps {
  onStay(): void;
  onLeave(): void;
}

// Asks before a navigation drops unsaved form changes.
export function LeaveGuardDialog({ onStay, onLeave }: LeaveGuardDialogProps) {
  return (
    <Modal
      labelledBy="garde-titre"
      describedBy="garde-texte"
      alert
      panelClass="dialogue"
      focusSelector=".garde-rester"
      onClose={onStay}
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
        <button type="button" class="bouton bouton-principal garde-rester" onClick={onStay}>
          Continuer la saisie
        </button>
      </div>
    </Modal>
  );
}
