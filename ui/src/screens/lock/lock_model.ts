import type { PublicAccount } from '../../host/types';
import { isSixDigitPin, PIN_LENGTH } from './pin';

// The host's answer to a wrong PIN: the one failure that turns the PIN field red.
export const WRONG_PIN_MESSAGE = 'Code PIN incorrect. Veuillez réessayer.';

export const DEFAULT_LOCK_REASON = 'Session verrouillée — Déverrouillage local par PIN';

// The accounts offered on the lock screen: active ones, the owner first, then
// by identifiant in the user's locale order.
export function signInAccounts(accounts: readonly PublicAccount[]): PublicAccount[] {
  const rank = (account: PublicAccount) => (account.role === 'proprietaire' ? 0 : 1);
  return accounts
    .filter((account) => account.actif)
    .sort((a, b) => rank(a) - rank(b) || a.identifiant.localeCompare(b.identifiant));
}

export function accountOptionLabel(account: PublicAccount): string {
  return `${account.nom_complet} (${account.identifiant})`;
}

// The checks that need no host, in the order the host would make them.
export function unlockInputError(identifiant: string, pin: string): string | null {
  if (!identifiant.trim()) return 'Sélectionnez ou saisissez votre identifiant.';
  if (!isSixDigitPin(pin)) return 'Saisissez votre code PIN personnel à 6 chiffres.';
  return null;
}

export function pinStatusLine(digits: number, checking: boolean, failed: boolean): string {
  if (checking) return 'Vérification sécurisée…';
  if (failed) return 'Code PIN erroné — saisissez vos 6 chiffres';
  if (digits === 0) return 'Saisissez vos 6 chiffres';
  if (digits < PIN_LENGTH) return `Saisie en cours : ${digits} / 6 chiffres`;
  return '6 / 6 chiffres saisis — prêt à déverrouiller';
}
