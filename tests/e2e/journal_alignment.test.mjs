// The journal screen and the alignment mode of the list table, through one
// lexora and one owner with the examples loaded.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { loadExamples, ownerAppForFile, snapshot } from './harness.mjs';

const app = ownerAppForFile({ width: 1280, height: 800 });

const DOSSIERS = 'Dossiers juridiques & Contentieux';

test('with the examples loaded', async (t) => {
  await loadExamples(app.page);

  await t.test('the alignment mode changes a cell', async () => {
    const { page } = app;
    await page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: DOSSIERS }).click();
    const firstCell = page.locator('tbody tr[data-ligne]').first().locator('td').nth(1);
    const textAlign = () => firstCell.evaluate((cell) => getComputedStyle(cell).textAlign);
    // Reference codes are centred until told otherwise.
    assert.equal(await textAlign(), 'center');

    await page.getByRole('button', { name: 'Alignement', exact: true }).click();
    const toolbar = page.getByRole('toolbar', { name: 'Alignement et espacement des cellules du tableau' });
    await toolbar.getByText('Ligne 1 · Réf. dossier', { exact: true }).waitFor();
    await toolbar.getByRole('group', { name: 'Horizontal' }).getByRole('button', { name: 'Droite' }).click();
    await toolbar.getByRole('group', { name: 'Marges' }).getByRole('button', { name: 'Confort' }).click();
    assert.equal(await textAlign(), 'right');
    assert.equal(await firstCell.evaluate((cell) => getComputedStyle(cell).paddingLeft), '16px');
    await snapshot(page, 'alignement-barre');

    // The list document draws the same cell the same way.
    const code = await firstCell.locator('.texte-cellule').innerText();
    await page.getByRole('button', { name: 'PDF / Imprimer la liste' }).click();
    const viewer = page.getByRole('dialog', { name: /^Visualiseur PDF A4/ });
    const documentCell = viewer.locator('td').filter({ hasText: code });
    assert.deepEqual(
      await documentCell.evaluate((cell) => [getComputedStyle(cell).textAlign, getComputedStyle(cell).paddingLeft]),
      ['right', '16px'],
    );
    await viewer.getByRole('button', { name: 'Fermer' }).click();
    await viewer.waitFor({ state: 'detached' });

    // Saved on this device: a reload shows the cell as it was left.
    await page.reload();
    await page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: DOSSIERS }).click();
    await page.getByRole('button', { name: 'Alignement (1)' }).waitFor();
    assert.equal(await textAlign(), 'right');

    // A phone-sized window keeps its compact table until the mode is turned
    // on from the tools.
    await page.setViewportSize({ width: 390, height: 844 });
    await page.locator('table.tableau-telephone').waitFor();
    const toggleOnPhone = async () => {
      await page.getByRole('button', { name: /^Outils/ }).click();
      await page.getByRole('button', { name: 'Alignement (1)' }).click();
    };
    await toggleOnPhone();
    await page.locator('table.tableau-telephone').waitFor({ state: 'detached' });
    assert.equal(await textAlign(), 'right');
    await snapshot(page, 'alignement-telephone');
    await toggleOnPhone();
    await page.locator('table.tableau-telephone').waitFor();
    await page.setViewportSize({ width: 1280, height: 800 });
  });

  await t.test('the journal screen verifies and copies a hash', async () => {
    const { page, context } = app;
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    await page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: 'Audit' }).click();
    await page.getByRole('heading', { name: "Journal d'audit SHA-256", level: 1 }).waitFor();
    const rows = page.locator('tbody tr');
    await rows.first().waitFor();
    assert.deepEqual(await rows.locator('td:nth-child(3)').allInnerTexts(), ['GENERATION_EXEMPLES', 'INITIALISATION']);
    assert.match(await rows.first().locator('td').first().innerText(), /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/);

    await page.getByRole('button', { name: "Vérifier l'intégrité SHA-256" }).click();
    await page.getByRole('status').getByText('Chaîne SHA-256 intacte (2 entrées).', { exact: true }).waitFor();

    const hashButton = rows.first().getByRole('button');
    const title = await hashButton.getAttribute('title');
    const hash = /^Copier l'empreinte intégrale : ([0-9a-f]{64})$/.exec(title ?? '')?.[1];
    assert.ok(hash, `tooltip: ${title}`);
    assert.equal(await hashButton.innerText(), hash.slice(0, 10));
    await hashButton.click();
    await hashButton.getByText('Copié', { exact: true }).waitFor();
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), hash);
    await snapshot(page, 'journal');
    await hashButton.getByText('Copié', { exact: true }).waitFor({ state: 'detached' });

    // The journal document, in landscape, headed by the verification.
    await page.getByRole('button', { name: 'Aperçu & PDF A4' }).click();
    const viewer = page.getByRole('dialog', { name: /^Visualiseur PDF A4/ });
    await viewer.locator('.a4-feuille.landscape').waitFor();
    assert.match(await viewer.locator('.a4-titre').innerText(), /^Journal d'audit chaîné SHA-256$/i);
    await viewer.getByText('Chaîne SHA-256 intacte (2 entrées).', { exact: true }).waitFor();
    await snapshot(page, 'journal-apercu');
    await viewer.getByRole('button', { name: 'Fermer' }).click();
    await viewer.waitFor({ state: 'detached' });
  });
});
