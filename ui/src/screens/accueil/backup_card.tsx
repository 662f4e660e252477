import { useEffect, useState } from 'preact/hooks';
import {
  type AutoBackupState,
  lastBackupText,
  lireSauvegardeAutomatique,
  sauvegarderMaintenant,
} from '../../host/backup_schedule_commands';
import { useShell } from '../../shell/shell_context';

// When the last backup was made, in a warning colour once older than the
// chosen frequency, with a button that makes one now. The passphrase is
// asked here only when the host does not hold it yet.
export function BackupCard() {
  const { sessionLost } = useShell();
  const [state, setState] = useState<AutoBackupState | null>(null);
  const [phrase, setPhrase] = useState('');
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState<{ texte: string; erreur: boolean } | null>(null);

  useEffect(() => {
    let current = true;
    void lireSauvegardeAutomatique().then((answer) => {
      if (!current) return;
      if (answer.ok) setState(answer.resultat);
      else if (answer.statut === 401) sessionLost();
    });
    return () => {
      current = false;
    };
  }, [sessionLost]);

  // Roles without the settings right do not see the card.
  if (state === null) return null;

  const backUp = async () => {
    setBusy(true);
    setMessage(null);
    const answer = await sauvegarderMaintenant(state.phraseGardee ? undefined : phrase);
    setBusy(false);
    if (answer.ok) {
      setState(answer.resultat);
      setPhrase('');
      setMessage({ texte: answer.resultat.message ?? '', erreur: false });
    } else if (answer.statut === 401) {
      sessionLost();
    } else {
      setMessage({ texte: answer.erreur, erreur: true });
      const reread = await lireSauvegardeAutomatique();
      if (reread.ok) setState(reread.resultat);
    }
  };

  const late = state.enRetard || state.echec !== null;
  return (
    <section class={`accueil-sauvegarde${late ? ' accueil-sauvegarde-retard' : ''}`} aria-label="Sauvegarde">
      <p class="accueil-sauvegarde-etat">{lastBackupText(state)}</p>
      {state.echec !== null && (
        <p class="accueil-sauvegarde-echec" role="alert">
          {state.echec}
        </p>
      )}
      <div class="accueil-sauvegarde-actions">
        {!state.phraseGardee && (
          <label class="accueil-sauvegarde-phrase">
            Phrase secrète de sauvegarde
            <input
              type="password"
              autocomplete="off"
              value={phrase}
              onInput={(event) => setPhrase(event.currentTarget.value)}
            />
          </label>
        )}
        <button type="button" class="bouton bouton-principal" disabled={busy} onClick={() => void backUp()}>
          {busy ? 'Sauvegarde en cours…' : 'Sauvegarder maintenant'}
        </button>
      </div>
      {message !== null && !message.erreur && <p class="accueil-sauvegarde-message">{message.texte}</p>}
      {message !== null && message.erreur && state.echec !== message.texte && (
        <p class="accueil-sauvegarde-echec" role="alert">
          {message.texte}
        </p>
      )}
    </section>
  );
}
