import type { ComponentChildren } from 'preact';
import { useEffect, useRef } from 'preact/hooks';
import { keepFocusInside } from './focus';

export interface ModalProps {
  // The id of the heading that names the panel.
  labelledBy: string;
  describedBy?: string;
  // A question that needs an answer (confirmations) rather than a plain panel.
  alert?: boolean;
  panelClass: string;
  // The control that takes the focus when the panel opens.
  focusSelector: string;
  // A click beside the panel closes it, unless closing drops something the
  // user has not looked at yet.
  closeOnVeil?: boolean;
  onClose(): void;
  children: ComponentChildren;
}

// Every dialog, sheet and drawer: a panel over a veil. Escape (and a click on
// the veil, unless told otherwise) closes it, Tab and Shift+Tab stay inside, and the focus goes back to
// the control that opened it when it closes.
export function Modal({
  labelledBy,
  describedBy,
  alert = false,
  panelClass,
  focusSelector,
  closeOnVeil = true,
  onClose,
  children,
}: ModalProps) {
  const panel = useRef<HTMLDivElement>(null);
  const latestClose = useRef(onClose);
  latestClose.current = onClose;
  useEffect(() => {
    const opener = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    panel.current?.querySelector<HTMLElement>(focusSelector)?.focus();
    // The focus may leave every panel: the button pressed was disabled while
    // its work ran, the next conflict replaced the one shown. Escape then
    // still closes the topmost panel.
    const escapeOutside = (event: KeyboardEvent) => {
      const own = panel.current;
      if (event.key !== 'Escape' || own === null) return;
      if (event.target instanceof Element && event.target.closest('.voile') !== null) return;
      const veils = document.querySelectorAll('.voile');
      if (veils[veils.length - 1] === own.parentElement) latestClose.current();
    };
    document.addEventListener('keydown', escapeOutside);
    return () => {
      document.removeEventListener('keydown', escapeOutside);
      opener?.focus();
    };
  }, []);
  return (
    <div class="voile" onClick={closeOnVeil ? onClose : undefined}>
      <div
        ref={panel}
        class={panelClass}
        // A click on the panel's text keeps the focus inside, where Escape and Tab are heard.
        tabIndex={-1}
        role={alert ? 'alertdialog' : 'dialog'}
        aria-modal="true"
        aria-labelledby={labelledBy}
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
