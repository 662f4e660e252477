// The settings screen's identity form: a country change and its saving.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { ownerAppForFile, snapshot } from './harness.mjs';

const app = ownerAppForFile({ width: 1280, height: 800 });

async function openSettings() {
  await app.page.getByRole('button', { name: 'Paramètres', exact: true }).click();
  await app.page.getByRole('heading', { name: 'Identité de votre entreprise et documents A4' }).waitFor();
}

test('choosing "Sénégal" and saving the identity keeps it across a reload', async () => {
  await openSettings();
  const country = app.page.getByLabel('Pays & devise');
  const senegal = await country.locator('option', { hasText: 'Sénégal' }).innerText();
  assert.equal(senegal, 'Sénégal (+221 — FCFA)');
  await country.selectOption({ label: senegal });
  const header = app.page.getByLabel('Mentions en-tête A4');
  assert.equal(await header.inputValue(), 'Sénégal\nDevise : FCFA (XOF)');

  await app.page.getByRole('button', { name: "Enregistrer l'identité" }).click();
  await app.page.getByText('Identité et préférences documentaires enregistrées.', { exact: true }).waitFor();
  await snapshot(app.page, 'parametres-senegal-1280');

  await app.page.reload();
  await app.page.getByRole('heading', { name: 'Tableau de bord — Mon Entreprise' }).waitFor();
  await openSettings();
  assert.equal(await country.inputValue(), 'SN');
  assert.equal(await header.inputValue(), 'Sénégal\nDevise : FCFA (XOF)');
});
