import { callHost } from './client';

// How often a list shown on the principal asks whether collaborators changed
// the records.
export const SHARED_RECORDS_WATCH_MS = 1000;

// The sharing state as text is a few kilobytes per connected device at most.
const STATE_TEXT_LIMIT = 1_000_000;

function sharingRevision(text: unknown): number | null {
  if (typeof text !== 'string' || text.length > STATE_TEXT_LIMIT) return null;
  try {
    const state = JSON.parse(text) as { actif?: unknown; revision?: unknown };
    return state.actif === true && typeof state.revision === 'number' ? state.revision : null;
  } catch {
    return null;
  }
}

// Collaborators' changes reach the store through the host's pull loop, never
// through this window. The devices' copy takes a new revision with each
// change accepted and with each snapshot written after a pull, so while
// sharing is on a new revision reads the lists again; the last one comes once
// the store holds the change.
export function watchSharedRecords(listener: () => void, intervalMs = SHARED_RECORDS_WATCH_MS): () => void {
  let seen: number | null = null;
  let reading = false;
  let stopped = false;
  const timer = setInterval(() => {
    if (reading) return;
    reading = true;
    void callHost<unknown>('etat_serveur_wifi').then((answer) => {
      reading = false;
      if (stopped) return;
      const revision = answer.ok ? sharingRevision(answer.resultat) : null;
      if (revision !== null && seen !== null && revision !== seen) listener();
      seen = revision;
    });
  }, intervalMs);
  return () => {
    stopped = true;
    clearInterval(timer);
  };
}
