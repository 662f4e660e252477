// Documents from the module workspace, through the real host: a record
// sheet's viewer, its orientation remembered across openings, the print
// rendition's frame (not the system dialog) and a PDF saved into a
// throw-away Documents folder under its file name.
import assert from 'node:assert/strict';
import { mkdtemp, readdir, readFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, test } from 'node:test';
import { loadExamples, ownerAppForFile, removeDir } from './harness.mjs';

const CONVENTIONS = "Conventions d'honoraires & Provisions";
const VIEWER = "Visualiseur PDF A4 : Convention d'honoraires";

// lexora inherits the environment: its saved files land here.
const documentsDir = await mkdtemp(path.join(tmpdir(), 'lexora-e2e-documents-'));
process.env.LEXORA_DOCUMENTS_DIR = documentsDir;
after(() => removeDir(documentsDir));

const app = ownerAppForFile({ width: 1280, height: 900 });

async function openFirstAgreement() {
  const { page } = app;
  await page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: CONVENTIONS }).click();
  await page.getByRole('heading', { level: 1, name: CONVENTIONS }).waitFor();
  await page.locator('table tbody tr').first().getByRole('button', { name: 'Ouvrir' }).click();
  await page.getByRole('heading', { name: /^Fiche Convention d'honoraires — / }).waitFor();
}

function viewer() {
  return app.page.getByRole('dialog', { name: VIEWER });
}

async function openViewer() {
  await app.page.getByRole('button', { name: 'Aperçu & PDF A4' }).click();
  await viewer().locator('.a4-feuille').waitFor();
}

async function pdfFiles(folder) {
  const entries = await readdir(folder, { recursive: true });
  return entries.filter((entry) => entry.endsWith('.pdf'));
}

test('a record sheet in the viewer, its orientation, its printout and its PDF', async (t) => {
  const { page } = app;
  await loadExamples(page);
  await openFirstAgreement();

  await t.test('the viewer shows the sheet in the remembered orientation', async () => {
    await openViewer();
    assert.equal(await viewer().locator('.a4-pied strong').innerText(), 'A4 Portrait · Page 1 sur 1');
    assert.equal(await viewer().locator('.a4-titre').innerText(), "CONVENTION D'HONORAIRES");
  });

  await t.test('switching to landscape is remembered after reopening', async () => {
    await viewer().getByRole('radio', { name: 'Paysage' }).click();
    await viewer().locator('.a4-feuille.landscape').waitFor();
    assert.equal(await viewer().locator('.a4-pied strong').innerText(), 'A4 Paysage · Page 1 sur 1');
    await viewer().getByRole('button', { name: 'Fermer' }).click();
    await viewer().waitFor({ state: 'detached' });
    assert.equal(await page.getByRole('radio', { name: 'Paysage' }).getAttribute('aria-checked'), 'true');
    const stored = JSON.parse(await page.evaluate(() => localStorage.getItem('talmor-doc-orientation-v1')));
    assert.equal(stored.fiche, 'landscape');
    assert.equal(stored.derniere, 'landscape');

    await page.reload();
    await openFirstAgreement();
    await openViewer();
    assert.equal(await viewer().locator('.a4-pied strong').innerText(), 'A4 Paysage · Page 1 sur 1');
  });

  await t.test('printing builds the rendition in a hidden frame', async () => {
    // The frame's print dialog is replaced as soon as the frame appears.
    await page.evaluate(() => {
      window.printed = 0;
      new MutationObserver(() => {
        const frame = document.querySelector('iframe.cadre-impression');
        if (frame?.contentWindow && !frame.dataset.surveille) {
          frame.dataset.surveille = 'oui';
          frame.contentWindow.print = () => {
            window.printed += 1;
          };
        }
      }).observe(document.body, { childList: true });
    });
    await viewer().getByRole('button', { name: 'Imprimer' }).click();
    const frame = page.locator('iframe.cadre-impression');
    await frame.waitFor({ state: 'attached' });
    const title = await frame.contentFrame().locator('h1').innerText();
    assert.equal(title.toUpperCase(), "CONVENTION D'HONORAIRES");
    assert.equal(await frame.contentFrame().locator('.paire').count() > 0, true);
    await page.waitForFunction(() => window.printed === 1);
    await viewer()
      .getByRole('status')
      .filter({ hasText: "Aperçu d'impression A4 envoyé vers l'imprimante. (Paysage (A4 horizontal))" })
      .waitFor();
    await frame.waitFor({ state: 'detached', timeout: 5000 });
  });

  await t.test('"Enregistrer PDF" saves <moduleId>-<o>-<ms>.pdf into the Documents folder', async () => {
    const before = Date.now();
    await viewer().getByRole('button', { name: 'Enregistrer PDF' }).click();
    const status = viewer().getByRole('status').filter({ hasText: /^Fichier enregistré dans : / });
    await status.waitFor({ timeout: 20_000 });
    const files = await pdfFiles(documentsDir);
    assert.equal(files.length, 1, files.join(', '));
    const name = path.basename(files[0]);
    const match = /^module4-landscape-(\d+)\.pdf$/.exec(name);
    assert.ok(match, name);
    assert.ok(Number(match[1]) >= before - 1000, name);
    const saved = path.join(documentsDir, files[0]);
    assert.equal(await status.innerText(), `Fichier enregistré dans : ${saved} (Paysage (A4 horizontal))`);
    assert.equal((await readFile(saved)).subarray(0, 5).toString('latin1'), '%PDF-');
  });
});
