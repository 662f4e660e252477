import { useCallback, useEffect, useMemo, useReducer, useRef, useState } from 'preact/hooks';
import { installRecordsBackend } from '../host/records_backend';
import type { HostSession, ModuleDefinition, SyncConflict } from '../host/types';
import { isObject } from '../lib/objects';
import { preferencesStore } from '../lib/preferences';
import { type ExpiryKind, useSessionGuard } from '../shell/session_guard';
import { useShellPreferences } from '../shell/use_shell_preferences';
import { type SecondaryShell, WorkingApp } from '../shell/working_app';
import { calcul } from './calcul_client';
import { DraftNotice } from './draft_notice';
import { accountDrafts, type FormDraft, samePlace } from './form_drafts';
import { JoinScreen } from './join_screen';
import { SecondaryBanner } from './secondary_banner';
import { SecondaryClient, SIGNED_OUT_BY_HAND } from './secondary_client';
import {
  collaboratorContext,
  collaboratorRights,
  type PrincipalDescription,
  readDescription,
  structureOver,
} from './secondary_context';
import { secondaryRecords } from './secondary_records';
import { forgetSecondaryToken, readSecondaryToken } from './secondary_token';
import type { Fetcher } from './team_http';
import type { RoleDetection, TeamSignIn } from './team_types';

export type SecondaryDetection = Extract<RoleDetection, { secondaire: true }>;

const APP_NAME = 'TALMOR Lexora Pro';
export const SYNC_PERIOD_MS = 4_000;
const IDLE_LIMIT_MS = 300_000;
const EXPIRY_MESSAGES: Record<ExpiryKind, string> = {
  inactivite: "Session Wi-Fi expirée après 5 minutes d'inactivité.",
  'arriere-plan': "Session Wi-Fi fermée après 5 minutes d'inactivité.",
};
const SESSION_ENDED = 'Votre session a été révoquée ou a expiré.';
const DESCRIPTION_UNREADABLE = "Description illisible de l'appareil maître.";

type Phase = 'demarrage' | 'rejoindre' | 'travail';

interface SecondaryAppProps {
  detection: SecondaryDetection;
  // The page's fetch; tests give their own.
  fetcher?: Fetcher;
}

// The interface on a collaborator's device: the join screen until a session
// is open, then the working application over the principal's data.
export function SecondaryApp({ detection, fetcher = (input, init) => fetch(input, init) }: SecondaryAppProps) {
  const [phase, setPhase] = useState<Phase>(() => (readSecondaryToken() === null ? 'rejoindre' : 'demarrage'));
  const [message, setMessage] = useState('');
  const [description, setDescription] = useState<PrincipalDescription | null>(null);
  const [syncing, setSyncing] = useState(false);
  // The account's unsaved forms found at the sign-in, offered back until chosen about.
  const [drafts, setDrafts] = useState<FormDraft[]>([]);
  const [, redraw] = useReducer((count: number, _changed: void) => count + 1, 0);
  const modules = useRef<readonly ModuleDefinition[]>([]);
  // Conflicts found while no dialog is there to take them wait here.
  const conflictSink = useRef<((conflits: readonly SyncConflict[]) => void) | null>(null);
  const waitingConflicts = useRef<SyncConflict[]>([]);

  // Made once for the page's life; the record commands of every screen go
  // through it from now on.
  const [{ client, records }] = useState(() => {
    const created = new SecondaryClient({
      fetcher,
      store: preferencesStore(),
      onSignedOut: (texte) => {
        // The tables they concern are gone with the session.
        waitingConflicts.current = [];
        setMessage(texte);
        setPhase('rejoindre');
      },
      onConflicts: (conflits) => {
        if (conflictSink.current !== null) conflictSink.current(conflits);
        else waitingConflicts.current.push(...conflits);
      },
    });
    const backend = secondaryRecords({
      client: created,
      modules: () => modules.current,
      fetcher,
      token: readSecondaryToken,
      store: preferencesStore(),
    });
    installRecordsBackend(backend);
    return { client: created, records: backend };
  });
  useEffect(() => client.subscribe(() => redraw()), [client]);

  const openAccount = phase === 'travail' ? (client.account?.id ?? null) : null;
  const shell = useShellPreferences(openAccount);
  const { readAccountTheme, leaveTraining } = shell;
  // Every session begins in operational mode.
  useEffect(() => {
    if (phase !== 'travail') leaveTraining();
  }, [phase, leaveTraining]);

  // The principal's description of its modules and of this role's rights.
  const describe = useCallback(async (): Promise<boolean> => {
    const token = readSecondaryToken();
    if (token === null) return false;
    // readDescription checks the description member by member.
    const answer = await calcul(fetcher, token, 'contexte', {}, isObject);
    const read = answer.ok ? readDescription(answer.resultat) : null;
    if (read === null) {
      if (!answer.ok && answer.statut === 401) client.signOut(answer.erreur);
      else {
        setMessage(answer.ok ? DESCRIPTION_UNREADABLE : answer.erreur);
        setPhase('rejoindre');
      }
      return false;
    }
    modules.current = read.modules;
    setDescription(read);
    void records.keepFormModels(structureOver(read.pays, client.structure).devise);
    return true;
  }, [client, records, fetcher]);

  const open = useCallback(
    (accountId: string) => {
      readAccountTheme(accountId);
      setDrafts(accountDrafts(preferencesStore(), accountId));
      setMessage('');
      setPhase('travail');
    },
    [readAccountTheme],
  );

  // A token kept from before a reload: open again while the server still accepts it.
  useEffect(() => {
    if (phase !== 'demarrage') return;
    void (async () => {
      const refreshed = await client.refresh();
      if (!refreshed.ok) {
        if (!refreshed.revoque) {
          forgetSecondaryToken();
          setMessage(refreshed.message);
          setPhase('rejoindre');
        }
        return;
      }
      if (client.account !== null && (await describe())) open(client.account.id);
    })();
  }, []);

  const signedIn = async (reply: TeamSignIn) => {
    client.signedInWith(reply);
    if (client.account === null || !(await describe())) return;
    open(client.account.id);
    void client.refresh();
  };

  const synchronise = useCallback(async () => {
    setSyncing(true);
    await client.synchronise();
    setSyncing(false);
  }, [client]);

  // Every 4 seconds while signed in: replay what waits, else refresh. A tick
  // finding the previous one still running lets it finish.
  const syncRunning = useRef(false);
  useEffect(() => {
    if (phase !== 'travail') return undefined;
    const timer = window.setInterval(() => {
      if (syncRunning.current) return;
      syncRunning.current = true;
      void client.synchronise().finally(() => {
        syncRunning.current = false;
      });
    }, SYNC_PERIOD_MS);
    return () => window.clearInterval(timer);
  }, [phase, client]);

  useSessionGuard({
    armed: phase === 'travail',
    limitMs: IDLE_LIMIT_MS,
    onExpire: (kind) => void client.logout(EXPIRY_MESSAGES[kind]),
  });

  const disconnect = useCallback(() => void client.logout(SIGNED_OUT_BY_HAND), [client]);
  // A computation answered 401 has already signed out; anything else that
  // finds the session gone does it now.
  const sessionLost = useCallback(() => {
    if (client.signedIn) client.signOut(SESSION_ENDED);
  }, [client]);

  const abonnerConflits = useCallback((ajouter: (conflits: readonly SyncConflict[]) => void) => {
    conflictSink.current = ajouter;
    if (waitingConflicts.current.length > 0) ajouter(waitingConflicts.current.splice(0));
    return () => {
      if (conflictSink.current === ajouter) conflictSink.current = null;
    };
  }, []);
  const resolveur = useCallback<SecondaryShell['resolveur']>(
    (conflit, choix) => client.resolveConflict(conflit, choix),
    [client],
  );

  const compte = client.account;
  // Each refresh brings a new copy of the settings: the screens follow only a different one.
  const structureRecue = JSON.stringify(client.structure);
  const contexte = useMemo(
    () =>
      description === null
        ? null
        : collaboratorContext(description, structureOver(description.pays, client.structure)),
    [description, structureRecue],
  );
  const droits = useMemo(() => (description === null ? null : collaboratorRights(description.permissions)), [description]);
  const session = useMemo<HostSession | null>(
    () => (compte === null || droits === null ? null : { compte, permissions: droits }),
    [compte, droits],
  );

  if (phase === 'demarrage') {
    return (
      <div class="chargement" role="status">
        <p>Chargement de {detection.app_nom || APP_NAME}...</p>
      </div>
    );
  }
  if (phase === 'rejoindre' || contexte === null || session === null) {
    return (
      <JoinScreen
        appName={detection.app_nom || APP_NAME}
        structureNom={detection.structure_nom}
        invite={detection.invite}
        message={message}
        onSignedIn={(reply) => void signedIn(reply)}
      />
    );
  }
  const secondaire: SecondaryShell = {
    enLigne: client.online,
    resolveur,
    abonnerConflits,
    banniere: (
      <>
        <SecondaryBanner
          enLigne={client.online}
          compte={session.compte}
          enAttente={client.queueLength}
          busy={syncing}
          onSynchronise={() => void synchronise()}
          onDisconnect={disconnect}
        />
        <DraftNotice
          brouillons={drafts}
          onChosen={(chosen) => setDrafts((shown) => shown.filter((draft) => !samePlace(draft, chosen)))}
        />
      </>
    ),
  };
  return (
    <WorkingApp
      {...shell.props}
      contexte={contexte}
      session={session}
      // The settings screen is the principal's: never shown here.
      onStructureChange={() => undefined}
      onLock={disconnect}
      onSessionLost={sessionLost}
      secondaire={secondaire}
    />
  );
}
