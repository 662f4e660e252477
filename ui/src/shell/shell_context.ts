import { createContext } from 'preact';
import { useContext } from 'preact/hooks';
import type {
  HostContext,
  ModuleDefinition,
  PublicAccount,
  RecordCounts,
  RolePermissions,
  ShownInvitation,
  Structure,
  SyncConflict,
} from '../host/types';
import type { FormDisplayPrefs } from './form_display';
import type { ScreenMessage } from './message_area';
import type { ModuleView } from './navigation';
import type { ScreenKey } from './screens';
import type { Viewport } from './viewport';

// What the shell gives the screens it hosts.
export interface ShellApi {
  contexte: HostContext;
  compte: PublicAccount;
  permissions: RolePermissions;
  viewport: Viewport;
  // Per-module record counts (training records left out); null until known.
  comptages: RecordCounts | null;
  moduleSelectionne: ModuleDefinition;
  // Training mode: records written meanwhile are fictitious and kept apart.
  formation: boolean;
  goToScreen(ecran: ScreenKey, reset?: boolean): void;
  openModule(moduleId: string): void;
  // Opens the module on the sheet of its record `id`.
  openRecord(moduleId: string, id: string): void;
  // The record whose sheet the module screen opens on arrival; null for its list.
  ficheDemandee: string | null;
  refreshCounts(): Promise<void>;
  // Opens the module and switches training mode on ("s'entraîner sur ce formulaire").
  startTraining(moduleId: string): void;
  // The workspace reports its view with its title, and whether a form holds
  // unsaved changes (the leave guard asks before any navigation drops them).
  reportModuleView(vue: ModuleView, titre: string): void;
  reportUnsavedChanges(nonEnregistrees: boolean): void;
  // The workspace's answer to the back action, tried after the shell's own
  // dialog and drawers: true when it took the signal (null: none open).
  setModuleBack(handler: (() => boolean) | null): void;
  // An open document viewer takes the back action before anything else on
  // any screen: true when it took the signal (null: none open).
  setDocumentBack(handler: (() => boolean) | null): void;
  // Replaces the organisation settings in force (`contexte.structure`) for
  // every screen at once, whether or not they are stored yet.
  setStructure(structure: Structure): void;
  // The form display preferences in force; setting them applies and stores them.
  affichageFormulaires: FormDisplayPrefs;
  setAffichageFormulaires(prefs: FormDisplayPrefs): void;
  // A host answer of 401 on a session command: the host no longer knows this window.
  sessionLost(): void;
  // Appends conflicts to the pending list; the shell's dialog settles them
  // one by one, first in, first shown.
  addConflicts(conflits: readonly SyncConflict[]): void;
  // The team screen's message line. The shell writes there too (a settled
  // conflict); while another screen is shown the shell shows it above that
  // screen. Each navigation clears it.
  messageEquipe: ScreenMessage | null;
  setMessageEquipe(message: ScreenMessage | null): void;
  // The invitation the team screen shows: the last one created or renewed
  // while this window runs, kept when the screen is left and opened again.
  invitationEquipe: ShownInvitation | null;
  setInvitationEquipe(shown: ShownInvitation | null): void;
  // On a collaborator's device: whether the principal answered lately; null on the principal.
  secondaire: { enLigne: boolean } | null;
  // The update reminder is due (never on a collaborator's device); a check clears it.
  rappelMiseAJour: boolean;
  clearUpdateReminder(): void;
}

export const ShellContext = createContext<ShellApi | null>(null);

export function useShell(): ShellApi {
  const shell = useContext(ShellContext);
  if (shell === null) throw new Error('useShell outside the working application');
  return shell;
}
