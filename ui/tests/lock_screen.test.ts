import { describe, expect, it } from 'vitest';
import type { PublicAccount } from '../src/host/types';
import { accountOptionLabel, pinStatusLine, signInAccounts, unlockInputError } from '../src/screens/lock/lock_model';
import { isSixDigitPin, keepPinDigits } from '../src/screens/lock/pin';

function account(identifiant: string, role: string, actif = true): PublicAccount {
  return { id: `id-${identifiant}`, identifiant, nom_complet: `Nom ${identifiant}`, role, libelle_role: role, actif };
}

describe('signInAccounts', () => {
  it('keeps active accounts, the owner first, then identifiants in locale order', () => {
    const accounts = [
      account('zoe', 'lecteur'),
      account('émile', 'operateur'),
      account('revoque', 'gestionnaire', false),
      account('Bernard', 'gestionnaire'),
      account('Maître', 'proprietaire'),
      account('anne', 'inconnu'),
    ];
    expect(signInAccounts(accounts).map((a) => a.identifiant)).toStrictEqual(['Maître', 'anne', 'Bernard', 'émile', 'zoe']);
  });

  it('leaves the given list untouched', () => {
    const accounts = [account('b', 'lecteur'), account('a', 'proprietaire')];
    signInAccounts(accounts);
    expect(accounts.map((a) => a.identifiant)).toStrictEqual(['b', 'a']);
  });

  it('labels an option with the full name then the identifiant', () => {
    expect(accountOptionLabel({ ...account('awa', 'operateur'), nom_complet: 'Awa Ndiaye' })).toBe('Awa Ndiaye (awa)');
  });
});

describe('unlockInputError', () => {
  it.each([
    ['', '123456', 'Sélectionnez ou saisissez votre identifiant.'],
    ['   ', '12', 'Sélectionnez ou saisissez votre identifiant.'],
    ['maitre', '', 'Saisissez votre code PIN personnel à 6 chiffres.'],
    ['maitre', '12345', 'Saisissez votre code PIN personnel à 6 chiffres.'],
    ['maitre', '1234567', 'Saisissez votre code PIN personnel à 6 chiffres.'],
    ['maitre', '12a456', 'Saisissez votre code PIN personnel à 6 chiffres.'],
    [' Maître ', '012345', null],
  ])('identifiant %j and PIN %j', (identifiant, pin, expected) => {
    expect(unlockInputError(identifiant, pin)).toBe(expected);
  });
});

describe('pinStatusLine', () => {
  it.each([
    [0, false, false, 'Saisissez vos 6 chiffres'],
    [1, false, false, 'Saisie en cours : 1 / 6 chiffres'],
    [5, false, false, 'Saisie en cours : 5 / 6 chiffres'],
    [6, false, false, '6 / 6 chiffres saisis — prêt à déverrouiller'],
    [0, false, true, 'Code PIN erroné — saisissez vos 6 chiffres'],
    [6, true, false, 'Vérification sécurisée…'],
    [0, true, true, 'Vérification sécurisée…'],
  ])('%i digits, checking %s, failed %s', (digits, checking, failed, expected) => {
    expect(pinStatusLine(digits, checking, failed)).toBe(expected);
  });
});

describe('PIN input rule', () => {
  it.each([
    ['123456', '123456'],
    ['12a3-4 5', '12345'],
    ['0123456789', '012345'],
    ['１２３', ''],
    ['٠١٢٣٤٥', ''],
    ['', ''],
  ])('keeps %j as %j', (typed, kept) => {
    expect(keepPinDigits(typed)).toBe(kept);
  });

  it.each([
    ['012345', true],
    ['999999', true],
    ['12345', false],
    ['1234567', false],
    ['12345 ', false],
    ['١٢٣٤٥٦', false],
  ])('%j is a six-digit PIN: %s', (pin, valid) => {
    expect(isSixDigitPin(pin)).toBe(valid);
  });
});
