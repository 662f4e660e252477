import { useCallback, useEffect, useState } from 'preact/hooks';
import { creerProprietaire, deverrouiller, lireContexte, verrouiller } from '../host/commands';
import type { HostContext, HostResult, HostSession, SessionInfo, ShownInvitation, Structure } from '../host/types';
import {
  HOST_SESSION_KEY,
  readWindowValue,
  removeWindowValue,
  SESSION_UID_KEY,
  writeWindowValue,
} from '../host/window_session';
import { preferencesStore } from '../lib/preferences';
import { OwnerSetupAssistant } from '../screens/assistant/owner_setup_assistant';
import { LockScreen } from '../screens/lock/lock_screen';
import { type ExpiryKind, useSessionGuard } from './session_guard';
import { saveTheme } from './theme';
import { useShellPreferences } from './use_shell_preferences';
import { WorkingApp } from './working_app';
import './shell.css';

// Shown before the host has said anything, the profile's name afterwards.
const APP_NAME = 'TALMOR Lexora Pro';
const IDLE_LIMIT_MS = 900_000;
const PIN_PROMPT = 'Saisissez votre code PIN à 6 chiffres pour accéder à vos données locales.';
const MANUAL_LOCK_REASON = 'Session verrouillée manuellement.';
const EXPIRY_REASONS: Record<ExpiryKind, string> = {
  inactivite: "Verrouillage automatique après 15 minutes d'inactivité.",
  'arriere-plan': 'Verrouillage automatique après 15 minutes en arrière-plan.',
};

export function App() {
  const [contexte, setContexte] = useState<HostContext | null>(null);
  const [startError, setStartError] = useState<string | null>(null);
  const [session, setSession] = useState<HostSession | null>(null);
  const [locked, setLocked] = useState(true);
  const [lockReason, setLockReason] = useState(PIN_PROMPT);
  // The last invitation made since start stays on the team screen through a lock.
  const invitationEquipe = useState<ShownInvitation | null>(null);

  const openAccount = session !== null && !locked ? session.compte.id : null;
  const shell = useShellPreferences(openAccount);
  const { readAccountTheme } = shell;

  const openSession = useCallback((opened: HostSession) => {
    setSession(opened);
    setLocked(false);
    setLockReason('');
    readAccountTheme(opened.compte.id);
  }, [readAccountTheme]);

  // Start-up: the host's context, then the surviving session of this window if any.
  useEffect(() => {
    void (async () => {
      const answer = await lireContexte();
      if (!answer.ok) {
        setStartError(answer.erreur);
        return;
      }
      const loaded = answer.resultat;
      setContexte(loaded);
      const alive = loaded.session;
      if (alive !== null && alive.compte.actif && readWindowValue(SESSION_UID_KEY) === alive.compte.id) {
        openSession(alive);
      }
    })();
  }, [openSession]);

  useEffect(() => {
    if (openAccount === null) document.title = contexte?.profil.nom ?? APP_NAME;
  }, [openAccount, contexte]);

  const reloadContext = useCallback(async () => {
    const answer = await lireContexte();
    if (answer.ok) setContexte(answer.resultat);
  }, []);

  const lock = useCallback(
    async (reason: string) => {
      saveTheme(preferencesStore(), shell.props.theme, openAccount);
      removeWindowValue(SESSION_UID_KEY);
      setLockReason(reason);
      setLocked(true);
      await verrouiller();
      removeWindowValue(HOST_SESSION_KEY);
      // The account list may have changed while the session was open.
      await reloadContext();
    },
    [shell.props.theme, openAccount, reloadContext],
  );

  useSessionGuard({
    armed: openAccount !== null,
    limitMs: IDLE_LIMIT_MS,
    onExpire: (kind) => void lock(EXPIRY_REASONS[kind]),
  });

  // The settings in force change as soon as the settings screen is typed in,
  // before they are stored.
  const setStructure = useCallback(
    (structure: Structure) => setContexte((current) => (current === null ? null : { ...current, structure })),
    [],
  );

  const sessionLost = useCallback(() => void lock(PIN_PROMPT), [lock]);

  const keepSession = (answer: HostResult<SessionInfo>): string | null => {
    if (!answer.ok) return answer.erreur;
    const { session: id, ...opened } = answer.resultat;
    writeWindowValue(HOST_SESSION_KEY, id);
    writeWindowValue(SESSION_UID_KEY, opened.compte.id);
    openSession(opened);
    return null;
  };

  const createOwner = async (identifiant: string, pin: string, structure: Structure) => {
    const error = keepSession(await creerProprietaire(identifiant, pin, structure));
    if (error === null) await reloadContext();
    return error;
  };

  const unlock = async (identifiant: string, pin: string) => keepSession(await deverrouiller(identifiant, pin));

  if (contexte === null) {
    return (
      <div class="chargement" role="status">
        <p>Chargement de {APP_NAME}...</p>
        {startError !== null && <p class="chargement-erreur">{startError}</p>}
      </div>
    );
  }
  if (contexte.comptes.length === 0) {
    return <OwnerSetupAssistant appName={contexte.profil.nom} countries={contexte.pays} onSubmit={createOwner} />;
  }
  if (session === null || locked) {
    return <LockScreen appName={contexte.profil.nom} accounts={contexte.comptes} reason={lockReason} onUnlock={unlock} />;
  }
  return (
    <WorkingApp
      {...shell.props}
      contexte={contexte}
      session={session}
      onStructureChange={setStructure}
      onLock={() => void lock(MANUAL_LOCK_REASON)}
      onSessionLost={sessionLost}
      invitationEquipe={invitationEquipe}
    />
  );
}
