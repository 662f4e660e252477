import { Icon } from '../../shell/icon';
import { Modal } from '../../shell/modal';

interface DeletionDialogProps {
  naming: string;
  busy: boolean;
  onCancel(): void;
  onConfirm(): void;
}

export function DeletionDialog({ naming, busy, onCancel, onConfirm }: DeletionDialogProps) {
  return (
    <Modal
      labelledBy="suppression-titre"
      describedBy="suppression-texte"
      alert
      panelClass="dialogue"
      focusSelector=".dialogue-annuler"
      onClose={onCancel}
    >
      <h2 id="suppression-titre">Confirmer la suppression</h2>
      <p id="suppression-texte">
        Voulez-vous supprimer définitivement <strong>{naming}</strong> ? Cette opération est enregistrée dans le journal
        d'audit SHA-256.
      </p>
      <div class="dialogue-actions">
        <button type="button" class="bouton dialogue-annuler" disabled={busy} onClick={onCancel}>
          Annuler
        </button>
        <button type="button" class="bouton bouton-danger" disabled={busy} onClick={onConfirm}>
          Confirmer la suppression
        </button>
      </div>
    </Modal>
  );
}

interface RowActionSheetProps {
  label: string;
  peutEcrire: boolean;
  peutSupprimer: boolean;
  onClose(): void;
  onOpen(): void;
  onEdit(): void;
  onPreview(): void;
  onPrint(): void;
  onDelete(): void;
}

// The actions of one row of the phone table, in a sheet rising from the bottom.
export function RowActionSheet(props: RowActionSheetProps) {
  return (
    <Modal labelledBy="actions-ligne-titre" panelClass="feuille-actions" focusSelector=".feuille-actions-liste button" onClose={props.onClose}>
      <div class="tiroir-barre">
        <button type="button" class="bouton-barre" onClick={props.onClose}>
          <Icon name="retour" />
          Retour
        </button>
        <h2 id="actions-ligne-titre">{props.label}</h2>
        <button type="button" class="bouton-barre" onClick={props.onClose}>
          <Icon name="fermer" />
          Fermer
        </button>
      </div>
      <ul class="feuille-actions-liste">
        <li>
          <button type="button" onClick={props.onOpen}>
            Ouvrir la fiche détaillée
          </button>
        </li>
        {props.peutEcrire && (
          <li>
            <button type="button" onClick={props.onEdit}>
              Modifier l'enregistrement
            </button>
          </li>
        )}
        <li>
          <button type="button" onClick={props.onPreview}>
            Aperçu &amp; PDF A4
          </button>
        </li>
        <li>
          <button type="button" onClick={props.onPrint}>
            Imprimer A4
          </button>
        </li>
        {props.peutSupprimer && (
          <li>
            <button type="button" class="action-danger" onClick={props.onDelete}>
              Supprimer
            </button>
          </li>
        )}
      </ul>
    </Modal>
  );
}
