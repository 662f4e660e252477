// The owner's dialogs and team screen over one lexora: Escape closes the
// backup dialog wherever the focus went inside it, and the invitation last
// made stays on the team screen through a lock.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { OWNER_PIN, ownerAppForFile, snapshot } from './harness.mjs';
import { DESKTOP, openTeam, PHONE, sideBar, teamMessage } from './screens.mjs';

const app = ownerAppForFile(DESKTOP);

test('Escape closes the backup dialog after a click on its text', async () => {
  const { page } = app;
  await page.getByRole('button', { name: 'Paramètres', exact: true }).click();
  await page.getByRole('button', { name: 'Exporter sauvegarde AES-256-GCM' }).click();
  const dialog = page.getByRole('dialog', { name: 'Sauvegarde chiffrée AES-256-GCM' });
  await dialog.getByRole('heading', { name: 'Exporter une sauvegarde chiffrée' }).click();
  await page.keyboard.press('Escape');
  await dialog.waitFor({ state: 'detached' });
});

test('the invitation last made stays on the team screen after a lock and an unlock', async () => {
  const { page } = app;
  await openTeam(page);
  await page.getByLabel('Nom complet *', { exact: true }).fill('Awa Mboumba');
  await page.getByLabel('Identifiant *', { exact: true }).fill('awa');
  await page.getByLabel('PIN (6 chiffres) *', { exact: true }).fill('013579');
  await page.getByLabel('Mot de passe *', { exact: true }).fill('secret1');
  const created = await teamMessage(
    page,
    () => page.getByRole('button', { name: 'Créer collaborateur & invitation 15 min' }).click(),
    /^Collaborateur créé \(premier accès protégé\)\. Invitation \d{6} valable 15 minutes prête\.$/,
  );
  const code = /Invitation (\d{6})/.exec(created)[1];
  await page.locator('#equipe-code-invitation', { hasText: code }).waitFor();

  await page.getByRole('button', { name: 'Verrouiller la session' }).first().click();
  await page.getByText('Session verrouillée manuellement.', { exact: true }).waitFor();
  await page.getByLabel('Code PIN (6 chiffres) *').fill(OWNER_PIN);
  await page.getByRole('button', { name: "Déverrouiller l'application" }).click();
  await sideBar(page).waitFor();
  await openTeam(page);
  assert.equal(await page.locator('#equipe-code-invitation').innerText(), code);
  // The owner heads the account table.
  const firstRow = page.locator('table.equipe-tableau tbody tr').first();
  await snapshot(page, 'equipe-apres-verrouillage-1280');
  assert.match(await firstRow.innerText(), /Propriétaire/);
});

test('on a phone the message flows in the page and scrolls away with it', async () => {
  const { page } = app;
  await page.setViewportSize(PHONE);
  await page.getByRole('button', { name: 'Accueil', exact: true }).first().click();
  await page.getByRole('button', { name: 'Charger des exemples (5 modules)' }).click();
  await page.getByRole('button', { name: 'Calendrier', exact: true }).first().click();
  await page.getByRole('button', { name: 'Exporter le calendrier (.ics)' }).click();
  const message = page.locator('.zone-message .message-ecran');
  await message.waitFor();
  await page.mouse.wheel(0, 1200);
  await page.waitForFunction(() => window.scrollY > 300);
  // Sticky, it would stay under the header (y = 67) over the items.
  const box = await message.boundingBox();
  assert.ok(box.y < 0, `the message stays over the page at y=${box.y}`);
  await page.setViewportSize(DESKTOP);
});
