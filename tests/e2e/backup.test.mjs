// The encrypted backup through the real host: the base saved to the Documents
// folder, the examples cleared, a wrong passphrase refused, then the file
// restored with its counts and organisation name.
import assert from 'node:assert/strict';
import { mkdtemp, readFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, test } from 'node:test';
import { homeTotal, loadExamples, ownerAppForFile, removeDir, snapshot, typeInto } from './harness.mjs';

const PHRASE = 'cheval batterie agrafe';

// lexora inherits the environment: its saved files land here.
const documentsDir = await mkdtemp(path.join(tmpdir(), 'lexora-e2e-sauvegarde-'));
process.env.LEXORA_DOCUMENTS_DIR = documentsDir;
after(() => removeDir(documentsDir));

const app = ownerAppForFile({ width: 1280, height: 900 });

async function openSettings() {
  await app.page.getByRole('button', { name: 'Paramètres', exact: true }).click();
  await app.page.getByRole('heading', { name: 'Identité de votre entreprise et documents A4' }).waitFor();
}

async function goHome() {
  await app.page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: 'Accueil' }).click();
}

function screenMessage(text) {
  return app.page.locator('.message-ecran p').filter({ hasText: text });
}

// Chooses the file for restore, as the file chooser would.
async function chooseBackup(file) {
  await app.page.locator('input[type="file"][accept="application/json,.json"]').setInputFiles(file);
  const dialog = app.page.getByRole('dialog', { name: 'Sauvegarde chiffrée AES-256-GCM' });
  await dialog.getByRole('heading', { name: 'Restaurer une sauvegarde chiffrée' }).waitFor();
  return dialog;
}

test('a backup exported with its passphrase restores the examples and the organisation name', async () => {
  const { page } = app;
  await loadExamples(page);
  assert.equal(await homeTotal(page), 15);

  await openSettings();
  await page.getByRole('button', { name: 'Exporter sauvegarde AES-256-GCM' }).click();
  const exportDialog = page.getByRole('dialog', { name: 'Sauvegarde chiffrée AES-256-GCM' });
  await exportDialog.getByRole('heading', { name: 'Exporter une sauvegarde chiffrée' }).waitFor();
  const phrase = exportDialog.getByLabel('Phrase secrète *');
  await typeInto(phrase, 'court');
  await exportDialog.getByRole('button', { name: 'Chiffrer et enregistrer' }).click();
  await exportDialog.getByRole('alert').filter({ hasText: 'La phrase secrète doit contenir au moins 6 caractères.' }).waitFor();
  await typeInto(phrase, PHRASE);
  assert.equal(await exportDialog.getByRole('alert').count(), 0);
  await snapshot(page, 'sauvegarde-export-1280');
  await exportDialog.getByRole('button', { name: 'Chiffrer et enregistrer' }).click();

  const created = screenMessage(/^Sauvegarde chiffrée AES-256-GCM créée\. Fichier enregistré dans : /);
  await created.waitFor({ timeout: 30_000 });
  assert.equal(await exportDialog.count(), 0);
  const saved = /Fichier enregistré dans : (.*)$/.exec(await created.innerText())[1];
  assert.equal(path.relative(documentsDir, saved).startsWith('..'), false);
  assert.match(path.basename(saved), /^lex-sauvegarde-\d+\.talmor\.json$/);
  const envelope = JSON.parse(await readFile(saved, 'utf8'));
  assert.equal(envelope.algorithme, 'AES-256-GCM');
  assert.equal(envelope.sel.length, 16);

  // What the restore must undo: another organisation name and no examples.
  const name = page.getByLabel('Entreprise *');
  await typeInto(name, 'Cabinet Provisoire');
  await page.getByRole('button', { name: "Enregistrer l'identité" }).click();
  await screenMessage('Identité et préférences documentaires enregistrées.').waitFor();
  await page.getByRole('button', { name: 'Effacer les exemples' }).click();
  await screenMessage('15 exemples supprimés (vos fiches réelles sont préservées).').waitFor();

  const wrong = await chooseBackup(saved);
  await typeInto(wrong.getByLabel('Phrase secrète *'), 'pas la bonne phrase');
  await wrong.getByRole('button', { name: 'Déchiffrer et restaurer' }).click();
  await wrong
    .getByRole('alert')
    .filter({ hasText: 'Phrase secrète incorrecte ou fichier de sauvegarde invalide.' })
    .waitFor({ timeout: 30_000 });
  await snapshot(page, 'sauvegarde-restauration-refusee-1280');
  await wrong.getByRole('button', { name: 'Annuler' }).click();
  await wrong.waitFor({ state: 'detached' });
  assert.equal(await name.inputValue(), 'Cabinet Provisoire');

  // The same file again: the chooser was reset after the first choice.
  const restore = await chooseBackup(saved);
  assert.equal(await restore.getByLabel('Phrase secrète *').inputValue(), '');
  await typeInto(restore.getByLabel('Phrase secrète *'), PHRASE);
  await restore.getByRole('button', { name: 'Déchiffrer et restaurer' }).click();
  await screenMessage('Sauvegarde restaurée : 5 module(s), 15 fiche(s).').waitFor({ timeout: 30_000 });
  assert.equal(await restore.count(), 0);
  assert.equal(await name.inputValue(), 'Mon Entreprise');

  await goHome();
  await page.getByRole('heading', { name: 'Tableau de bord — Mon Entreprise' }).waitFor();
  assert.equal(await homeTotal(page), 15);
});
