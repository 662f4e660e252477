// Sample documents of the real program for the README: a fresh lexora, an
// owner whose settings carry a logo, a signature and a stamp, the examples, and
// six PDFs saved through `enregistrer_pdf`, then a module certificate and the
// diploma saved through `enregistrer_certificat`, whose pages become PNGs in
// docs/documents/. Run: bash scripts/document_samples.sh
import { execFileSync } from 'node:child_process';
import { mkdir, mkdtemp, readdir, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { deflateSync } from 'node:zlib';
import { freshDataDir, OWNER_PIN, removeDir, startLexora } from './harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
// SAMPLES_OUTPUT and SAMPLES_DPI let a reviewer look at the pages larger elsewhere.
const outputDir = process.env.SAMPLES_OUTPUT ?? path.resolve(here, '../../docs/documents');
const RESOLUTION_DPI = process.env.SAMPLES_DPI ?? '70';

// --- Small RGBA PNGs drawn pixel by pixel ---

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

// `pixel(x, y)` answers [r, g, b, a].
function pngDataUrl(width, height, pixel) {
  const raw = Buffer.alloc((width * 4 + 1) * height);
  for (let y = 0; y < height; y += 1) {
    const row = y * (width * 4 + 1);
    for (let x = 0; x < width; x += 1) raw.set(pixel(x, y), row + 1 + x * 4);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 6, 0, 0, 0], 8);
  const png = Buffer.concat([
    Buffer.from('\x89PNG\r\n\x1a\n', 'latin1'),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(raw)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
  return `data:image/png;base64,${png.toString('base64')}`;
}

const BLUE = [29, 63, 145, 255];
const GOLD = [232, 168, 8, 255];
const INK = [20, 40, 120, 255];
const CLEAR = [255, 255, 255, 0];

// A wide logo: a blue plate with a gold band and a white scale.
function logo() {
  return pngDataUrl(240, 120, (x, y) => {
    if (y >= 96) return GOLD;
    const beam = y >= 30 && y <= 34 && x >= 70 && x <= 170;
    const post = x >= 118 && x <= 122 && y >= 24 && y <= 80;
    const base = y >= 78 && y <= 82 && x >= 95 && x <= 145;
    const pan = (cx) => y >= 50 && y <= 56 && Math.abs(x - cx) <= 22 - (y - 50) * 2;
    return beam || post || base || pan(80) || pan(160) ? [255, 255, 255, 255] : BLUE;
  });
}

// A handwritten-looking stroke on a transparent ground.
function signature() {
  return pngDataUrl(300, 120, (x, y) => {
    const curve = 60 + 30 * Math.sin(x / 18) * Math.cos(x / 47);
    const underline = x > 40 && x < 270 && Math.abs(y - (100 - x / 30)) < 1.6;
    return Math.abs(y - curve) < 2.4 || underline ? INK : CLEAR;
  });
}

// A round stamp: two blue rings and a star, transparent around.
function stamp() {
  return pngDataUrl(160, 160, (x, y) => {
    const r = Math.hypot(x - 80, y - 80);
    const angle = Math.atan2(y - 80, x - 80);
    const star = r < 22 + 12 * Math.cos(5 * angle);
    const rings = (r > 72 && r < 78) || (r > 58 && r < 61);
    return rings || star ? [29, 63, 145, 200] : CLEAR;
  });
}

// --- The host, called as the interface calls it ---

function hostClient(url) {
  const base = new URL(url);
  const token = new URLSearchParams(base.hash.slice(1)).get('jeton');
  let session;
  return {
    set session(value) {
      session = value;
    },
    async call(command, body = {}) {
      const response = await fetch(new URL(`/api/hote/${command}`, base.origin), {
        method: 'POST',
        headers: {
          'Content-Type': 'application/json',
          'X-Lexora-Jeton': token,
          ...(session ? { 'X-Lexora-Session': session } : {}),
        },
        body: JSON.stringify(body),
      });
      const answer = await response.json();
      if (!answer.ok) throw new Error(`${command}: ${response.status} ${answer.erreur}`);
      return answer.resultat;
    },
  };
}

const STRUCTURE = {
  nomOrganisme: 'Cabinet Maître Exemple',
  paysCode: 'CG',
  devise: 'FCFA',
  mentionsDroite: 'République du Congo\nDevise : FCFA (XAF)',
  villeSignature: 'Brazzaville',
  signataireFonction: 'Avocat au Barreau de Brazzaville',
  signataireTitre: 'Maître',
  signataireNom: 'Jean Exemple',
  afficherLogo: true,
  logoDataUrl: logo(),
  apposerSignature: true,
  signatureDataUrl: signature(),
  apposerCachet: true,
  cachetDataUrl: stamp(),
};

// Module 1's list as a user may have set it: one column centred, one cell
// right-aligned and at the top, comfortable spacing; `columns` are the list's
// field keys.
function listAlignment(firstRecordId, columns) {
  return {
    densiteGlobale: 'confort',
    colonnes: { [columns[3]]: { h: 'center' } },
    cellules: { [`${firstRecordId}::${columns[2]}`]: { h: 'right', v: 'top' } },
  };
}

function pageCount(pdf) {
  const info = execFileSync('pdfinfo', [pdf], { encoding: 'utf8' });
  return Number(/^Pages:\s+(\d+)/m.exec(info)[1]);
}

function toPng(pdf, name, page) {
  execFileSync('pdftoppm', ['-r', RESOLUTION_DPI, '-png', '-f', String(page), '-l', String(page), '-singlefile', pdf, path.join(outputDir, name)]);
}

async function main() {
  const dataDir = await freshDataDir();
  const documentsDir = await mkdtemp(path.join(tmpdir(), 'lexora-samples-'));
  // lexora inherits the environment: its saved files land there.
  process.env.LEXORA_DOCUMENTS_DIR = documentsDir;
  const lexora = await startLexora(dataDir);
  try {
    const host = hostClient(lexora.url);
    const owner = await host.call('creer_proprietaire', { identifiant: 'proprietaire', pin: OWNER_PIN, structure: STRUCTURE });
    host.session = owner.session;
    await host.call('charger_exemples');
    const context = await host.call('lire_contexte');
    const module1 = context.modules.find((module) => module.id === 'module1');
    const records1 = await host.call('lire_table', { moduleId: 'module1', entrainement: false });
    const records4 = await host.call('lire_table', { moduleId: 'module4', entrainement: false });
    const ids1 = records1.map((record) => record.id);

    const samples = [
      { name: 'fiche-convention', request: { document: 'module', moduleId: 'module4', typeDocument: 'fiche', ids: [records4[0].id], orientation: 'portrait', entrainement: false } },
      { name: 'liste-dossiers', request: { document: 'module', moduleId: 'module1', typeDocument: 'liste', ids: ids1, orientation: 'landscape', alignement: listAlignment(ids1[0], module1.colonnes), entrainement: false } },
      { name: 'fiche-vierge-dossiers', request: { document: 'module', moduleId: 'module1', typeDocument: 'vierge', orientation: 'landscape', entrainement: false } },
      { name: 'synthese', request: { document: 'synthese' } },
      { name: 'journal', request: { document: 'journal', verifie: true } },
      { name: 'guide', request: { document: 'guide' } },
    ];
    await mkdir(outputDir, { recursive: true });
    for (const old of await readdir(outputDir)) if (old.endsWith('.png')) await rm(path.join(outputDir, old));
    for (const { name, request } of samples) {
      const saved = await host.call('enregistrer_pdf', { ...request, action: 'enregistrer' });
      toPng(saved.chemin, name, 1);
      const pages = pageCount(saved.chemin);
      if (pages > 1) toPng(saved.chemin, `${name}-derniere-page`, pages);
      console.log(`${name}: ${pages} page(s), ${saved.nomFichier}`);
    }
    // Every module passed (the right options are the 1st, 2nd, 2nd, 1st and 2nd),
    // then a module's certificate and the diploma in their own layout.
    for (const module of context.modules) {
      await host.call('noter_evaluation', { moduleId: module.id, reponses: { q1: 0, q2: 1, q3: 1, q4: 0, q5: 1 } });
    }
    const titles = [
      { name: 'certificat', request: { nature: 'certificat', moduleId: 'module3' } },
      { name: 'diplome', request: { nature: 'diplome' } },
    ];
    for (const { name, request } of titles) {
      const saved = await host.call('enregistrer_certificat', { ...request, action: 'enregistrer' });
      toPng(saved.chemin, name, 1);
      console.log(`${name}: ${pageCount(saved.chemin)} page(s), ${saved.nomFichier}`);
    }
    console.log((await readdir(outputDir)).sort().join('\n'));
  } finally {
    await lexora.stop();
    await removeDir(dataDir);
    await removeDir(documentsDir);
  }
}

await main();
