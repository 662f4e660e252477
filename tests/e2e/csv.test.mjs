// The list's CSV tools through the real host: the listed records written to
// the Documents folder, then the same file imported back as new records.
import assert from 'node:assert/strict';
import { mkdtemp, readFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, test } from 'node:test';
import { loadExamples, ownerAppForFile, removeDir } from './harness.mjs';

const CONVENTIONS = "Conventions d'honoraires & Provisions";

// lexora inherits the environment: its saved files land here.
const documentsDir = await mkdtemp(path.join(tmpdir(), 'lexora-e2e-csv-'));
process.env.LEXORA_DOCUMENTS_DIR = documentsDir;
after(() => removeDir(documentsDir));

const app = ownerAppForFile({ width: 1280, height: 900 });

test('the listed agreements exported as CSV and imported back', async () => {
  const { page } = app;
  await loadExamples(page);
  await page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: CONVENTIONS }).click();
  await page.getByRole('heading', { level: 1, name: CONVENTIONS }).waitFor();
  // The rows arrive after the heading: wait for the three examples.
  await page.waitForFunction(() => document.querySelectorAll('table tbody tr').length === 3);

  await page.getByRole('button', { name: 'CSV', exact: true }).click();
  const exported = page.getByRole('status').filter({ hasText: /^3 ligne\(s\) CSV exportée\(s\)\. Fichier enregistré dans : / });
  await exported.waitFor();
  const saved = /Fichier enregistré dans : (.*\.csv)$/.exec(await exported.locator('p').innerText())[1];
  assert.match(path.basename(saved), /^module4-\d\d-\d\d-\d{4}\.csv$/);
  const bytes = await readFile(saved);
  assert.deepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf]);

  await page.locator('input[type="file"][accept=".csv,text/csv"]').setInputFiles(saved);
  await page.getByRole('status').filter({ hasText: '3 ligne(s) importée(s) depuis le fichier CSV.' }).waitFor();
  await page.waitForFunction(() => document.querySelectorAll('table tbody tr').length === 6);
});

test('an Excel file in Windows-1252 keeps its accents and the message says how it was read', async () => {
  const { page } = app;
  const files = 'Dossiers juridiques & Contentieux';
  await page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: files }).click();
  await page.getByRole('heading', { level: 1, name: files }).waitFor();
  // "CSV (séparateur : point-virgule)" as a French spreadsheet saves it.
  const excel = Buffer.from(
    'Réf. dossier;Client / Justiciable;Statut\r\nDOS-XL-1;Société Générale;Mise en état\r\n',
    'latin1',
  );
  await page.locator('input[type="file"][accept=".csv,text/csv"]').setInputFiles({ name: 'export-excel.csv', mimeType: 'text/csv', buffer: excel });
  await page
    .getByRole('status')
    .filter({ hasText: "1 ligne(s) importée(s) depuis le fichier CSV. Fichier lu en Windows-1252 (encodage d'Excel)." })
    .waitFor();
  const row = page.locator('table tbody tr').filter({ hasText: 'DOS-XL-1' });
  await row.waitFor();
  assert.match(await row.innerText(), /Société Générale[\s\S]*Mise en état/);
});
