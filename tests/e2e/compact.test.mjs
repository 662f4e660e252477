// The phone-sized list: short column labels and the totals row.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { loadExamples, ownerAppForFile, snapshot } from './harness.mjs';

const app = ownerAppForFile({ width: 390, height: 844 });

test('module 3 on a 390 px window shows three short columns and the total of the examples', async () => {
  await loadExamples(app.page);
  await app.page.getByRole('button', { name: 'Consultations', exact: true }).click();
  await app.page.getByRole('heading', { level: 1, name: 'Consultations juridiques' }).waitFor();

  const totals = app.page.getByRole('row').filter({ hasText: 'Total (3)' });
  await totals.waitFor();
  const headers = (await app.page.getByRole('columnheader').allInnerTexts()).map((text) => text.trim());
  assert.deepEqual(
    headers.slice(1, 4).map((text) => text.replace(/[▲▼]/g, '').trim()),
    ['Réf.', 'Tarif', 'Statut'],
  );

  const text = (await totals.innerText()).replace(/[\s\u00a0\u202f]+/g, ' ');
  assert.ok(text.includes('60 000 FCFA'), text);
  await snapshot(app.page, 'consultations-390');
});
