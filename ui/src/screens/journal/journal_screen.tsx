import { useEffect, useState } from 'preact/hooks';
import { lireJournal, verifierJournal } from '../../host/commands';
import type { HostResult, JournalEntry, JournalVerification } from '../../host/types';
import { Icon } from '../../shell/icon';
import { COPIED_MS, copyTitle, journalTime, shortHash } from './journal_model';
import './journal_screen.css';

// The host commands the screen runs; tests give their own.
export interface JournalHost {
  lireJournal(): Promise<HostResult<JournalEntry[]>>;
  verifierJournal(): Promise<HostResult<JournalVerification>>;
}

const HOST: JournalHost = { lireJournal, verifierJournal };

function copyToClipboard(text: string): Promise<void> {
  return navigator.clipboard.writeText(text);
}

export interface JournalScreenProps {
  host?: JournalHost;
  copy?(text: string): Promise<void>;
  // The journal document in landscape, previewed or printed; `verifie` once
  // the chain was verified on this screen, so that its result heads the page.
  // Without them the two buttons stay disabled.
  onApercu?(verifie: boolean): void;
  onImprimer?(verifie: boolean): void;
  // What became of the last document action, when there is something to say.
  message?: string | null;
  onSessionLost(): void;
}

// The 80 newest entries of the audit journal, newest first, read once per
// arrival on the screen (the shell mounts it afresh each time), the check of
// the whole chain and the copy of an entry's hash.
export function JournalScreen({ host = HOST, copy = copyToClipboard, ...props }: JournalScreenProps) {
  const [entries, setEntries] = useState<JournalEntry[] | null>(null);
  const [verification, setVerification] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [verifying, setVerifying] = useState(false);
  // A new object on each copy, so a second click restarts the delay.
  const [copied, setCopied] = useState<{ id: string } | null>(null);
  const { onSessionLost } = props;

  const fail = (answer: { erreur: string; statut: number }) => {
    if (answer.statut === 401) onSessionLost();
    else setError(answer.erreur);
  };

  useEffect(() => {
    let shown = true;
    void host.lireJournal().then((answer) => {
      if (!shown) return;
      if (answer.ok) setEntries(answer.resultat);
      else fail(answer);
    });
    return () => {
      shown = false;
    };
  }, []);

  useEffect(() => {
    if (copied === null) return undefined;
    const timer = window.setTimeout(() => setCopied(null), COPIED_MS);
    return () => window.clearTimeout(timer);
  }, [copied]);

  const verify = async () => {
    setVerifying(true);
    setError(null);
    const answer = await host.verifierJournal();
    setVerifying(false);
    if (answer.ok) setVerification(answer.resultat.message);
    else fail(answer);
  };

  const copyHash = async (entry: JournalEntry) => {
    try {
      await copy(entry.hash_courant);
      setCopied({ id: entry.id });
    } catch {
      // A refused clipboard copies nothing; the whole hash stays in the tooltip.
    }
  };

  const empty = entries === null || entries.length === 0;
  const verifie = verification !== null;
  return (
    <div class="journal">
      {/* The contextual bar above holds the screen's title. */}
      <div class="journal-entete">
        <div class="journal-actions">
          <button
            type="button"
            class="bouton"
            disabled={empty || props.onApercu === undefined}
            onClick={() => props.onApercu?.(verifie)}
          >
            Aperçu &amp; PDF A4
          </button>
          <button
            type="button"
            class="bouton"
            disabled={empty || props.onImprimer === undefined}
            onClick={() => props.onImprimer?.(verifie)}
          >
            Imprimer
          </button>
          <button type="button" class="bouton bouton-principal" disabled={verifying} onClick={() => void verify()}>
            Vérifier l'intégrité SHA-256
          </button>
        </div>
      </div>

      {verification !== null && (
        <div class="journal-info" role="status">
          <Icon name="info" />
          <p>{verification}</p>
        </div>
      )}
      {props.message !== undefined && props.message !== null && (
        <div class="journal-info" role="status">
          <Icon name="info" />
          <p>{props.message}</p>
        </div>
      )}
      {error !== null && (
        <p class="journal-erreur" role="alert">
          {error}
        </p>
      )}

      {entries !== null && (
        <div class="journal-cadre">
          <table class="journal-tableau">
            <thead>
              <tr>
                <th scope="col">Horodatage UTC</th>
                <th scope="col">Utilisateur</th>
                <th scope="col">Action</th>
                <th scope="col">Cible</th>
                <th scope="col">Empreinte</th>
              </tr>
            </thead>
            <tbody>
              {entries.map((entry) => (
                <tr key={entry.id}>
                  <td class="journal-horodatage">{journalTime(entry.horodatage)}</td>
                  <td>{entry.utilisateur}</td>
                  <td class="journal-action">{entry.action}</td>
                  <td class="journal-cible">{entry.cible}</td>
                  <td>
                    <button
                      type="button"
                      class="bouton-empreinte"
                      title={copyTitle(entry.hash_courant)}
                      onClick={() => void copyHash(entry)}
                    >
                      <code>{shortHash(entry.hash_courant)}</code>
                      {copied?.id === entry.id ? <span class="empreinte-copiee">Copié</span> : <Icon name="copier" />}
                    </button>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
    </div>
  );
}
