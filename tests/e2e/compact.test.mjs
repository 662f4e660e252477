// The phone-sized list: short column labels and the totals row.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launchBrowser, lexoraOnFreshData, loadExamples, ownerPage, snapshot } from './harness.mjs';

let browser;
let lexora;
let context;
let page;
before(async () => {
  browser = await launchBrowser();
  lexora = await lexoraOnFreshData();
  ({ context, page } = await ownerPage(browser, lexora.url, { width: 390, height: 844 }));
});
after(async () => {
  await context?.close();
  await browser?.close();
  await lexora?.close();
});

test('module 3 on a 390 px window shows three short columns and the total of the examples', async () => {
  await loadExamples(page);
  await page.getByRole('button', { name: 'Consultations', exact: true }).click();
  await page.getByRole('heading', { level: 1, name: 'Consultations juridiques' }).waitFor();

  const totals = page.getByRole('row').filter({ hasText: 'Total (3)' });
  await totals.waitFor();
  const headers = (await page.getByRole('columnheader').allInnerTexts()).map((text) => text.trim());
  assert.deepEqual(
    headers.slice(1, 4).map((text) => text.replace(/[▲▼]/g, '').trim()),
    ['Réf.', 'Tarif', 'Statut'],
  );

  const text = (await totals.innerText()).replace(/[\s\u00a0\u202f]+/g, ' ');
  assert.ok(text.includes('60 000 FCFA'), text);
  await snapshot(page, 'consultations-390');
});
