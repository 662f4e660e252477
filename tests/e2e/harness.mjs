// Starts a real `lexora --serve` on a throw-away data folder and drives it
// through Debian's Chromium.
import { spawn } from 'node:child_process';
import { mkdir, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { after, before } from 'node:test';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));

export const LEXORA_BINARY = process.env.LEXORA_BINARY ?? path.resolve(here, '../../build/src/lexora');

const CHROMIUM_ARGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

const ADDRESS_TIMEOUT_MS = 20_000;
const STOP_TIMEOUT_MS = 5_000;

export function freshDataDir() {
  return mkdtemp(path.join(tmpdir(), 'lexora-e2e-'));
}

export function removeDir(dir) {
  return rm(dir, { recursive: true, force: true });
}

// Resolves once lexora printed its address; `url` carries the launch token.
// `env` is the process's environment (this one's unless told otherwise).
export async function startLexora(dataDir, env = process.env) {
  const child = spawn(LEXORA_BINARY, ['--serve', '--donnees', dataDir], { stdio: ['ignore', 'pipe', 'pipe'], env });
  let stderr = '';
  child.stderr.setEncoding('utf8');
  child.stderr.on('data', (chunk) => {
    stderr += chunk;
  });
  // The reader stays open so later output never fills the pipe.
  const lines = createInterface({ input: child.stdout });
  const exited = new Promise((resolve) => child.once('exit', resolve));

  const firstLine = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`lexora printed no address within ${ADDRESS_TIMEOUT_MS} ms`)), ADDRESS_TIMEOUT_MS);
    lines.once('line', (line) => {
      clearTimeout(timer);
      resolve(line.trim());
    });
    child.once('error', (error) => {
      clearTimeout(timer);
      reject(error);
    });
    exited.then((code) => {
      clearTimeout(timer);
      reject(new Error(`lexora exited (code ${code}) before printing its address: ${stderr}`));
    });
  });

  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null) {
      child.kill('SIGTERM');
      const timer = setTimeout(() => child.kill('SIGKILL'), STOP_TIMEOUT_MS);
      await exited;
      clearTimeout(timer);
    }
    lines.close();
  };

  let url;
  try {
    url = await firstLine;
  } catch (error) {
    await stop();
    throw error;
  }
  if (!/^http:\/\/127\.0\.0\.1:\d+\/#jeton=[0-9a-f]+$/.test(url)) {
    await stop();
    throw new Error(`unexpected first line: ${url}`);
  }
  return { url, stop, stderr: () => stderr };
}

// Playwright gives Chromium a fresh temporary --user-data-dir of its own and
// removes it on close.
export function launchBrowser() {
  return chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: CHROMIUM_ARGS });
}

// Screenshots for a person to look at, written only when E2E_SCREENSHOTS
// names a folder.
export async function snapshot(page, name) {
  const folder = process.env.E2E_SCREENSHOTS;
  if (!folder) return;
  await mkdir(folder, { recursive: true });
  await page.screenshot({ path: path.join(folder, `${name}.png`), fullPage: true });
}

export const OWNER_PIN = '042917';

// One lexora on its own throw-away data folder, shared by the scenarios of a
// test file; `close` stops it and wipes the folder.
export async function lexoraOnFreshData(env = process.env) {
  const dataDir = await freshDataDir();
  let lexora;
  try {
    lexora = await startLexora(dataDir, env);
  } catch (error) {
    await removeDir(dataDir);
    throw error;
  }
  return {
    url: lexora.url,
    close: async () => {
      await lexora.stop();
      await removeDir(dataDir);
    },
  };
}

// A new browser window, in French.
export async function browserWindow(browser, viewport) {
  const context = await browser.newContext({ viewport, locale: 'fr-FR' });
  // A missing element fails the scenario in seconds rather than half a minute.
  context.setDefaultTimeout(10_000);
  return context;
}

// A new browser window on lexora's first run: creates the owner with the
// assistant's default settings and resolves once the home screen shows.
export async function ownerPage(browser, url, viewport) {
  const context = await browserWindow(browser, viewport);
  const page = await context.newPage();
  await page.goto(url);
  await page.getByLabel('Code PIN personnel (6 chiffres) *').fill(OWNER_PIN);
  await page.getByRole('button', { name: 'Créer le compte et démarrer' }).click();
  await page.getByRole('heading', { name: 'Tableau de bord — Mon Entreprise' }).waitFor();
  return { page, context };
}

// Types into an input the way a person does: empties it with the keyboard,
// then presses each key, so masks and number formatting see real keystrokes.
export async function typeInto(input, keys) {
  await input.click();
  await input.press('Control+A');
  await input.press('Backspace');
  await input.pressSequentially(keys);
}

export async function loadExamples(page) {
  await page.getByRole('button', { name: 'Charger des exemples (5 modules)' }).click();
  await page.getByRole('button', { name: 'Charger des exemples (5 modules)' }).waitFor({ state: 'detached' });
}

// The number on the home screen's "Total enregistrements" card.
export async function homeTotal(page) {
  const card = page.getByText('Total enregistrements', { exact: true }).locator('xpath=..');
  const value = card.locator('.carte-valeur').filter({ hasText: /^\d+$/ });
  await value.waitFor();
  return Number(await value.innerText());
}

// One lexora on a fresh folder, a browser and the owner's page, shared by the
// tests of one file; `app.page` is there once the file's set-up has run.
export function ownerAppForFile(viewport) {
  const app = {};
  before(async () => {
    app.browser = await launchBrowser();
    app.lexora = await lexoraOnFreshData();
    Object.assign(app, await ownerPage(app.browser, app.lexora.url, viewport));
  });
  after(async () => {
    await app.context?.close();
    await app.browser?.close();
    await app.lexora?.close();
  });
  return app;
}

// The team scenarios' set-up, shared by the tests of one file: a lexora whose
// local-network server listens on loopback only, a browser, and the owner's
// page (`app.owner`) with the examples loaded. `app.collaboratorWindow()`
// opens another browser window, closed with the rest.
export function teamAppForFile(viewport) {
  const windows = [];
  const app = {
    async collaboratorWindow() {
      const context = await browserWindow(app.browser, viewport);
      windows.push(context);
      return context;
    },
  };
  before(async () => {
    app.browser = await launchBrowser();
    app.lexora = await lexoraOnFreshData({ ...process.env, LEXORA_WIFI_ADDRESS: '127.0.0.1' });
    ({ page: app.owner } = await ownerPage(app.browser, app.lexora.url, viewport));
    await loadExamples(app.owner);
  });
  after(async () => {
    for (const context of windows) await context.close();
    await app.browser?.close();
    await app.lexora?.close();
  });
  return app;
}
