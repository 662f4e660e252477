import { Modal } from '../shell/modal';

interface DeletedRecordDialogProps {
  // The host's words: who deleted the record and when.
  message: string;
  onRestore(): void;
  onAbandon(): void;
  // Escape: back to the form as it is, nothing written.
  onClose(): void;
}

// Asked when the record being saved was deleted meanwhile (by a collaborator
// or a package): it comes back only when the user says so.
export function DeletedRecordDialog({ message, onRestore, onAbandon, onClose }: DeletedRecordDialogProps) {
  return (
    <Modal
      labelledBy="fiche-supprimee-titre"
      describedBy="fiche-supprimee-texte"
      alert
      panelClass="dialogue"
      focusSelector=".fiche-supprimee-abandonner"
      closeOnVeil={false}
      onClose={onClose}
    >
      <h2 id="fiche-supprimee-titre">Fiche supprimée</h2>
      <p id="fiche-supprimee-texte">{message}</p>
      <div class="dialogue-actions">
        <button type="button" class="bouton fiche-supprimee-abandonner" onClick={onAbandon}>
          Abandonner
        </button>
        <button type="button" class="bouton bouton-principal" onClick={onRestore}>
          Restaurer la fiche
        </button>
      </div>
    </Modal>
  );
}
