// Ways around the screens shared by the scenarios that work on the
// consultations and on the team screen.
import assert from 'node:assert/strict';
import { typeInto } from './harness.mjs';

export const DESKTOP = { width: 1280, height: 900 };
export const PHONE = { width: 390, height: 844 };
export const CONFLICT_DIALOG = 'Résolution de conflit de synchronisation';

export const CONSULTATIONS = 'Consultations juridiques';

// The example consultations and their fixed ids.
export const PRISCA = 'Mme Prisca Loubaki';
export const DIDIER = 'M. Didier Massamba';
export const CHANTAL = 'Mme Chantal Ngoma';
export const PATRICE = 'M. Patrice Mavoungou';

export function sideBar(page) {
  return page.getByRole('navigation', { name: 'Navigation principale' });
}

export async function openTeam(page) {
  await sideBar(page).getByRole('button', { name: 'Équipe', exact: true }).click();
  await page.getByRole('heading', { name: 'Paquet de synchronisation' }).waitFor();
}

export async function openConsultations(page) {
  await sideBar(page).getByRole('button', { name: CONSULTATIONS }).click();
  await page.getByRole('heading', { level: 1, name: CONSULTATIONS }).waitFor();
}

// Runs an action of the team screen (or of the dialog above it) and waits for
// the message line to show its outcome.
export async function teamMessage(page, action, expected) {
  await action();
  const line = page.locator('.zone-message p').filter({ hasText: expected });
  await line.waitFor();
  const text = await line.innerText();
  if (typeof expected === 'string') assert.equal(text, expected);
  return text;
}

export function rowOf(page, text) {
  return page.locator('table tbody tr', { hasText: text });
}

// Opens the form of the listed consultation named `from`.
export async function openConsultation(page, from) {
  await openConsultations(page);
  await rowOf(page, from).getByRole('button', { name: 'Modifier', exact: true }).click();
}

export async function saveForm(page) {
  await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
}

export async function rename(page, from, to) {
  await openConsultations(page);
  await renameInList(page, from, to);
}

// The same from the consultations list already shown.
export async function renameInList(page, from, to) {
  await rowOf(page, from).getByRole('button', { name: 'Modifier', exact: true }).click();
  await typeInto(page.locator('#champ-module3-consultant_nom'), to);
  await saveForm(page);
  await rowOf(page, to).waitFor();
}

// A new consultation with the fields the form requires.
export async function addConsultation(page, name) {
  await openConsultations(page);
  await addInList(page, name);
}

// The same from the consultations list already shown.
export async function addInList(page, name) {
  await page.getByRole('button', { name: 'Ajouter Consultation juridique', exact: true }).click();
  await page.locator('#champ-module3-consultant_nom').fill(name);
  await page.locator('#champ-module3-telephone_consultant').fill('+242 05 987 65 43');
  await typeInto(page.locator('#champ-module3-date_consultation'), '25122026');
  await typeInto(page.locator('#champ-module3-duree_minutes'), '45');
  await typeInto(page.locator('#champ-module3-montant_verse'), '25 000');
  await saveForm(page);
  await rowOf(page, name).waitFor();
}

export async function listedNames(page) {
  await openConsultations(page);
  await page.locator('table tbody tr').first().waitFor();
  return page.locator('table tbody tr').allInnerTexts();
}

// The collaborator's page refreshes or replays every 4 seconds; a few turns
// on a busy machine.
export const NEXT_TURNS_MS = 15_000;

// The team banner of a collaborator's page.
export function teamBanner(page) {
  return page.getByRole('status', { name: 'Connexion Wi-Fi équipe' });
}

// The principal's open list shows collaborators' changes at its next
// loading: it is opened again until `name` is listed.
export async function untilListedOnPrincipal(owner, name, timeoutMs = NEXT_TURNS_MS) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    await sideBar(owner).getByRole('button', { name: 'Accueil', exact: true }).click();
    await openConsultations(owner);
    await owner.locator('table tbody tr').first().waitFor();
    if ((await rowOf(owner, name).count()) > 0) return;
    assert.ok(Date.now() < deadline, `« ${name} » is not listed on the principal after ${timeoutMs} ms`);
  }
}

// The principal creates `collaborator`'s account on the team screen; resolves
// to the invitation code.
export async function createCollaborator(owner, collaborator) {
  await openTeam(owner);
  await owner.getByLabel('Nom complet *', { exact: true }).fill(collaborator.name);
  await owner.getByLabel('Identifiant *', { exact: true }).fill(collaborator.identifiant);
  await owner.getByLabel('PIN (6 chiffres) *', { exact: true }).fill(collaborator.pin);
  await owner.getByLabel('Mot de passe *', { exact: true }).fill(collaborator.password);
  const created = await teamMessage(
    owner,
    () => owner.getByRole('button', { name: 'Créer collaborateur & invitation 15 min' }).click(),
    /^Collaborateur créé \(premier accès protégé\)\. Invitation \d{6} valable 15 minutes prête\.$/,
  );
  return /Invitation (\d{6})/.exec(created)[1];
}

// The first access's form: the initial credentials, then the personal ones.
export async function fillFirstAccess(page, collaborator) {
  await page.getByLabel('Mot de passe initial (remis par le Propriétaire) *', { exact: true }).fill(collaborator.password);
  await page.getByLabel('Code PIN initial à 6 chiffres *', { exact: true }).fill(collaborator.pin);
  await page.getByLabel('Nouveau mot de passe personnel (6+ car.) *', { exact: true }).fill(collaborator.newPassword);
  await page.getByLabel('Confirmer le nouveau mot de passe *', { exact: true }).fill(collaborator.newPassword);
  await page.getByLabel('Nouveau PIN (6 chiffres) *', { exact: true }).fill(collaborator.newPin);
  await page.getByLabel('Confirmer le nouveau PIN *', { exact: true }).fill(collaborator.newPin);
}
