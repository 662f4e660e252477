// Time from starting lexora on an empty data folder to the owner set-up
// assistant being painted in the browser; prints the median of five runs.
// The browser is started beforehand: only the application's share is timed.
import { performance } from 'node:perf_hooks';
import { freshDataDir, launchBrowser, removeDir, startLexora } from './harness.mjs';

const RUNS = 5;

async function oneRun(browser) {
  const dataDir = await freshDataDir();
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  const started = performance.now();
  const app = await startLexora(dataDir);
  try {
    await page.goto(app.url);
    await page.getByText("Initialisation de l'appareil maître", { exact: true }).waitFor();
    // Two animation frames: the first one after the text exists is the one painted.
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    return performance.now() - started;
  } finally {
    await context.close();
    await app.stop();
    await removeDir(dataDir);
  }
}

const browser = await launchBrowser();
try {
  const times = [];
  for (let run = 0; run < RUNS; run += 1) times.push(await oneRun(browser));
  const sorted = [...times].sort((a, b) => a - b);
  const median = sorted[Math.floor(RUNS / 2)];
  console.log(`runs (ms): ${times.map((ms) => ms.toFixed(0)).join(', ')}`);
  console.log(`start-up to assistant painted, median of ${RUNS}: ${median.toFixed(0)} ms`);
} finally {
  await browser.close();
}
