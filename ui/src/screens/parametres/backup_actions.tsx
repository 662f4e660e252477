import type { TargetedEvent } from 'preact';
import { useRef, useState } from 'preact/hooks';
import type { Structure } from '../../host/types';
import { useShell } from '../../shell/shell_context';
import { BackupDialog } from './backup_dialog';
import { BACKUP_FILE_TYPES, type BackupMode } from './backup_model';

interface BackupActionsProps {
  say(message: string): void;
  showError(message: string): void;
}

// The two backup buttons of the settings screen and the dialog they open.
export function BackupActions({ say, showError }: BackupActionsProps) {
  const shell = useShell();
  const input = useRef<HTMLInputElement>(null);
  const [mode, setMode] = useState<BackupMode | null>(null);

  const onFileChosen = (event: TargetedEvent<HTMLInputElement>) => {
    const field = event.currentTarget;
    const file = field.files?.[0];
    // Cleared at once so that choosing the same file again is noticed.
    field.value = '';
    if (file !== undefined) setMode({ type: 'restore', file });
  };

  const afterRestore = async (structure: Structure | null) => {
    if (structure !== null) shell.setStructure(structure);
    await shell.refreshCounts();
  };

  return (
    <>
      <button type="button" class="bouton" onClick={() => setMode({ type: 'export' })}>
        Exporter sauvegarde AES-256-GCM
      </button>
      <input ref={input} type="file" accept={BACKUP_FILE_TYPES} hidden onChange={onFileChosen} />
      <button type="button" class="bouton" onClick={() => input.current?.click()}>
        Restaurer sauvegarde
      </button>
      {mode !== null && (
        <BackupDialog
          mode={mode}
          onCancel={() => setMode(null)}
          onDone={(message, failed) => {
            setMode(null);
            if (failed) showError(message);
            else say(message);
          }}
          afterRestore={afterRestore}
          onSessionLost={shell.sessionLost}
        />
      )}
    </>
  );
}
