import { useState } from 'preact/hooks';
import { deposerFichier, exporterSauvegarde, restaurerSauvegarde } from '../../host/commands';
import type { HostResult, Structure } from '../../host/types';
import { Modal } from '../../shell/modal';
import {
  backupCreatedMessage,
  type BackupMode,
  backupTexts,
  exportFailure,
  PASSPHRASE_TOO_SHORT,
  passphraseLongEnough,
} from './backup_model';

export interface BackupDialogProps {
  mode: BackupMode;
  onCancel(): void;
  // The work is over: the dialog closes and the settings screen shows `message`.
  onDone(message: string, failed: boolean): void;
  // Before the dialog closes on a restore: the restored organisation record
  // (null when the file held none) is taken over and the counts refreshed.
  afterRestore(structure: Structure | null): Promise<void>;
  onSessionLost(): void;
}

type Failure = Extract<HostResult<unknown>, { ok: false }>;

// The encrypted backup sheet. The host derives the key and does the work,
// which takes seconds: meanwhile nothing in the sheet can be pressed and it
// cannot be closed, so a result never arrives to a dialog the user left.
export function BackupDialog({ mode, onCancel, onDone, afterRestore, onSessionLost }: BackupDialogProps) {
  const [phrase, setPhrase] = useState('');
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  const texts = backupTexts(mode);

  // A failure keeps the sheet open with its message, unless the host no longer
  // knows the session: the shell then leaves for the lock screen.
  const stayOpen = (answer: Failure, message: string) => {
    setBusy(false);
    if (answer.statut === 401) onSessionLost();
    else setError(message);
  };

  const exportBackup = async () => {
    const answer = await exporterSauvegarde(phrase);
    if (answer.ok) {
      onDone(backupCreatedMessage(answer.resultat.chemin), false);
      return;
    }
    const failure = exportFailure(answer.erreur);
    if (failure.fermer) onDone(failure.message, true);
    else stayOpen(answer, failure.message);
  };

  // A deposit serves once, so every attempt sends the file again.
  const restoreBackup = async (file: File) => {
    const deposit = await deposerFichier(file);
    if (!deposit.ok) {
      stayOpen(deposit, deposit.erreur);
      return;
    }
    const answer = await restaurerSauvegarde(phrase, deposit.resultat);
    if (!answer.ok) {
      stayOpen(answer, answer.erreur);
      return;
    }
    await afterRestore(answer.resultat.structure);
    onDone(answer.resultat.message, false);
  };

  const submit = () => {
    if (!passphraseLongEnough(phrase)) {
      setError(PASSPHRASE_TOO_SHORT);
      return;
    }
    setError('');
    setBusy(true);
    void (mode.type === 'export' ? exportBackup() : restoreBackup(mode.file));
  };

  const cancel = () => {
    if (!busy) onCancel();
  };

  return (
    <Modal
      labelledBy="sauvegarde-nom"
      describedBy="sauvegarde-texte"
      panelClass="dialogue sauvegarde-dialogue"
      focusSelector="#sauvegarde-phrase"
      onClose={cancel}
    >
      <span id="sauvegarde-nom" class="visuellement-cache">
        Sauvegarde chiffrée AES-256-GCM
      </span>
      <form
        noValidate
        onSubmit={(event) => {
          event.preventDefault();
          if (!busy) submit();
        }}
      >
        <h2>{texts.titre}</h2>
        <p id="sauvegarde-texte">
          Chiffrement local AES-256-GCM (PBKDF2 600 000 itérations). Conservez soigneusement cette phrase secrète.
        </p>
        <div class="champ-libelle sauvegarde-champ">
          <label for="sauvegarde-phrase">Phrase secrète *</label>
          <input
            id="sauvegarde-phrase"
            type="password"
            autoComplete="off"
            placeholder="6 caractères minimum"
            value={phrase}
            readOnly={busy}
            aria-invalid={error !== ''}
            aria-errormessage={error !== '' ? 'sauvegarde-erreur' : undefined}
            onInput={(event) => {
              setPhrase(event.currentTarget.value);
              setError('');
            }}
          />
        </div>
        {error !== '' && (
          <p id="sauvegarde-erreur" class="sauvegarde-erreur" role="alert">
            {error}
          </p>
        )}
        {busy && (
          <p class="sauvegarde-en-cours" role="status">
            {texts.enCours}
          </p>
        )}
        <div class="dialogue-actions">
          <button type="button" class="bouton" disabled={busy} onClick={cancel}>
            Annuler
          </button>
          <button type="submit" class="bouton bouton-principal" disabled={busy}>
            {texts.bouton}
          </button>
        </div>
      </form>
    </Modal>
  );
}
