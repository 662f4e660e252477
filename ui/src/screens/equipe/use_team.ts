import { useEffect, useRef, useState } from 'preact/hooks';
import { openExternalLink } from '../../documents/document_actions';
import {
  arreterServeurWifi,
  creerCollaborateur,
  demarrerServeurWifi,
  etatServeurWifi,
  lireEquipe,
  presenterInvitation,
  reactiverCompte,
  renouvelerInvitation,
  revoquerCompte,
  revoquerSessionWifi,
  verifierInvitation,
} from '../../host/team_commands';
import type { CollaboratorForm, ServerStatus, ShownInvitation, TeamAccount, TeamSession } from '../../host/types';
import { copyText } from '../../lib/clipboard';
import type { ScreenMessage } from '../../shell/message_area';
import {
  COPY_FAILED,
  DEFAULT_WIFI_NAME,
  deviceRevoked,
  LINK_COPIED,
  MESSAGE_COPIED,
  SHARING_STOPPED,
  sharingFailed,
  sharingStarted,
  STATUS_REFRESH_MS,
  withBase,
} from './team_model';

interface Failure {
  erreur: string;
  statut: number;
}

export interface TeamOptions {
  // The status the screen starts from (the host's context at sign-in).
  initialStatus: ServerStatus;
  shown: ShownInvitation | null;
  setShown(shown: ShownInvitation | null): void;
  say(message: ScreenMessage): void;
  onSessionLost(): void;
}

export interface TeamControls {
  status: ServerStatus;
  comptes: TeamAccount[] | null;
  wifiName: string;
  // A team change or a sharing switch is under way.
  busy: boolean;
  toggleSharing(): Promise<void>;
  revokeDevice(session: TeamSession): Promise<void>;
  // Answers true once the collaborator exists, so that the form empties.
  create(form: CollaboratorForm): Promise<boolean>;
  invite(account: TeamAccount): Promise<void>;
  setActive(account: TeamAccount, actif: boolean): Promise<void>;
  // Answers true once the code is validated, so that the field empties.
  verify(code: string): Promise<boolean>;
  setWifiName(name: string): void;
  // The Wi-Fi name is settled: the displayed message is drawn again with it.
  commitWifiName(): Promise<void>;
  copyLink(): Promise<void>;
  copyMessage(): Promise<void>;
  sendWhatsApp(): void;
}

const asStopped = (status: ServerStatus): ServerStatus => ({ ...status, actif: false, url_base: '', sessions: [] });

// The team screen's state and its host calls. While the screen is open the
// sharing status (and, while sharing runs, the accounts, which collaborators
// personalise from their devices) is read again every few seconds.
export function useTeam(options: TeamOptions): TeamControls {
  const { say, onSessionLost, shown, setShown } = options;
  const [status, setStatus] = useState(options.initialStatus);
  const [comptes, setComptes] = useState<TeamAccount[] | null>(null);
  const [wifiName, setWifiName] = useState(DEFAULT_WIFI_NAME);
  const [busy, setBusy] = useState(false);
  const mounted = useRef(true);

  const fail = (failure: Failure) => {
    if (failure.statut === 401) onSessionLost();
    else say({ texte: failure.erreur, erreur: true });
  };

  const reloadTeam = async () => {
    const answer = await lireEquipe();
    if (!mounted.current) return;
    if (answer.ok) setComptes(answer.resultat.comptes);
    else fail(answer);
  };

  useEffect(() => {
    mounted.current = true;
    void reloadTeam();
    let reading = false;
    const timer = window.setInterval(() => {
      if (reading) return;
      reading = true;
      void (async () => {
        const answer = await etatServeurWifi();
        if (!mounted.current) return;
        if (answer.ok) {
          setStatus(answer.resultat);
          if (answer.resultat.actif) {
            const team = await lireEquipe();
            if (mounted.current && team.ok) setComptes(team.resultat.comptes);
          }
        } else if (answer.statut === 401) {
          onSessionLost();
        }
        reading = false;
      })();
    }, STATUS_REFRESH_MS);
    return () => {
      mounted.current = false;
      window.clearInterval(timer);
    };
  }, []);

  // Runs one change at a time, the buttons disabled meanwhile.
  const run = async (change: () => Promise<void>) => {
    setBusy(true);
    try {
      await change();
    } finally {
      if (mounted.current) setBusy(false);
    }
  };

  const start = async () => {
    const answer = await demarrerServeurWifi();
    if (!answer.ok) {
      if (answer.statut === 401) onSessionLost();
      else say({ texte: sharingFailed(answer.erreur), erreur: true });
      return;
    }
    const started = answer.resultat;
    setStatus(started);
    if (shown !== null) {
      const redrawn = await presenterInvitation(withBase(shown.invitation, started.url_base), wifiName);
      if (redrawn.ok) setShown(redrawn.resultat);
    }
    say({ texte: sharingStarted(started.url_base), erreur: false });
  };

  const stop = async () => {
    const answer = await arreterServeurWifi();
    if (!answer.ok) {
      if (answer.statut === 401) onSessionLost();
      else say({ texte: sharingFailed(answer.erreur), erreur: true });
      return;
    }
    setStatus(asStopped);
    say({ texte: SHARING_STOPPED, erreur: false });
  };

  const copy = async (text: string, done: string) => {
    if (await copyText(text)) say({ texte: done, erreur: false });
    else say({ texte: COPY_FAILED, erreur: true });
  };

  return {
    status,
    comptes,
    wifiName,
    busy,
    toggleSharing: () => run(status.actif ? stop : start),
    revokeDevice: (session) =>
      run(async () => {
        const answer = await revoquerSessionWifi(session.token);
        if (!answer.ok) return fail(answer);
        setStatus((current) => ({
          ...current,
          sessions: current.sessions.filter((other) => other.token !== session.token),
        }));
        say({ texte: deviceRevoked(session), erreur: false });
      }),
    create: async (form) => {
      let created = false;
      await run(async () => {
        const answer = await creerCollaborateur(form, window.location.origin, wifiName);
        if (!answer.ok) return fail(answer);
        created = true;
        setShown(answer.resultat);
        say({ texte: answer.resultat.message, erreur: false });
        await reloadTeam();
      });
      return created;
    },
    invite: (account) =>
      run(async () => {
        const answer = await renouvelerInvitation(account.id, window.location.origin, wifiName);
        if (!answer.ok) return fail(answer);
        setShown(answer.resultat);
        say({ texte: answer.resultat.message, erreur: false });
      }),
    setActive: (account, actif) =>
      run(async () => {
        const answer = await (actif ? reactiverCompte : revoquerCompte)(account.id);
        if (!answer.ok) return fail(answer);
        const changed = answer.resultat.compte;
        setComptes((current) => current?.map((other) => (other.id === changed.id ? changed : other)) ?? null);
        say({ texte: answer.resultat.message, erreur: false });
      }),
    verify: async (code) => {
      let verified = false;
      await run(async () => {
        const answer = await verifierInvitation(code);
        if (!answer.ok) return fail(answer);
        verified = true;
        say({ texte: answer.resultat.message, erreur: false });
      });
      return verified;
    },
    setWifiName,
    commitWifiName: async () => {
      if (shown === null) return;
      const answer = await presenterInvitation(shown.invitation, wifiName);
      if (answer.ok) setShown(answer.resultat);
      else fail(answer);
    },
    copyLink: () => (shown === null ? Promise.resolve() : copy(shown.invitation.lien_local, LINK_COPIED)),
    copyMessage: () => (shown === null ? Promise.resolve() : copy(shown.messageInvitation, MESSAGE_COPIED)),
    sendWhatsApp: () => {
      if (shown !== null) void openExternalLink(shown.lienWhatsApp);
    },
  };
}
