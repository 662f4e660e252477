// A collaborator whose identifiant is written in Cyrillic works from a second
// browser window: a module never opened while online takes a new record
// offline (queued, sent once the network is back), and an edit in progress
// when the idle sign-out comes is offered back after signing in again, typed
// in small letters.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { snapshot, teamAppForFile, typeInto } from './harness.mjs';
import {
  addInList,
  CHANTAL,
  CONSULTATIONS,
  createCollaborator,
  DESKTOP,
  fillFirstAccess,
  NEXT_TURNS_MS,
  openConsultations,
  PHONE,
  PRISCA,
  rowOf,
  saveForm,
  sideBar,
  teamBanner,
  teamMessage,
  untilListedOnPrincipal,
} from './screens.mjs';

const COLLABORATOR = {
  name: 'Иван Петров',
  identifiant: 'ИВАН',
  typedAtSignIn: 'иван',
  pin: '246813',
  password: 'depart-2026',
  newPin: '975310',
  newPassword: 'personnel-2026',
};
const QUEUED_OFFLINE = 'Hors ligne : opération mise en brouillon local et sera synchronisée au retour du Wi-Fi.';
const MODULE_COUNT = 5;

const team = teamAppForFile(DESKTOP);
let collaborator;
let collaboratorContext;

// The direct sign-in of the join screen; the identifiant typed in small
// letters names the account created in capitals.
async function signIn() {
  await collaborator.getByRole('tab', { name: 'Connexion directe' }).click();
  await collaborator.getByLabel('Identifiant collaborateur *', { exact: true }).fill(COLLABORATOR.typedAtSignIn);
  await collaborator.getByLabel('Mot de passe personnel *', { exact: true }).fill(COLLABORATOR.newPassword);
  await collaborator.getByLabel('Code PIN personnel à 6 chiffres *', { exact: true }).fill(COLLABORATOR.newPin);
  await collaborator.getByRole('button', { name: "Se connecter à l'équipe" }).click();
}

async function bothSizes(page, name) {
  await snapshot(page, `${name}-1280`);
  await page.setViewportSize(PHONE);
  await snapshot(page, `${name}-390`);
  await page.setViewportSize(DESKTOP);
}

test('a collaborator works offline from what the device holds and keeps an edit across the idle sign-out', async (t) => {
  let link;

  await t.test('the principal creates a collaborator named in Cyrillic and starts sharing', async () => {
    const code = await createCollaborator(team.owner, COLLABORATOR);
    const started = await teamMessage(
      team.owner,
      () => team.owner.getByRole('button', { name: 'Activer le partage Wi-Fi local' }).click(),
      /^Partage Wi-Fi local actif sur \S+\./,
    );
    link = `${/actif sur (\S+)\./.exec(started)[1]}/rejoindre-equipe?invite=${code}`;
  });

  await t.test('the collaborator joins; every form model is kept on the device', async () => {
    collaboratorContext = await team.collaboratorWindow();
    // The page's clock, moved forward later instead of waiting 5 minutes.
    await collaboratorContext.clock.install();
    collaborator = await collaboratorContext.newPage();
    await collaborator.goto(link);
    await collaborator.getByRole('button', { name: "Valider le code d'invitation" }).click();
    await collaborator.getByRole('heading', { name: 'Connexion collaborateur' }).waitFor();
    await fillFirstAccess(collaborator, COLLABORATOR);
    // The PIN and password derivations run in the page: a while on a busy machine.
    await collaborator.getByRole('button', { name: "Enregistrer mes accès et ouvrir l'application" }).click();
    await teamBanner(collaborator).getByText(/^Connecté au Wi-Fi équipe/).waitFor({ timeout: 60_000 });
    await collaborator.waitForFunction(
      (count) => (JSON.parse(localStorage.getItem('talmor-wifi-modeles-formulaires') ?? '{}').modeles ?? []).length === count,
      MODULE_COUNT,
    );
    // Deadlines are read from the principal's store: neither the radar nor the calendar is offered.
    assert.equal(await collaborator.locator('#radar-titre').count(), 0);
    assert.equal(await sideBar(collaborator).getByRole('button', { name: 'Calendrier' }).count(), 0);
    await bothSizes(collaborator, 'collaborateur-sans-radar');
  });

  await t.test('offline, "+" in a module never opened opens the form and the new record waits in the queue', async () => {
    await collaboratorContext.setOffline(true);
    const added = 'M. Anatole Hors-Ligne';
    await openConsultations(collaborator);
    await addInList(collaborator, added);
    await collaborator.getByText(QUEUED_OFFLINE, { exact: true }).waitFor();
    const pending = teamBanner(collaborator).getByText('· 1 opération(s) en attente', { exact: true });
    await pending.waitFor({ timeout: NEXT_TURNS_MS });
    await bothSizes(collaborator, 'collaborateur-saisie-hors-ligne');

    await collaboratorContext.setOffline(false);
    await pending.waitFor({ state: 'detached', timeout: NEXT_TURNS_MS });
    await teamBanner(collaborator).getByText(/^Connecté au Wi-Fi équipe/).waitFor({ timeout: NEXT_TURNS_MS });
    // Connected again: the offline notice is gone from the page.
    await collaborator.getByText(QUEUED_OFFLINE, { exact: true }).waitFor({ state: 'detached' });
    await untilListedOnPrincipal(team.owner, added);
  });

  await t.test('an edit left when the idle sign-out comes is offered back after signing in again', async () => {
    const edited = `${PRISCA} (brouillon)`;
    await openConsultations(collaborator);
    await rowOf(collaborator, PRISCA).getByRole('button', { name: 'Modifier', exact: true }).click();
    await typeInto(collaborator.locator('#champ-module3-consultant_nom'), edited);

    await collaborator.clock.fastForward('05:30');
    await collaborator.getByText("Session Wi-Fi expirée après 5 minutes d'inactivité.", { exact: true }).waitFor();
    await signIn();

    const offer = collaborator.getByRole('region', { name: 'Brouillons non enregistrés' });
    // The record is named as its sheet's heading names it (its code).
    await offer
      .getByText(new RegExp(`^Brouillon non enregistré : ${CONSULTATIONS} — « [^»]+ » \\(conservé le \\d{2}/\\d{2}/\\d{4} à \\d{2}:\\d{2}\\)\\.$`))
      .waitFor({ timeout: 60_000 });
    await bothSizes(collaborator, 'collaborateur-brouillon-propose');
    await offer.getByRole('button', { name: 'Reprendre le brouillon' }).click();
    await offer.waitFor({ state: 'detached' });
    await collaborator.getByRole('button', { name: 'Modifier', exact: true }).first().click();
    const nameField = collaborator.locator('#champ-module3-consultant_nom');
    await nameField.waitFor();
    assert.equal(await nameField.inputValue(), edited);
    await saveForm(collaborator);
    await rowOf(collaborator, edited).waitFor();
    await untilListedOnPrincipal(team.owner, edited);
  });

  await t.test('a draft left aside at the sign-in is offered again in its form, and can be abandoned', async () => {
    await openConsultations(collaborator);
    await rowOf(collaborator, CHANTAL).getByRole('button', { name: 'Modifier', exact: true }).click();
    await typeInto(collaborator.locator('#champ-module3-consultant_nom'), `${CHANTAL} (abandonné)`);
    await teamBanner(collaborator).getByRole('button', { name: 'Déconnexion' }).click();
    await signIn();
    await collaborator.getByRole('region', { name: 'Brouillons non enregistrés' }).waitFor({ timeout: 60_000 });
    await openConsultations(collaborator);
    await rowOf(collaborator, CHANTAL).getByRole('button', { name: 'Modifier', exact: true }).click();
    const offer = collaborator.getByRole('group', { name: 'Brouillon non enregistré' });
    await offer.getByText(/^Brouillon non enregistré du \d{2}\/\d{2}\/\d{4} à \d{2}:\d{2} conservé sur cet appareil\.$/).waitFor();
    // Offered in the form, no longer above it.
    assert.equal(await collaborator.getByRole('region', { name: 'Brouillons non enregistrés' }).count(), 0);
    await bothSizes(collaborator, 'collaborateur-brouillon-formulaire');
    await offer.getByRole('button', { name: 'Abandonner' }).click();
    await offer.waitFor({ state: 'detached' });
    assert.equal(await collaborator.locator('#champ-module3-consultant_nom').inputValue(), CHANTAL);
  });
});
