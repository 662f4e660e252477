// Time of one collaborator credential hash (PBKDF2-HMAC-SHA-256, 600 000
// iterations) in Debian's Chromium with a phone-sized page: the JavaScript
// derivation on a plain-http LAN address (no WebCrypto `subtle` there), and
// WebCrypto on a secure page (loopback). Prints figures; never fails a build.
//   node bench/pbkdf2_browser.mjs [runs]
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { networkInterfaces } from 'node:os';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const ts = createRequire(path.join(root, 'ui/package.json'))('typescript');
const { chromium } = createRequire(path.join(root, 'tests/e2e/package.json'))('playwright-core');

const runs = Number(process.argv[2] ?? 3);
const source = readFileSync(path.join(root, 'ui/src/secondary/credential_hash.ts'), 'utf8');
const module = ts.transpileModule(source, { compilerOptions: { target: ts.ScriptTarget.ES2022, module: ts.ModuleKind.ESNext } }).outputText;

const PAGE = `<!doctype html><meta name="viewport" content="width=device-width, initial-scale=1"><title>PBKDF2</title>
<script type="module">
  import { hashSecret, newSaltHex } from '/credential_hash.js';
  window.measure = async () => {
    const salt = newSaltHex();
    const start = performance.now();
    await hashSecret('123456', salt);
    return performance.now() - start;
  };
  window.ready = true;
</script>`;

const server = createServer((request, response) => {
  const javascript = request.url === '/credential_hash.js';
  response.writeHead(javascript || request.url === '/' ? 200 : 404, {
    'Content-Type': javascript ? 'text/javascript' : 'text/html; charset=utf-8',
    'Cache-Control': 'no-store',
  });
  response.end(javascript ? module : PAGE);
});
await new Promise((resolve) => server.listen(0, '0.0.0.0', resolve));
const { port } = server.address();

const lanAddress = Object.values(networkInterfaces())
  .flat()
  .find((entry) => entry && entry.family === 'IPv4' && !entry.internal)?.address;

const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function measure(host, label, slowDown) {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  const page = await context.newPage();
  if (slowDown > 1) {
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: slowDown });
  }
  await page.goto(`http://${host}:${port}/`);
  await page.waitForFunction(() => window.ready === true);
  const subtle = await page.evaluate(() => typeof crypto.subtle !== 'undefined');
  const times = [];
  for (let run = 0; run < runs; run += 1) times.push(await page.evaluate(() => window.measure()));
  await context.close();
  const way = subtle ? 'WebCrypto' : 'JavaScript';
  const cpu = slowDown > 1 ? `, CPU slowed ${slowDown}x` : '';
  console.log(`${label} (${way}${cpu}): median ${median(times).toFixed(0)} ms over ${runs} runs [${times.map((t) => t.toFixed(0)).join(', ')}]`);
}

try {
  if (lanAddress === undefined) console.log('no LAN address: the plain-http page cannot be measured');
  else {
    await measure(lanAddress, `http://${lanAddress} (plain http)`, 1);
    await measure(lanAddress, `http://${lanAddress} (plain http)`, 4);
  }
  await measure('127.0.0.1', 'http://127.0.0.1 (secure context)', 1);
  await measure('127.0.0.1', 'http://127.0.0.1 (secure context)', 4);
} finally {
  await browser.close();
  server.close();
}
