// The help screen's guide saved as a PDF through the real host, the news
// journal's filter on the update screen, and the about screen, on desktop
// and phone sizes.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtemp, readdir } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, test } from 'node:test';
import { ownerAppForFile, removeDir, snapshot } from './harness.mjs';
import { DESKTOP, PHONE, sideBar } from './screens.mjs';

// lexora inherits the environment: its saved files land here.
const documentsDir = await mkdtemp(path.join(tmpdir(), 'lexora-e2e-guide-'));
process.env.LEXORA_DOCUMENTS_DIR = documentsDir;
after(() => removeDir(documentsDir));

const app = ownerAppForFile(DESKTOP);
const GUIDE_VIEWER = /^Visualiseur PDF A4 : Guide d'utilisation hors ligne/;

test('the help guide, the news journal and the about screen', async (t) => {
  const { page } = app;

  await t.test('the help opens from the side bar and its guide saves as a PDF of 8 sections', async () => {
    await sideBar(page).getByRole('button', { name: 'Aide', exact: true }).click();
    await page.getByRole('heading', { level: 2, name: /^Aide interactive hors ligne — / }).waitFor();
    await snapshot(page, 'aide-bureau');
    await page.getByRole('button', { name: 'Guide PDF / Imprimer' }).click();
    const viewer = page.getByRole('dialog', { name: GUIDE_VIEWER });
    await viewer.locator('.a4-feuille').first().waitFor();
    await snapshot(page, 'aide-guide-visualiseur');
    await viewer.getByRole('button', { name: 'Enregistrer PDF' }).click();
    await viewer.locator('.visualiseur-statut', { hasText: 'Guide-Aide-lex.pdf' }).waitFor();
    const saved = (await readdir(documentsDir, { recursive: true })).filter((entry) => entry.endsWith('.pdf'));
    assert.deepEqual(saved.map((entry) => path.basename(entry)), ['Guide-Aide-lex.pdf']);
    const text = execFileSync('pdftotext', [path.join(documentsDir, saved[0]), '-'], { encoding: 'utf8' });
    const general = text.match(/^[123]\. \S/gm) ?? [];
    const modules = text.match(/^Module : /gm) ?? [];
    assert.equal(general.length, 3, text);
    assert.equal(modules.length, 5, text);
    await viewer.getByRole('button', { name: 'Fermer' }).click();
  });

  await t.test('the update screen filtered on "Corrections" shows one block of "1 point"', async () => {
    await sideBar(page).getByRole('button', { name: /^Mises à jour/ }).click();
    await page.getByRole('heading', { level: 2, name: 'Mises à jour & Nouveautés' }).waitFor();
    assert.match(await page.locator('.maj-version-installee').innerText(), /· 100 % hors ligne par défaut$/);
    await page.getByRole('group', { name: 'Filtrer le journal des modifications' }).getByRole('button', { name: 'Corrections' }).click();
    const blocks = page.locator('details.maj-version');
    assert.equal(await blocks.count(), 1);
    assert.equal(await blocks.locator('summary .maj-badge').innerText(), '1 point');
    assert.equal(await blocks.locator('li').count(), 1);
    await snapshot(page, 'mises-a-jour-bureau');
  });

  await t.test('the about screen shows the publisher with its images', async () => {
    await sideBar(page).getByRole('button', { name: 'À propos', exact: true }).click();
    await page.getByRole('heading', { level: 2, name: /^À propos — / }).waitFor();
    await page.locator('.apropos-cachet').waitFor();
    await snapshot(page, 'apropos-bureau');
  });

  await t.test('on a phone the screens open from the "Plus" drawer', async () => {
    await page.setViewportSize(PHONE);
    // The side bar leaves on the next layout; until then its entries double the screen's own.
    await sideBar(page).waitFor({ state: 'hidden' });
    await page.getByRole('button', { name: 'Accueil', exact: true }).click();
    await page.getByRole('button', { name: 'Plus', exact: true }).click();
    await page.getByRole('dialog', { name: 'Plus' }).getByRole('button', { name: 'Mises à jour & Nouveautés' }).click();
    await page.getByRole('heading', { level: 2, name: 'Mises à jour & Nouveautés' }).waitFor();
    await snapshot(page, 'mises-a-jour-telephone');
    await page.getByRole('button', { name: 'Modules' }).click();
    await page.getByRole('dialog', { name: 'Modules' }).getByRole('button', { name: 'Aide interactive' }).click();
    await page.getByRole('heading', { level: 2, name: /^Aide interactive hors ligne — / }).waitFor();
    await snapshot(page, 'aide-telephone');
    await page.getByRole('button', { name: 'Modules' }).click();
    await page.getByRole('dialog', { name: 'Modules' }).getByRole('button', { name: 'À propos' }).click();
    await page.getByRole('heading', { level: 2, name: /^À propos — / }).waitFor();
    await snapshot(page, 'apropos-telephone');
  });
});
