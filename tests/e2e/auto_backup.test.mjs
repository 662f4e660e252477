// Automatic backups: the settings section, then the home card going from
// "Aucune sauvegarde" to "il y a 0 jour" after "Sauvegarder maintenant".
import assert from 'node:assert/strict';
import { mkdtemp, readdir, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, test } from 'node:test';
import { ownerAppForFile, snapshot } from './harness.mjs';

const app = ownerAppForFile({ width: 1280, height: 800 });
const destination = await mkdtemp(path.join(tmpdir(), 'lexora-e2e-cle-'));
after(() => rm(destination, { recursive: true, force: true }));

test('a backup made from the home card is written, checked and shown as made today', async () => {
  const { page } = app;
  const card = page.getByRole('region', { name: 'Sauvegarde' });
  await card.getByText('Aucune sauvegarde', { exact: true }).waitFor();
  assert.match((await card.getAttribute('class')) ?? '', /accueil-sauvegarde-retard/);

  await card.getByRole('button', { name: 'Sauvegarder maintenant' }).click();
  await card.getByText("Choisissez d'abord le dossier de sauvegarde (Paramètres, Sauvegarde automatique).").waitFor();

  await page.getByRole('button', { name: 'Paramètres', exact: true }).click();
  await page.getByRole('button', { name: 'Sauvegarde automatique' }).click();
  await page.getByRole('heading', { name: 'Sauvegarde automatique' }).waitFor();
  await page.getByLabel('Dossier de destination (clé USB, dossier synchronisé)').fill(destination);
  await page.getByLabel('Fréquence').selectOption({ label: 'Chaque semaine' });
  await page.getByLabel('Derniers jours').fill('3');
  await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
  await page.getByText('Réglages de sauvegarde automatique enregistrés.', { exact: true }).waitFor();
  await page.getByText(/gardée en mémoire seulement, jamais enregistrée/).waitFor();
  await snapshot(page, 'parametres-sauvegarde-automatique-1280');

  await page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: 'Accueil' }).click();
  await card.getByText('Aucune sauvegarde', { exact: true }).waitFor();
  await card.getByLabel('Phrase secrète de sauvegarde').fill('chêne-et-roseau-8');
  await card.getByRole('button', { name: 'Sauvegarder maintenant' }).click();
  await card.getByText('Dernière sauvegarde : il y a 0 jour', { exact: true }).waitFor();
  await card.getByText(/^Sauvegarde écrite et vérifiée : lex-sauvegarde-\d+\.talmor\.json/).waitFor();
  assert.doesNotMatch((await card.getAttribute('class')) ?? '', /accueil-sauvegarde-retard/);
  // The passphrase is now held in memory: the next backup does not ask for it.
  assert.equal(await card.getByLabel('Phrase secrète de sauvegarde').count(), 0);
  await snapshot(page, 'accueil-sauvegarde-faite-1280');

  const files = (await readdir(destination)).filter((name) => name.endsWith('.talmor.json'));
  assert.equal(files.length, 1);
});
