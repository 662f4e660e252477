// The practice's templates through the real host: a .docx added on the
// "Modèles de documents" screen, then a document made from the first example
// file with its client and reference filled in, opened, and converted to PDF.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmod, mkdtemp, readdir, readFile, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, test } from 'node:test';
import { loadExamples, ownerAppForFile, removeDir, snapshot } from './harness.mjs';
import { rowOf, sideBar } from './screens.mjs';

const FILES = 'Dossiers juridiques & Contentieux';
const PDF_TIMEOUT_MS = 120_000;

// lexora inherits the environment: its saved files land here, and the
// desktop's opener is a stand-in that notes what it was asked to open.
const documentsDir = await mkdtemp(path.join(tmpdir(), 'lexora-e2e-modeles-'));
const openedLog = path.join(documentsDir, 'ouverts.txt');
const fakeBin = path.join(documentsDir, 'bin');
execFileSync('mkdir', ['-p', fakeBin]);
await writeFile(path.join(fakeBin, 'xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$1" >> '${openedLog}'\n`);
await chmod(path.join(fakeBin, 'xdg-open'), 0o755);
process.env.LEXORA_DOCUMENTS_DIR = documentsDir;
process.env.PATH = `${fakeBin}:${process.env.PATH}`;
after(() => removeDir(documentsDir));

// A .docx whose client placeholder Word split over two runs, with the
// reference in a table, a question and the organisation in the header.
function letterTemplate() {
  const script = String.raw`
import io, sys, zipfile
W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
parts = {
 '[Content_Types].xml': '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/><Override PartName="/word/header1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"/></Types>',
 '_rels/.rels': '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>',
 'word/_rels/document.xml.rels': '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml"/></Relationships>',
 'word/header1.xml': '<?xml version="1.0" encoding="UTF-8"?><w:hdr ' + W + '><w:p><w:r><w:t>{{cabinet.nom}} - {{cabinet.ville}}</w:t></w:r></w:p></w:hdr>',
 'word/document.xml': '<?xml version="1.0" encoding="UTF-8"?><w:document ' + W + '><w:body>'
   '<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">Lettre à {{clie</w:t></w:r><w:r><w:t>nt_nom}}</w:t></w:r></w:p>'
   '<w:tbl><w:tr><w:tc><w:p><w:r><w:t>Réf. {{code_dossier}}</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>Le {{aujourdhui_long}}</w:t></w:r></w:p></w:tc></w:tr></w:tbl>'
   '<w:p><w:r><w:t>Objet : {{?Objet du courrier}} {{signature_manuscrite}}</w:t></w:r></w:p>'
   '<w:sectPr><w:headerReference w:type="default" r:id="rId1"/></w:sectPr></w:body></w:document>',
}
out = io.BytesIO()
with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as archive:
    for name, text in parts.items():
        archive.writestr(name, text)
sys.stdout.buffer.write(out.getvalue())
`;
  return execFileSync('python3', ['-c', script]);
}

function documentXml(file) {
  const script = "import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); print(z.read('word/document.xml').decode())";
  return execFileSync('python3', ['-c', script, file]).toString();
}

async function findFile(folder, name) {
  for (const entry of await readdir(folder, { withFileTypes: true, recursive: true })) {
    if (entry.isFile() && entry.name === name) return path.join(entry.parentPath ?? entry.path, entry.name);
  }
  return null;
}

async function waitForFile(folder, name, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const found = await findFile(folder, name);
    if (found !== null) return found;
    if (Date.now() > deadline) throw new Error(`${name} not written within ${timeoutMs} ms`);
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
}

const app = ownerAppForFile({ width: 1280, height: 900 });

test('a template added on its screen lists its placeholders known and unknown apart', async () => {
  const { page } = app;
  await loadExamples(page);
  await sideBar(page).getByRole('button', { name: 'Modèles', exact: true }).click();
  await page.getByRole('heading', { level: 1, name: 'Modèles de documents' }).waitFor();
  await page.locator('input[type="file"][accept^=".docx"]').setInputFiles({
    name: 'Lettre au client.docx',
    mimeType: 'application/vnd.openxmlformats-officedocument.wordprocessingml.document',
    buffer: letterTemplate(),
  });
  await page.getByRole('status').filter({ hasText: 'Modèle ajouté : Lettre au client.docx.' }).waitFor();
  const card = page.locator('.modele-carte', { hasText: 'Lettre au client.docx' });
  assert.match(await card.locator('.modele-reperes-connus').innerText(), /\{\{client_nom\}\}[\s\S]*\{\{code_dossier\}\}/);
  assert.equal((await card.locator('.modele-reperes-inconnus').innerText()).includes('{{signature_manuscrite}}'), true);
  await snapshot(page, 'modeles-ecran');
});

test('a document made from DOS-LEX-2026-01 carries its client and reference, opened and in PDF', async () => {
  const { page } = app;
  await sideBar(page).getByRole('button', { name: FILES }).click();
  await page.getByRole('heading', { level: 1, name: FILES }).waitFor();
  await rowOf(page, 'DOS-LEX-2026-01').getByRole('button', { name: 'Modifier', exact: true }).click();
  await page.getByRole('button', { name: 'Document depuis un modèle' }).click();
  const dialog = page.getByRole('dialog', { name: 'Document depuis un modèle' });
  await dialog.getByRole('radio', { name: 'Lettre au client.docx' }).waitFor();
  await dialog.getByRole('textbox', { name: 'Objet du courrier' }).fill('Relance des pièces');
  await dialog.getByRole('checkbox', { name: 'Aussi en PDF' }).check();
  await snapshot(page, 'modeles-dialogue');
  await dialog.getByRole('button', { name: 'Créer le document' }).click();
  const status = dialog.getByRole('status').filter({ hasText: 'Document créé : ' });
  await status.waitFor();
  assert.match(await status.innerText(), /Repères inconnus laissés tels quels : \{\{signature_manuscrite\}\}\./);
  await snapshot(page, 'modeles-document-cree');

  const name = 'DOS-LEX-2026-01 - Lettre au client.docx';
  const saved = await findFile(documentsDir, name);
  assert.notEqual(saved, null);
  const xml = documentXml(saved);
  for (const expected of ['Lettre à M. Serge Mabiala', 'Réf. DOS-LEX-2026-01', 'Objet : Relance des pièces {{signature_manuscrite}}']) {
    assert.equal(xml.includes(expected), true, expected);
  }
  assert.equal((await readFile(openedLog, 'utf8')).trim(), saved);

  const pdf = await waitForFile(documentsDir, 'DOS-LEX-2026-01 - Lettre au client.pdf', PDF_TIMEOUT_MS);
  const text = execFileSync('pdftotext', ['-layout', pdf, '-']).toString();
  assert.match(text, /Lettre à M\. Serge Mabiala/);
  assert.match(text, /Réf\. DOS-LEX-2026-01/);
});
