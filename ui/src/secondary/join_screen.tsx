import type { TargetedInputEvent } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';
import { LockHeader } from '../screens/lock/lock_header';
import { PinInput } from '../screens/lock/pin_input';
import '../screens/lock/lock_screen.css';
import { deviceLabel } from './device_label';
import {
  type AccountFacts,
  answerToken,
  buildSignInRequest,
  codeError,
  type Credentials,
  credentialsError,
  firstAccessUnfilled,
  invitationAccepted,
  JOIN_MESSAGES,
  readAccountFacts,
  readJoinAnswer,
  readSignInAnswer,
  refusal,
  sentIdentifiant,
  signInStartError,
} from './join_model';
import { requestJoin, requestSalt, requestSignIn } from './join_requests';
import { inviteDigits } from './role';
import { writeSecondaryToken } from './secondary_token';
import type { TeamSignIn } from './team_types';
import './join_screen.css';

export interface JoinScreenProps {
  appName: string;
  // The organisation name the server reported; may be empty.
  structureNom: string;
  // The `invite` parameter of the page address.
  invite: string;
  // The first error shown, handed over by the shell (an expiry, a revocation).
  message: string;
  onSignedIn(reply: TeamSignIn): void;
}

type Tab = 'invitation' | 'connexion';

const NO_CREDENTIALS: Credentials = {
  identifiant: '',
  password: '',
  pin: '',
  newPassword: '',
  newPasswordConfirmation: '',
  newPin: '',
  newPinConfirmation: '',
};

// Nothing known of the account: a password is asked until the server says
// otherwise.
const UNKNOWN_ACCOUNT: AccountFacts = { salt: '', passwordRequired: true, firstAccess: false };

export function JoinScreen({ appName, structureNom, invite, message, onSignedIn }: JoinScreenProps) {
  const [tab, setTab] = useState<Tab>('invitation');
  const [code, setCode] = useState(() => inviteDigits(invite));
  const [validatedCode, setValidatedCode] = useState('');
  const [name, setName] = useState('');
  const [facts, setFacts] = useState<AccountFacts>(UNKNOWN_ACCOUNT);
  const [credentials, setCredentials] = useState<Credentials>(NO_CREDENTIALS);
  const [info, setInfo] = useState('');
  const [error, setError] = useState(message);
  const [busy, setBusy] = useState(false);
  // A ref, not the state: two Enter presses can come before a re-render.
  const pending = useRef(false);
  const errorLine = useRef<HTMLParagraphElement>(null);

  // On a phone the submit button sits far below the error line: bring a new
  // message into view.
  useEffect(() => {
    if (error) errorLine.current?.scrollIntoView?.({ block: 'nearest' });
  }, [error]);

  const label = () => deviceLabel(navigator.userAgent);

  const run = async (work: () => Promise<void>) => {
    if (pending.current) return;
    pending.current = true;
    try {
      await work();
    } finally {
      pending.current = false;
      setBusy(false);
    }
  };

  const chooseInvitation = () => {
    setTab('invitation');
    setError('');
  };

  const chooseDirect = () => {
    setTab('connexion');
    setFacts(UNKNOWN_ACCOUNT);
    setValidatedCode('');
    setName('');
    setError('');
  };

  const edit = (field: keyof Credentials) => (value: string) => setCredentials((typed) => ({ ...typed, [field]: value }));
  const editText = (field: keyof Credentials) => (event: TargetedInputEvent<HTMLInputElement>) =>
    edit(field)(event.currentTarget.value);

  const editIdentifiant = (event: TargetedInputEvent<HTMLInputElement>) => {
    edit('identifiant')(event.currentTarget.value);
    setFacts((known) => ({ ...known, salt: '' }));
  };

  const validateCode = () =>
    run(async () => {
      setError('');
      setInfo('');
      const refused = codeError(code);
      if (refused) {
        setError(refused);
        return;
      }
      setBusy(true);
      const answer = await requestJoin(code, label());
      if (answer === null) {
        setError(JOIN_MESSAGES.codeUnreachable);
        return;
      }
      const invited = readJoinAnswer(answer);
      if (invited === null) {
        setError(refusal(answer, JOIN_MESSAGES.codeRefused));
        return;
      }
      setCredentials((typed) => ({ ...typed, identifiant: invited.identifiant }));
      setName(invited.name);
      setFacts({ salt: invited.salt, passwordRequired: invited.passwordRequired, firstAccess: invited.firstAccess });
      setValidatedCode(code.trim());
      setInfo(invitationAccepted(invited.name, invited.firstAccess));
      setTab('connexion');
    });

  const signIn = () =>
    run(async () => {
      setError('');
      const startError = signInStartError(credentials);
      if (startError) {
        setError(startError);
        return;
      }
      setBusy(true);
      let account = facts;
      if (account.salt === '') {
        const answer = await requestSalt(sentIdentifiant(credentials.identifiant));
        if (answer === null) {
          setError(JOIN_MESSAGES.signInUnreachable);
          return;
        }
        const found = readAccountFacts(answer);
        if (found === null) {
          setError(refusal(answer, JOIN_MESSAGES.accountNotFound));
          return;
        }
        account = found;
        setFacts(found);
        if (firstAccessUnfilled(credentials, found)) {
          setError(JOIN_MESSAGES.firstAccessDetected);
          return;
        }
      }
      const inputError = credentialsError(credentials, account);
      if (inputError) {
        setError(inputError);
        return;
      }
      const request = await buildSignInRequest(credentials, account, validatedCode, label());
      const answer = await requestSignIn(request);
      if (answer === null) {
        setError(JOIN_MESSAGES.signInUnreachable);
        return;
      }
      const token = answerToken(answer);
      if (token !== null) writeSecondaryToken(token);
      const signedIn = readSignInAnswer(answer);
      if (signedIn === null) {
        setError(refusal(answer, JOIN_MESSAGES.signInRefused));
        return;
      }
      onSignedIn(signedIn);
    });

  const submit = (action: () => Promise<void>) => (event: Event) => {
    event.preventDefault();
    void action();
  };

  const firstAccess = facts.firstAccess;
  const title = tab === 'invitation' ? "Rejoindre l'équipe" : 'Connexion collaborateur';
  const subtitle = `${appName} · ${structureNom || "Réseau Wi-Fi local de l'équipe"}`;

  const tabButton = (which: Tab, text: string, choose: () => void) => (
    <button
      type="button"
      role="tab"
      id={`rejoindre-onglet-${which}`}
      class={`join-tab${tab === which ? ' is-selected' : ''}`}
      aria-selected={tab === which}
      aria-controls="rejoindre-panneau"
      disabled={busy}
      onClick={choose}
    >
      {text}
    </button>
  );

  const pinField = (id: string, text: string, field: keyof Credentials) => (
    <div class="champ-libelle">
      <label for={id}>{text}</label>
      <PinInput id={id} class="join-pin" value={credentials[field]} onChange={edit(field)} />
    </div>
  );

  const passwordField = (id: string, text: string, field: keyof Credentials, autoComplete: string) => (
    <div class="champ-libelle">
      <label for={id}>{text}</label>
      <input
        id={id}
        type="password"
        autoComplete={autoComplete}
        spellcheck={false}
        value={credentials[field]}
        onInput={editText(field)}
      />
    </div>
  );

  return (
    <div class="lock join">
      <LockHeader appName={appName} />
      <div class="lock-body">
        <div class="lock-card join-card" aria-busy={busy}>
          <div class="lock-card-head">
            <h1 class="lock-title">{title}</h1>
            <p class="lock-reason">{subtitle}</p>
          </div>

          <div class="join-tabs" role="tablist" aria-label="Accès à l'équipe">
            {tabButton('invitation', "Code d'invitation (15 min)", chooseInvitation)}
            {tabButton('connexion', 'Connexion directe', chooseDirect)}
          </div>

          {info && (
            <p class="join-info" role="status">
              {info}
            </p>
          )}
          {error && (
            <p class="lock-error" role="alert" ref={errorLine}>
              {error}
            </p>
          )}

          {tab === 'invitation' ? (
            <form
              id="rejoindre-panneau"
              class="join-panel"
              aria-labelledby="rejoindre-onglet-invitation"
              onSubmit={submit(validateCode)}
              noValidate
            >
              <p class="join-text">
                Saisissez le code d'invitation à 6 chiffres (valable 15 minutes) communiqué par le Propriétaire de
                l'appareil maître.
              </p>
              <div class="champ-libelle">
                <label for="rejoindre-code">Code d'invitation à 6 chiffres *</label>
                <PinInput
                  id="rejoindre-code"
                  class="join-code"
                  value={code}
                  onChange={setCode}
                  visible
                  placeholder="000000"
                />
              </div>
              <button type="submit" class="bouton bouton-principal lock-submit" disabled={busy}>
                {busy ? 'Vérification en cours...' : "Valider le code d'invitation"}
              </button>
            </form>
          ) : (
            <form
              id="rejoindre-panneau"
              class="join-panel"
              aria-labelledby="rejoindre-onglet-connexion"
              onSubmit={submit(signIn)}
              noValidate
            >
              {name && (
                <p class="join-text">
                  Collaborateur : <strong>{name}</strong>
                </p>
              )}
              <div class="champ-libelle">
                <label for="rejoindre-identifiant">Identifiant collaborateur *</label>
                <input
                  id="rejoindre-identifiant"
                  type="text"
                  autoComplete="username"
                  autoCapitalize="none"
                  spellcheck={false}
                  value={credentials.identifiant}
                  readOnly={validatedCode !== ''}
                  onInput={editIdentifiant}
                />
              </div>
              {facts.passwordRequired &&
                passwordField(
                  'rejoindre-mot-de-passe',
                  firstAccess ? 'Mot de passe initial (remis par le Propriétaire) *' : 'Mot de passe personnel *',
                  'password',
                  'current-password',
                )}
              {pinField(
                'rejoindre-pin',
                firstAccess ? 'Code PIN initial à 6 chiffres *' : 'Code PIN personnel à 6 chiffres *',
                'pin',
              )}
              {firstAccess && (
                <fieldset class="join-first-access">
                  <legend>Premier accès — Personnalisation obligatoire</legend>
                  {passwordField(
                    'rejoindre-nouveau-mot-de-passe',
                    'Nouveau mot de passe personnel (6+ car.) *',
                    'newPassword',
                    'new-password',
                  )}
                  {passwordField(
                    'rejoindre-confirmation-mot-de-passe',
                    'Confirmer le nouveau mot de passe *',
                    'newPasswordConfirmation',
                    'new-password',
                  )}
                  {pinField('rejoindre-nouveau-pin', 'Nouveau PIN (6 chiffres) *', 'newPin')}
                  {pinField('rejoindre-confirmation-pin', 'Confirmer le nouveau PIN *', 'newPinConfirmation')}
                </fieldset>
              )}
              <button type="submit" class="bouton bouton-principal lock-submit" disabled={busy}>
                {busy
                  ? 'Authentification sécurisée...'
                  : firstAccess
                    ? "Enregistrer mes accès et ouvrir l'application"
                    : "Se connecter à l'équipe"}
              </button>
            </form>
          )}
        </div>
      </div>
    </div>
  );
}
