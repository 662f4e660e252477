import { useEffect, useState } from 'preact/hooks';
import type { HostResult } from '../../host/types';
import { useShell } from '../../shell/shell_context';

// Reads a settings section's values once from the host. A lost session goes
// back to the lock screen; another refusal is the error the section shows.
export function useSectionRead<T>(read: () => Promise<HostResult<T>>, onRead: (values: T) => void): string | null {
  const { sessionLost } = useShell();
  const [readError, setReadError] = useState<string | null>(null);

  useEffect(() => {
    let current = true;
    void read().then((answer) => {
      if (!current) return;
      if (answer.ok) {
        onRead(answer.resultat);
      } else if (answer.statut === 401) {
        sessionLost();
      } else {
        setReadError(answer.erreur);
      }
    });
    return () => {
      current = false;
    };
    // The section reads once; `read` and `onRead` only reach the host and state setters.
  }, [sessionLost]);

  return readError;
}
