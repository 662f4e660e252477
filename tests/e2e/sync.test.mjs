// Two installations, each with its own data and documents folders, exchange
// sync packages through the team screen: an addition and a deletion carried,
// two records changed on both sides settled one each way in the conflict
// dialog, the back action dropping the pending conflicts, and a package
// imported into its own installation changing nothing.
import assert from 'node:assert/strict';
import { mkdtemp } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import {
  freshDataDir,
  launchBrowser,
  loadExamples,
  ownerPage,
  removeDir,
  snapshot,
  startLexora,
} from './harness.mjs';
import {
  addConsultation,
  CHANTAL,
  DIDIER,
  listedNames,
  openTeam,
  PATRICE,
  PRISCA,
  rename,
  rowOf,
  teamMessage,
  CONFLICT_DIALOG,
  DESKTOP,
  PHONE,
} from './screens.mjs';


let browser;
const folders = [];
const stops = [];

// One lexora with its own data folder and documents folder, and its owner's page.
async function installation() {
  const dataDir = await freshDataDir();
  const documentsDir = await mkdtemp(path.join(tmpdir(), 'lexora-e2e-sync-'));
  folders.push(dataDir, documentsDir);
  const lexora = await startLexora(dataDir, { ...process.env, LEXORA_DOCUMENTS_DIR: documentsDir });
  stops.push(lexora.stop);
  const { page, context } = await ownerPage(browser, lexora.url, DESKTOP);
  stops.push(() => context.close());
  return page;
}

let a;
let b;

before(async () => {
  browser = await launchBrowser();
  a = await installation();
  b = await installation();
});

after(async () => {
  for (const stop of stops.reverse()) await stop();
  await browser?.close();
  for (const folder of folders) await removeDir(folder);
});

async function exportPackage(page) {
  await openTeam(page);
  const text = await teamMessage(
    page,
    () => page.getByRole('button', { name: 'Exporter paquet sync (.json)' }).click(),
    /^Paquet de synchronisation exporté \(incluant \d+ suppression\(s\)\)\. Fichier enregistré dans : .*sync-lex-\d+\.json$/,
  );
  return /Fichier enregistré dans : (.*)$/.exec(text)[1];
}

async function importPackage(page, file, expected) {
  await openTeam(page);
  await teamMessage(
    page,
    () => page.locator('input[type="file"][accept="application/json"]').setInputFiles(file),
    expected,
  );
}

test('two installations exchange packages and settle their conflicts', async () => {
  // A's examples reach B: example rows carry fixed ids, so B starts from the
  // same records at the same versions.
  await loadExamples(a);
  const first = await exportPackage(a);
  await importPackage(b, first, 'Synchronisation : 15 ajouté(s), 0 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer.');
  await snapshot(b, 'equipe-paquet-1280');
  assert.equal(await b.getByRole('dialog', { name: CONFLICT_DIALOG }).count(), 0);

  // A: one consultation added, one deleted, two renamed; B renames the same two.
  await addConsultation(a, PATRICE);
  await rowOf(a, CHANTAL).getByRole('checkbox').check();
  await a.getByRole('button', { name: 'Supprimer (1)' }).click();
  await a.getByRole('alertdialog', { name: 'Confirmer la suppression' }).getByRole('button', { name: 'Confirmer la suppression' }).click();
  await rowOf(a, CHANTAL).waitFor({ state: 'detached' });
  await rename(a, PRISCA, `${PRISCA} (A)`);
  await rename(a, DIDIER, `${DIDIER} (A)`);
  await rename(b, PRISCA, `${PRISCA} (B)`);
  await rename(b, DIDIER, `${DIDIER} (B)`);

  const fromA = await exportPackage(a);
  const withConflicts =
    'Synchronisation : 1 ajouté(s), 0 mis à jour, 1 supprimé(s), 2 conflit(s) à arbitrer.';
  await importPackage(b, fromA, withConflicts);
  const dialog = b.getByRole('dialog', { name: CONFLICT_DIALOG });
  await dialog.getByRole('heading', { name: 'Conflit de synchronisation (2 restants)' }).waitFor();
  await dialog.getByText('Module : Consultations juridiques · Fiche ex-module3-1', { exact: true }).waitFor();
  await dialog.getByText('Conflit paquet local (.json)', { exact: true }).waitFor();
  const headers = await dialog.getByRole('columnheader').allInnerTexts();
  assert.deepEqual(headers, ['Champ', 'Ma version locale (v2)', 'Version distante / Maître (v2)']);
  const differing = dialog.locator('tr.conflit-difference');
  assert.equal(await differing.count(), 1);
  assert.deepEqual(
    (await differing.locator('th, td').allInnerTexts()).map((text) => text.trim()),
    ['Nom du particulier', `${PRISCA} (B)`, `${PRISCA} (A)`],
  );
  await snapshot(b, 'conflit-sync-1280');

  // The back action drops the pending conflicts; importing again finds them again.
  await b.goBack();
  await dialog.waitFor({ state: 'detached' });
  await importPackage(b, fromA, 'Synchronisation : 0 ajouté(s), 0 mis à jour, 0 supprimé(s), 2 conflit(s) à arbitrer.');
  await dialog.getByRole('heading', { name: 'Conflit de synchronisation (2 restants)' }).waitFor();

  await teamMessage(
    b,
    () => dialog.getByRole('button', { name: 'Garder ma version locale' }).click(),
    'Conflit résolu sur ex-module3 (version locale conservée).',
  );
  await dialog.getByRole('heading', { name: 'Conflit de synchronisation (1 restant)' }).waitFor();
  await dialog.getByText('Module : Consultations juridiques · Fiche ex-module3-2', { exact: true }).waitFor();
  await b.setViewportSize(PHONE);
  await snapshot(b, 'conflit-sync-390');
  await teamMessage(
    b,
    () => dialog.getByRole('button', { name: 'Prendre la version distante' }).click(),
    'Conflit résolu sur ex-module3 (version distante appliquée).',
  );
  await dialog.waitFor({ state: 'detached' });
  await snapshot(b, 'equipe-paquet-390');
  await b.setViewportSize(DESKTOP);

  // B kept its own name for the first, took A's for the second, got A's
  // addition and lost the deleted consultation.
  const expected = [`${PRISCA} (B)`, `${DIDIER} (A)`, PATRICE];
  const onB = await listedNames(b);
  assert.equal(onB.length, 3);
  for (const name of expected) assert.ok(onB.some((row) => row.includes(name)), `${name} on B`);
  assert.ok(onB.every((row) => !row.includes(CHANTAL)));

  // B's package into B changes nothing; into A it brings the two settled versions.
  const fromB = await exportPackage(b);
  await importPackage(b, fromB, 'Synchronisation : 0 ajouté(s), 0 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer.');
  assert.equal(await dialog.count(), 0);
  await importPackage(a, fromB, 'Synchronisation : 0 ajouté(s), 2 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer.');
  const onA = await listedNames(a);
  assert.equal(onA.length, 3);
  for (const name of expected) assert.ok(onA.some((row) => row.includes(name)), `${name} on A`);
});
