import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import type { PublicAccount } from '../../host/types';
import {
  accountOptionLabel,
  DEFAULT_LOCK_REASON,
  pinStatusLine,
  signInAccounts,
  unlockInputError,
  WRONG_PIN_MESSAGE,
} from './lock_model';
import { PIN_LENGTH } from './pin';
import { LockHeader } from './lock_header';
import { PinInput } from './pin_input';
import './lock_screen.css';

export interface LockScreenProps {
  appName: string;
  accounts: PublicAccount[];
  reason: string;
  // Resolves null once the host accepted the PIN, else the message to show.
  onUnlock(identifiant: string, pin: string): Promise<string | null>;
}

const KEYPAD_DIGITS = ['1', '2', '3', '4', '5', '6', '7', '8', '9'];

export function LockScreen({ appName, accounts, reason, onUnlock }: LockScreenProps) {
  const choices = useMemo(() => signInAccounts(accounts), [accounts]);
  const [identifiant, setIdentifiant] = useState(() => choices[0]?.identifiant ?? '');
  const [pin, setPin] = useState('');
  const [checking, setChecking] = useState(false);
  const [failed, setFailed] = useState(false);
  const [error, setError] = useState('');
  const pinField = useRef<HTMLInputElement>(null);
  const pending = useRef(false);

  // With a mouse and a keyboard the PIN can be typed straight away; on touch
  // screens the keypad is there and a focused field would pop the keyboard up.
  const focusPin = () => {
    if (window.matchMedia?.('(pointer: fine)').matches) pinField.current?.focus();
  };
  useEffect(focusPin, []);

  const changePin = (next: string) => {
    if (next === pin) return;
    setPin(next);
    setFailed(false);
    setError('');
  };

  const changeAccount = (next: string) => {
    setIdentifiant(next);
    setError('');
  };

  const attempt = async () => {
    // A ref, not the state: two Enter presses can come before a re-render.
    if (pending.current) return;
    const inputError = unlockInputError(identifiant, pin);
    if (inputError) {
      setError(inputError);
      return;
    }
    setError('');
    pending.current = true;
    setChecking(true);
    let failure: string | null;
    try {
      failure = await onUnlock(identifiant.trim(), pin);
    } catch (thrown) {
      failure = thrown instanceof Error ? thrown.message : String(thrown);
    }
    pending.current = false;
    setChecking(false);
    if (!failure) return;
    setError(failure);
    if (failure === WRONG_PIN_MESSAGE) {
      setFailed(true);
      setPin('');
      focusPin();
    }
  };

  const submit = (event: Event) => {
    event.preventDefault();
    void attempt();
  };

  // Keypad buttons keep the focus where it was, so the PIN field stays ready
  // for the physical keyboard.
  const keepFocus = (event: MouseEvent) => event.preventDefault();

  const digitKey = (digit: string) => (
    <button
      key={digit}
      type="button"
      class="lock-key"
      disabled={checking}
      onMouseDown={keepFocus}
      onClick={() => pin.length < PIN_LENGTH && changePin(pin + digit)}
    >
      {digit}
    </button>
  );

  const statusId = 'lock-pin-status';
  const pinState = failed ? ' is-failed' : '';

  return (
    <div class="lock">
      <LockHeader appName={appName} />
      <div class="lock-body">
        <form class="lock-card" onSubmit={submit} noValidate aria-busy={checking}>
          <div class="lock-card-head">
            <span class="lock-padlock" aria-hidden="true">
              <svg viewBox="0 0 24 24" width="22" height="22">
                <rect x="4.5" y="10.5" width="15" height="10" rx="2.2" />
                <path d="M8 10.5V7.5a4 4 0 0 1 8 0v3" />
              </svg>
            </span>
            <h1 class="lock-title">{appName}</h1>
            <p class="lock-reason">{reason || DEFAULT_LOCK_REASON}</p>
          </div>

          <div class="champ-libelle">
            <label for="lock-compte">Compte *</label>
            {choices.length > 1 ? (
              <select
                id="lock-compte"
                value={identifiant}
                onChange={(event) => changeAccount(event.currentTarget.value)}
              >
                {choices.map((account) => (
                  <option key={account.id} value={account.identifiant}>
                    {accountOptionLabel(account)}
                  </option>
                ))}
              </select>
            ) : (
              <input
                id="lock-compte"
                type="text"
                value={identifiant}
                autoComplete="username"
                spellcheck={false}
                onInput={(event) => changeAccount(event.currentTarget.value)}
              />
            )}
          </div>

          <div class="champ-libelle">
            <label for="lock-pin">Code PIN (6 chiffres) *</label>
            {/* The field lies transparent over the dots: the dots are what
                one sees, the field is what one types into. */}
            <div class={`lock-pin-box${pinState}`}>
              <span class="lock-dots" aria-hidden="true">
                {Array.from({ length: PIN_LENGTH }, (_, index) => (
                  <span key={index} class={`lock-dot${index < pin.length ? ' is-filled' : ''}`} />
                ))}
              </span>
              <PinInput
                id="lock-pin"
                class="lock-pin-input"
                value={pin}
                onChange={changePin}
                readOnly={checking}
                invalid={failed}
                describedBy={statusId}
                inputRef={pinField}
              />
            </div>
            <p id={statusId} class={`lock-status${pinState}`} aria-live="polite">
              {pinStatusLine(pin.length, checking, failed)}
            </p>
          </div>

          <div class="lock-keypad">
            {KEYPAD_DIGITS.map(digitKey)}
            <button
              type="button"
              class="lock-key lock-key-erase"
              disabled={checking}
              onMouseDown={keepFocus}
              onClick={() => changePin(pin.slice(0, -1))}
            >
              Effacer
            </button>
            {digitKey('0')}
            <button
              type="button"
              class="lock-key lock-key-ok"
              disabled={checking || pin.length !== PIN_LENGTH}
              onMouseDown={keepFocus}
              onClick={() => void attempt()}
            >
              OK
            </button>
          </div>

          {error && (
            <p class="lock-error" role="alert">
              {error}
            </p>
          )}

          <button type="submit" class="bouton bouton-principal lock-submit" disabled={checking}>
            {checking ? 'Vérification...' : "Déverrouiller l'application"}
          </button>
        </form>
      </div>
    </div>
  );
}
