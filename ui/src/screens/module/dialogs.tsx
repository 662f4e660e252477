import type { ComponentChildren } from 'preact';
import { useEffect, useRef } from 'preact/hooks';
import { keepFocusInside } from '../../shell/focus';
import { Icon } from '../../shell/icon';

interface ModalProps {
  titleId: string;
  describedBy?: string;
  alerte?: boolean;
  panelClass: string;
  // The control that takes the focus when the panel opens.
  focusSelector: string;
  onClose(): void;
  children: ComponentChildren;
}

// A panel over a veil: a click on the veil or Escape closes it, Tab stays
// inside, and the focus goes back where it was when it closes.
function Modal({ titleId, describedBy, alerte = false, panelClass, focusSelector, onClose, children }: ModalProps) {
  const panel = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const opener = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    panel.current?.querySelector<HTMLElement>(focusSelector)?.focus();
    return () => opener?.focus();
  }, []);
  return (
    <div class="voile" onClick={onClose}>
      <div
        ref={panel}
        class={panelClass}
        role={alerte ? 'alertdialog' : 'dialog'}
        aria-modal="true"
        aria-labelledby={titleId}
        aria-describedby={describedBy}
        onClick={(event) => event.stopPropagation()}
        onKeyDown={(event) => {
          if (event.key === 'Escape') onClose();
          else keepFocusInside(event, event.currentTarget);
        }}
      >
        {children}
      </div>
    </div>
  );
}

interface DeletionDialogProps {
  naming: string;
  busy: boolean;
  onCancel(): void;
  onConfirm(): void;
}

export function DeletionDialog({ naming, busy, onCancel, onConfirm }: DeletionDialogProps) {
  return (
    <Modal
      titleId="suppression-titre"
      describedBy="suppression-texte"
      alerte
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
  onDelete(): void;
}

// The actions of one row of the phone table, in a sheet rising from the bottom.
export function RowActionSheet(props: RowActionSheetProps) {
  return (
    <Modal titleId="actions-ligne-titre" panelClass="feuille-actions" focusSelector=".feuille-actions-liste button" onClose={props.onClose}>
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
