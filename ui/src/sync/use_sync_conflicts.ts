import { useCallback, useRef, useState } from 'preact/hooks';
import { resoudreConflitSync } from '../host/commands';
import type { HostResult, SyncChoice, SyncConflict, SyncSource } from '../host/types';

// Settles one conflict where it came from; answers the message to show.
export type ConflictResolver = (conflit: SyncConflict, choix: SyncChoice) => Promise<HostResult<{ message: string }>>;

export type ConflictResolvers = Partial<Record<SyncSource, ConflictResolver>>;

// A package's conflicts are settled by this store's host.
export const PACKAGE_RESOLVERS: ConflictResolvers = { paquet: resoudreConflitSync };

const NO_RESOLVER = 'Ce conflit ne peut pas être arbitré sur cet appareil.';

export interface SyncConflictEvents {
  resolvers: ConflictResolvers;
  // A conflict settled: the host's message; the counts have changed.
  onResolved(message: string): void;
  onFailure(failure: { erreur: string; statut: number }): void;
}

export interface SyncConflictList {
  // In arrival order; the dialog shows the first.
  pending: readonly SyncConflict[];
  // New conflicts go to the end, whatever their source.
  addConflicts(conflits: readonly SyncConflict[]): void;
  // Drops every pending conflict: the local rows stay as they are.
  postpone(): void;
  // Settles a conflict with the chosen side, then takes it off the list;
  // a failure leaves it there.
  resolve(conflit: SyncConflict, choix: SyncChoice): Promise<void>;
}

// The pending conflicts of the shell, in memory only.
export function useSyncConflicts(events: SyncConflictEvents): SyncConflictList {
  const [pending, setPending] = useState<readonly SyncConflict[]>([]);
  const latest = useRef(events);
  latest.current = events;

  const addConflicts = useCallback((conflits: readonly SyncConflict[]) => {
    if (conflits.length > 0) setPending((current) => [...current, ...conflits]);
  }, []);

  const postpone = useCallback(() => setPending([]), []);

  const resolve = useCallback(async (conflit: SyncConflict, choix: SyncChoice) => {
    const resolver = latest.current.resolvers[conflit.source];
    const answer = resolver === undefined ? null : await resolver(conflit, choix);
    if (answer === null) {
      latest.current.onFailure({ erreur: NO_RESOLVER, statut: 400 });
      return;
    }
    if (!answer.ok) {
      latest.current.onFailure(answer);
      return;
    }
    // "Reporter" may have emptied the list meanwhile.
    setPending((current) => current.filter((other) => other !== conflit));
    latest.current.onResolved(answer.resultat.message);
  }, []);

  return { pending, addConflicts, postpone, resolve };
}
