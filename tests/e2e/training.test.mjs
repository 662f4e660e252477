// The training screen through the real host: a module's evaluation passed
// with four right answers, its certificate in the viewer, and its PDF saved
// into a throw-away Documents folder and read back with pdftotext.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtemp, readdir } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, test } from 'node:test';
import { ownerAppForFile, removeDir, snapshot } from './harness.mjs';
import { DESKTOP, sideBar } from './screens.mjs';

const LITIGATION = 'Dossiers juridiques & Contentieux';
const TITLE = 'CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE';

// lexora inherits the environment: its saved files land here.
const documentsDir = await mkdtemp(path.join(tmpdir(), 'lexora-e2e-formation-'));
process.env.LEXORA_DOCUMENTS_DIR = documentsDir;
after(() => removeDir(documentsDir));

const app = ownerAppForFile(DESKTOP);

test('a passed evaluation, its certificate in the viewer and as a PDF', async (t) => {
  const { page } = app;
  const card = page.getByRole('region', { name: LITIGATION });

  await t.test('the training screen opens from the side bar', async () => {
    await sideBar(page).getByRole('button', { name: 'Formation', exact: true }).click();
    await page.getByRole('heading', { level: 1, name: /^Formation officielle — / }).waitFor();
    assert.equal(await card.locator('.formation-badge').innerText(), 'À commencer');
  });

  await t.test('four right answers out of five give 16/20 and the pass', async () => {
    await card.getByRole('button', { name: "Passer l'évaluation (/20)" }).click();
    const quiz = page.locator('form.formation-quiz');
    await quiz.waitFor();
    // The right options are the 1st, 2nd, 2nd, 1st and 2nd; the last is answered wrong.
    for (const [question, option] of [[0, 0], [1, 1], [2, 1], [3, 0], [4, 2]]) {
      await quiz.locator('fieldset').nth(question).locator('input[type=radio]').nth(option).check();
    }
    await quiz.getByRole('button', { name: 'Corriger et noter (/20)' }).click();
    const message = page.locator('.formation-information p');
    await message.waitFor();
    assert.equal(
      await message.innerText(),
      `Évaluation réussie pour « ${LITIGATION} » : 16/20 (4/5 bonnes réponses). Certificat et corrigé officiels débloqués !`,
    );
    await card.locator('.formation-badge', { hasText: 'Réussi' }).waitFor();
    assert.match(await card.locator('.formation-module-ligne').innerText(), /Note : 16\/20$/);
  });

  const viewer = page.getByRole('dialog', { name: `Visualiseur PDF A4 : ${TITLE}` });

  await t.test('the certificate opens in the viewer with the brand and the learner', async () => {
    await card.getByRole('button', { name: 'Certificat officiel' }).click();
    await viewer.locator('.a4-certificat').waitFor();
    assert.equal(await viewer.locator('.certificat-decerne').innerText(), 'Décerné à');
    const body = await viewer.locator('.certificat-corps').innerText();
    assert.match(body, /^TALMOR certifie que .+ a réussi le module « Dossiers juridiques & Contentieux » de .+ avec la note vérifiée de 16\/20\.$/);
    assert.equal(await viewer.locator('.a4-pied strong').innerText(), 'A4 Portrait · Page 1 sur 1');
    const images = viewer.locator('.a4-certificat img');
    assert.equal(await images.count(), 3);
    for (let i = 0; i < 3; i += 1) {
      assert.ok(await images.nth(i).evaluate((image) => image.complete && image.naturalWidth > 0), `image ${i}`);
    }
    await snapshot(page, 'formation-certificat');
  });

  await t.test('"Enregistrer PDF" saves Certificat-TALMOR-<reference>.pdf with the learner and the title', async () => {
    const learner = await viewer.locator('.certificat-apprenant').innerText();
    const reference = /Réf\. : (\S+)/.exec(await viewer.locator('.a4-mentions').innerText())[1];
    await viewer.getByRole('button', { name: 'Enregistrer PDF' }).click();
    const status = viewer.getByRole('status').filter({ hasText: /^Fichier enregistré dans : / });
    await status.waitFor({ timeout: 20_000 });
    const files = (await readdir(documentsDir, { recursive: true })).filter((entry) => entry.endsWith('.pdf'));
    assert.deepEqual(files.map((file) => path.basename(file)), [`Certificat-TALMOR-${reference}.pdf`]);
    assert.match(reference, /^CERT-LEX-MODULE1-\d{4}$/);
    const text = execFileSync('pdftotext', [path.join(documentsDir, files[0]), '-'], { encoding: 'utf8' });
    assert.ok(text.includes(TITLE), text);
    assert.ok(text.includes(learner), `${learner}\n${text}`);
  });
});
