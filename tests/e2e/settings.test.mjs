// The settings screen's identity form: a country change and its saving.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launchBrowser, lexoraOnFreshData, ownerPage, snapshot } from './harness.mjs';

let browser;
let lexora;
let context;
let page;
before(async () => {
  browser = await launchBrowser();
  lexora = await lexoraOnFreshData();
  ({ context, page } = await ownerPage(browser, lexora.url, { width: 1280, height: 800 }));
});
after(async () => {
  await context?.close();
  await browser?.close();
  await lexora?.close();
});

async function openSettings() {
  await page.getByRole('button', { name: 'Paramètres', exact: true }).click();
  await page.getByRole('heading', { name: 'Identité de votre entreprise et documents A4' }).waitFor();
}

test('choosing "Sénégal" and saving the identity keeps it across a reload', async () => {
  await openSettings();
  const country = page.getByLabel('Pays & devise');
  const senegal = await country.locator('option', { hasText: 'Sénégal' }).innerText();
  assert.equal(senegal, 'Sénégal (+221 — FCFA)');
  await country.selectOption({ label: senegal });
  const header = page.getByLabel('Mentions en-tête A4');
  assert.equal(await header.inputValue(), 'Sénégal\nDevise : FCFA (XOF)');

  await page.getByRole('button', { name: "Enregistrer l'identité" }).click();
  await page.getByText('Identité et préférences documentaires enregistrées.', { exact: true }).waitFor();
  await snapshot(page, 'parametres-senegal-1280');

  await page.reload();
  await page.getByRole('heading', { name: 'Tableau de bord — Mon Entreprise' }).waitFor();
  await openSettings();
  assert.equal(await country.inputValue(), 'SN');
  assert.equal(await header.inputValue(), 'Sénégal\nDevise : FCFA (XOF)');
});
