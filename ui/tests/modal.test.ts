// @vitest-environment happy-dom
import { type ComponentChild, h, render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { LeaveFormDialog } from '../src/form/leave_form_dialog';
import { DeletionDialog, RowActionSheet } from '../src/screens/module/dialogs';
import { type DrawerProps, ModulesDrawer, PlusDrawer } from '../src/shell/drawers';
import { LeaveGuardDialog } from '../src/shell/leave_guard';
import { Modal } from '../src/shell/modal';
import { litigationFiles } from './support/form_modules';

let root: HTMLElement;
let opener: HTMLButtonElement;

beforeEach(() => {
  document.body.innerHTML = '<button id="ouvrir">Ouvrir</button><div id="racine"></div>';
  opener = document.getElementById('ouvrir') as HTMLButtonElement;
  root = document.getElementById('racine') as HTMLElement;
  opener.focus();
});

afterEach(() => {
  act(() => render(null, root));
});

function show(node: ComponentChild) {
  act(() => render(node, root));
}

function press(key: string, shiftKey = false) {
  const target = document.activeElement ?? document.body;
  act(() => {
    target.dispatchEvent(new KeyboardEvent('keydown', { key, shiftKey, bubbles: true, cancelable: true }));
  });
}

function panel(): HTMLElement {
  const found = root.querySelector<HTMLElement>('[aria-modal="true"]');
  if (found === null) throw new Error('no modal panel');
  return found;
}

function button(text: string): HTMLButtonElement {
  const found = Array.from(root.querySelectorAll('button')).find((b) => b.textContent?.trim() === text);
  if (found === undefined) throw new Error(`no button ${text}`);
  return found;
}

describe('modal panel', () => {
  const threeButtons = (onClose: () => void) =>
    h(Modal, {
      labelledBy: 'titre',
      panelClass: 'dialogue',
      focusSelector: '.deux',
      onClose,
      children: [
        h('h2', { id: 'titre' }, 'Titre'),
        h('button', { class: 'un' }, 'Un'),
        h('button', { class: 'deux' }, 'Deux'),
        h('button', { class: 'trois' }, 'Trois'),
      ],
    });

  it('takes the focus, keeps Tab and Shift+Tab inside, and gives the focus back when it closes', () => {
    show(threeButtons(() => undefined));
    expect(document.activeElement).toBe(button('Deux'));
    button('Trois').focus();
    press('Tab');
    expect(document.activeElement).toBe(button('Un'));
    press('Tab', true);
    expect(document.activeElement).toBe(button('Trois'));
    act(() => render(null, root));
    expect(document.activeElement).toBe(opener);
  });

  it('closes on Escape and on the veil, not on a click inside', () => {
    const onClose = vi.fn();
    show(threeButtons(onClose));
    act(() => panel().click());
    expect(onClose).not.toHaveBeenCalled();
    press('Escape');
    expect(onClose).toHaveBeenCalledTimes(1);
    act(() => root.querySelector<HTMLElement>('.voile')?.click());
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it('closes the topmost panel on Escape once the focus has left every panel', () => {
    const under = vi.fn();
    const over = vi.fn();
    show(
      h('div', {}, [
        threeButtons(under),
        h(Modal, {
          labelledBy: 'dessus',
          panelClass: 'dialogue',
          focusSelector: 'button',
          onClose: over,
          children: [h('h2', { id: 'dessus' }, 'Dessus'), h('button', {}, 'Valider')],
        }),
      ]),
    );
    // The button that held the focus was disabled while its work ran.
    (document.activeElement as HTMLElement).blur();
    expect(document.activeElement).toBe(document.body);
    press('Escape');
    expect(over).toHaveBeenCalledTimes(1);
    expect(under).not.toHaveBeenCalled();
  });
});

const drawerProps = (onClose: () => void): DrawerProps => ({
  modules: [litigationFiles],
  ecran: 'accueil',
  moduleId: litigationFiles.id,
  theme: 'clair',
  permissions: {
    peutEcrire: true,
    peutSupprimer: true,
    peutGererEquipe: true,
    peutGererParametres: true,
    peutVoirAudit: true,
  },
  onBack: () => undefined,
  onClose,
  goHome: () => undefined,
  goToScreen: () => undefined,
  openModule: () => undefined,
  toggleTheme: () => undefined,
  lock: () => undefined,
});

// Every dialog, sheet and drawer of the interface, with the control that
// takes the focus when it opens.
const modals: { name: string; role: string; title: string; focused: string; make(onClose: () => void): ComponentChild }[] = [
  {
    name: 'deletion dialog',
    role: 'alertdialog',
    title: 'Confirmer la suppression',
    focused: 'Annuler',
    make: (onClose) => h(DeletionDialog, { naming: '2 élément(s)', busy: false, onCancel: onClose, onConfirm: () => undefined }),
  },
  {
    name: 'row action sheet',
    role: 'dialog',
    title: 'DOS-2026-0001',
    focused: 'Ouvrir la fiche détaillée',
    make: (onClose) =>
      h(RowActionSheet, {
        label: 'DOS-2026-0001',
        peutEcrire: true,
        peutSupprimer: true,
        onClose,
        onOpen: () => undefined,
        onEdit: () => undefined,
        onPreview: () => undefined,
        onPrint: () => undefined,
        onDelete: () => undefined,
      }),
  },
  {
    name: 'leave-form dialog',
    role: 'alertdialog',
    title: 'Modifications non enregistrées',
    focused: 'Continuer la saisie',
    make: (onClose) => h(LeaveFormDialog, { onContinue: onClose, onAbandon: () => undefined, onSave: () => undefined }),
  },
  {
    name: 'leave guard',
    role: 'alertdialog',
    title: 'Modifications non enregistrées',
    focused: 'Continuer la saisie',
    make: (onClose) => h(LeaveGuardDialog, { onStay: onClose, onLeave: () => undefined }),
  },
  {
    name: 'modules drawer',
    role: 'dialog',
    title: 'Modules',
    focused: 'Tableau de bord',
    make: (onClose) => h(ModulesDrawer, drawerProps(onClose)),
  },
  {
    name: 'plus drawer',
    role: 'dialog',
    title: 'Plus',
    focused: litigationFiles.nom,
    make: (onClose) => h(PlusDrawer, { ...drawerProps(onClose), modules: [litigationFiles, litigationFiles, litigationFiles, litigationFiles] }),
  },
];

describe.each(modals)('$name', ({ role, title, focused, make }) => {
  it('is a labelled modal that takes the focus, closes on Escape and gives the focus back', () => {
    const onClose = vi.fn();
    show(make(onClose));
    const dialog = panel();
    expect(dialog.getAttribute('role')).toBe(role);
    expect(document.getElementById(dialog.getAttribute('aria-labelledby') ?? '')?.textContent).toBe(title);
    expect(document.activeElement?.textContent?.trim()).toBe(focused);
    press('Tab', true);
    expect(dialog.contains(document.activeElement)).toBe(true);
    press('Escape');
    expect(onClose).toHaveBeenCalledTimes(1);
    act(() => render(null, root));
    expect(document.activeElement).toBe(opener);
  });
});
