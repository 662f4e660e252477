// Open lists follow the store whoever writes it (a collaborator's change
// through the team server, a sync package, another window): while at least
// one list listens and the window is visible, the host's change mark is read
// every POLL_INTERVAL_MS and each move is told to the listeners.
import { text } from './answer_checks';
import { callHost } from './client';
import type { HostResult } from './types';

export const POLL_INTERVAL_MS = 1500;

type Listener = () => void;

const listeners = new Set<Listener>();
let timer: ReturnType<typeof setInterval> | null = null;
let lastMark: string | null = null;
let reading = false;

// A text that changes whenever the store is written, by this process or another.
export function readChangeMark(): Promise<HostResult<string>> {
  return callHost('lire_marque_modifications', text);
}

async function readMark(): Promise<void> {
  if (reading || document.visibilityState !== 'visible') return;
  reading = true;
  try {
    const answer = await readChangeMark();
    // A locked session or a host that does not answer: the next tick asks again.
    if (!answer.ok) return;
    const moved = lastMark !== null && answer.resultat !== lastMark;
    lastMark = answer.resultat;
    if (moved) for (const listener of [...listeners]) listener();
  } finally {
    reading = false;
  }
}

function stop(): void {
  if (timer !== null) clearInterval(timer);
  timer = null;
  lastMark = null;
  document.removeEventListener('visibilitychange', onVisibility);
}

// A window shown again checks at once rather than at the next tick.
function onVisibility(): void {
  void readMark();
}

// Answers the unsubscription; the last one stops the polling.
export function followStoreChanges(listener: Listener): () => void {
  listeners.add(listener);
  if (timer === null) {
    timer = setInterval(() => void readMark(), POLL_INTERVAL_MS);
    document.addEventListener('visibilitychange', onVisibility);
    void readMark();
  }
  return () => {
    listeners.delete(listener);
    if (listeners.size === 0) stop();
  };
}
