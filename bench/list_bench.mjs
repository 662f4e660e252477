// The module 1 list over a large store, in the real interface: how long the
// list takes to load from the host, and how long each keystroke of a search
// takes to reach the screen. Prints figures, never fails.
// Usage: node bench/list_bench.mjs <data folder filled by fill_store>
import { launchBrowser, ownerPage, startLexora } from '../tests/e2e/harness.mjs';

const MODULE_NAME = 'Dossiers juridiques & Contentieux';
// Every record holds "Client / Justiciable <n>": the first keys keep the whole
// list, the last ones narrow it to a few records.
const SEARCH_TEXT = 'justiciable 4217';
const LOADS = 5;
const HOST_CALLS = 5;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 === 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const ms = (value) => `${value.toFixed(1)} ms`;
const range = (values) => `min ${ms(Math.min(...values))}, max ${ms(Math.max(...values))}`;

// Resolves after the frame that follows now has been painted: a task queued
// from requestAnimationFrame runs once that frame's paint is done.
const AFTER_PAINT = `() => new Promise((resolve) => requestAnimationFrame(() => {
  const channel = new MessageChannel();
  channel.port1.onmessage = () => resolve(performance.now());
  channel.port2.postMessage(null);
}))`;

async function openModuleTimed(page) {
  return page.evaluate(
    async ({ name, afterPaint }) => {
      const paint = eval(afterPaint);
      const button = [...document.querySelectorAll('nav[aria-label="Navigation principale"] button')].find((b) =>
        name.startsWith(b.textContent.trim()) || b.textContent.trim().startsWith(name) || b.getAttribute('aria-label') === name,
      );
      const start = performance.now();
      button.click();
      for (;;) {
        const end = await paint();
        if (document.querySelector('table tbody tr')) return end - start;
      }
    },
    { name: MODULE_NAME, afterPaint: AFTER_PAINT },
  );
}

async function hostCallTimed(page) {
  return page.evaluate(async () => {
    const start = performance.now();
    const response = await fetch('/api/hote/lire_table', {
      method: 'POST',
      headers: {
        'Content-Type': 'application/json',
        'X-Lexora-Jeton': sessionStorage.getItem('talmor-jeton-hote'),
        'X-Lexora-Session': sessionStorage.getItem('talmor-session-hote'),
      },
      body: JSON.stringify({ moduleId: 'module1', entrainement: false }),
    });
    const text = await response.text();
    const received = performance.now();
    const rows = JSON.parse(text).resultat.length;
    return { total: performance.now() - start, transfer: received - start, bytes: text.length, rows };
  });
}

async function goHome(page) {
  await page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: 'Accueil' }).click();
  await page.getByRole('heading', { name: /^Tableau de bord/ }).waitFor();
}

// Each key is a real key press; a capture listener stamps its input event
// before the interface sees it and stamps again once the next frame is painted
// (and, on the way, when that frame starts: the script and render share).
async function typeTimed(page) {
  const input = page.getByLabel(`Rechercher dans ${MODULE_NAME}`);
  await input.click();
  await page.evaluate((afterPaint) => {
    const paint = eval(afterPaint);
    window.benchKeys = [];
    document.addEventListener(
      'input',
      () => {
        const start = performance.now();
        let frame = 0;
        requestAnimationFrame(() => {
          frame = performance.now();
        });
        paint().then((end) =>
          window.benchKeys.push({
            toPaint: end - start,
            toFrame: frame - start,
            rows: document.querySelectorAll('table tbody tr').length,
          }),
        );
      },
      { capture: true },
    );
  }, AFTER_PAINT);
  for (const [index, key] of [...SEARCH_TEXT].entries()) {
    await page.keyboard.press(key === ' ' ? 'Space' : key);
    await page.waitForFunction((n) => window.benchKeys.length === n, index + 1);
  }
  return page.evaluate(() => window.benchKeys);
}

async function main() {
  const dataDir = process.argv[2];
  if (!dataDir) {
    console.log('usage: node bench/list_bench.mjs <data folder>');
    return;
  }
  const lexora = await startLexora(dataDir);
  const browser = await launchBrowser();
  try {
    const { page } = await ownerPage(browser, lexora.url, { width: 1366, height: 900 });

    const loads = [];
    for (let n = 0; n < LOADS; ++n) {
      loads.push(await openModuleTimed(page));
      await goHome(page);
    }
    const calls = [];
    for (let n = 0; n < HOST_CALLS; ++n) calls.push(await hostCallTimed(page));

    await openModuleTimed(page);
    const keys = await typeTimed(page);

    const { rows, bytes } = calls[0];
    console.log(`module 1 list: ${rows} records, lire_table answer ${(bytes / 1e6).toFixed(1)} MB`);
    console.log(`opening the module until the list is painted: median ${ms(median(loads))} (${range(loads)}, ${LOADS} openings)`);
    const totals = calls.map((call) => call.total);
    console.log(
      `lire_table alone (fetch, body received and parsed): median ${ms(median(totals))} (${range(totals)}), ` +
        `of which until the body is received: median ${ms(median(calls.map((call) => call.transfer)))}`,
    );
    const toPaint = keys.map((key) => key.toPaint);
    console.log(
      `search "${SEARCH_TEXT}" typed key by key, input event to next paint: median ${ms(median(toPaint))} ` +
        `(${range(toPaint)}; aim < 16 ms), input event to frame start: median ${ms(median(keys.map((key) => key.toFrame)))}`,
    );
    console.log(`  per key (ms to paint / rows drawn): ${keys.map((key, i) => `${SEARCH_TEXT[i]}:${key.toPaint.toFixed(1)}/${key.rows}`).join(' ')}`);
  } finally {
    await browser.close();
    await lexora.stop();
  }
}

main().catch((error) => {
  console.log(`list benchmark stopped: ${error.message}`);
});
