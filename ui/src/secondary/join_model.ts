// What the collaborator's join screen checks, sends and reads back, in the
// order the screen does it. Secrets never leave the device: only their
// credential hashes, made with the account's salt (or a fresh one when the
// first access replaces them).
import { isObject } from '../lib/objects';
import { isSixDigitPin } from '../screens/lock/pin';
import { hashSecret, isSaltHex, newSaltHex } from './credential_hash';
import type { SignInRequest, TeamAnswer } from './join_requests';
import { readTeamAccount } from './team_account';
import type { TeamSignIn } from './team_types';

export const MIN_PASSWORD_CHARACTERS = 6;

export const JOIN_MESSAGES = {
  codeNotSixDigits: "Saisissez le code d'invitation à 6 chiffres fourni par le Propriétaire.",
  codeRefused: "Code d'invitation refusé par l'appareil maître.",
  codeUnreachable: "Impossible de joindre l'appareil maître sur le réseau Wi-Fi local.",
  identifiantMissing: 'Saisissez votre identifiant collaborateur.',
  pinNotSixDigits: 'Saisissez votre code PIN à 6 chiffres.',
  accountNotFound: "Compte collaborateur introuvable sur l'appareil maître.",
  firstAccessDetected:
    'Premier accès détecté : définissez votre nouveau mot de passe personnel et votre nouveau PIN à 6 chiffres ci-dessous.',
  passwordMissing: 'Saisissez votre mot de passe.',
  newPasswordTooShort: 'Votre nouveau mot de passe personnel doit contenir au moins 6 caractères.',
  newPasswordMismatch: 'La confirmation du nouveau mot de passe ne correspond pas.',
  newPasswordSameAsInitial: 'Choisissez un mot de passe différent du mot de passe initial.',
  newPinNotSixDigits: 'Votre nouveau PIN personnel doit comporter exactement 6 chiffres.',
  newPinMismatch: 'La confirmation du nouveau PIN ne correspond pas.',
  newPinSameAsInitial: 'Choisissez un PIN personnel différent du PIN initial.',
  signInRefused: "Connexion refusée par l'appareil maître.",
  signInUnreachable: "Erreur de communication avec l'appareil maître sur le Wi-Fi local.",
} as const;

export function invitationAccepted(name: string, firstAccess: boolean): string {
  return firstAccess
    ? `Invitation validée pour ${name}. Connectez-vous et personnalisez immédiatement votre mot de passe et votre PIN.`
    : `Invitation validée pour ${name}. Saisissez vos identifiants.`;
}

// What the collaborator typed on the connection tab.
export interface Credentials {
  identifiant: string;
  password: string;
  pin: string;
  newPassword: string;
  newPasswordConfirmation: string;
  newPin: string;
  newPinConfirmation: string;
}

// What the server told about the account.
export interface AccountFacts {
  salt: string;
  passwordRequired: boolean;
  firstAccess: boolean;
}

export function codeError(code: string): string | null {
  return isSixDigitPin(code.trim()) ? null : JOIN_MESSAGES.codeNotSixDigits;
}

// The identifiant goes to the server as typed, spaces around left out: the
// server alone decides which account it names (Unicode case folding), so the
// device never needs a second copy of that rule.
export function sentIdentifiant(identifiant: string): string {
  return identifiant.trim();
}

// The checks made before anything is asked of the server.
export function signInStartError(credentials: Credentials): string | null {
  if (sentIdentifiant(credentials.identifiant) === '') return JOIN_MESSAGES.identifiantMissing;
  if (!isSixDigitPin(credentials.pin)) return JOIN_MESSAGES.pinNotSixDigits;
  return null;
}

// A first access found by a direct sign-in stops once, so that the
// collaborator sees the personalisation block before filling it.
export function firstAccessUnfilled(credentials: Credentials, facts: AccountFacts): boolean {
  return facts.firstAccess && (credentials.newPassword === '' || credentials.newPin === '');
}

// The checks made once the account is known, before anything is hashed.
export function credentialsError(credentials: Credentials, facts: AccountFacts): string | null {
  if (facts.passwordRequired && credentials.password === '') return JOIN_MESSAGES.passwordMissing;
  if (!facts.firstAccess) return null;
  const { password, pin, newPassword, newPasswordConfirmation, newPin, newPinConfirmation } = credentials;
  if ([...newPassword].length < MIN_PASSWORD_CHARACTERS) return JOIN_MESSAGES.newPasswordTooShort;
  if (newPasswordConfirmation !== newPassword) return JOIN_MESSAGES.newPasswordMismatch;
  if (facts.passwordRequired && newPassword === password) return JOIN_MESSAGES.newPasswordSameAsInitial;
  if (!isSixDigitPin(newPin)) return JOIN_MESSAGES.newPinNotSixDigits;
  if (newPinConfirmation !== newPin) return JOIN_MESSAGES.newPinMismatch;
  if (newPin === pin) return JOIN_MESSAGES.newPinSameAsInitial;
  return null;
}

export async function buildSignInRequest(
  credentials: Credentials,
  facts: AccountFacts,
  validatedCode: string,
  deviceLabel: string,
): Promise<SignInRequest> {
  const newSalt = facts.firstAccess ? newSaltHex() : '';
  const hashes = await Promise.all([
    hashSecret(credentials.pin, facts.salt),
    facts.passwordRequired ? hashSecret(credentials.password, facts.salt) : '',
    facts.firstAccess ? hashSecret(credentials.newPin, newSalt) : '',
    facts.firstAccess ? hashSecret(credentials.newPassword, newSalt) : '',
  ]);
  return {
    identifiant: sentIdentifiant(credentials.identifiant),
    pin_hash_hex: hashes[0],
    mot_de_passe_hash_hex: hashes[1],
    code_invite: validatedCode,
    nouveau_sel_hex: newSalt,
    nouveau_pin_hash_hex: hashes[2],
    nouveau_mdp_hash_hex: hashes[3],
    device_label: deviceLabel,
  };
}

const text = (answer: TeamAnswer, name: string) => {
  const value = answer[name];
  return typeof value === 'string' ? value : '';
};

// The server's own refusal text, or ours when it gave none.
export function refusal(answer: TeamAnswer, fallback: string): string {
  return text(answer, 'erreur').trim() || fallback;
}

// The account facts of a join or salt answer; null when it lacks `ok` or a
// usable salt.
export function readAccountFacts(answer: TeamAnswer): AccountFacts | null {
  const salt = text(answer, 'sel_hex');
  if (answer['ok'] !== true || salt === '' || !isSaltHex(salt)) return null;
  const passwordRequired = answer['a_mot_de_passe'];
  return {
    salt,
    passwordRequired: typeof passwordRequired === 'boolean' ? passwordRequired : true,
    firstAccess: answer['premier_acces'] === true,
  };
}

export interface InvitedAccount extends AccountFacts {
  identifiant: string;
  name: string;
}

export function readJoinAnswer(answer: TeamAnswer): InvitedAccount | null {
  const facts = readAccountFacts(answer);
  const identifiant = text(answer, 'identifiant');
  if (facts === null || identifiant === '') return null;
  return { ...facts, identifiant, name: text(answer, 'nom_complet') || identifiant };
}

// The successful sign-in, or null when the answer lacks `ok`, the token or
// the account.
export function readSignInAnswer(answer: TeamAnswer): TeamSignIn | null {
  const token = text(answer, 'token');
  const compte = readTeamAccount(answer['compte']);
  if (answer['ok'] !== true || token === '' || compte === null) return null;
  const structure = answer['structure'];
  return {
    token,
    compte,
    structure: isObject(structure) ? structure : {},
  };
}

// Whether the answer carries a token to keep at once, account or not.
export function answerToken(answer: TeamAnswer): string | null {
  const token = text(answer, 'token');
  return answer['ok'] === true && token !== '' ? token : null;
}
