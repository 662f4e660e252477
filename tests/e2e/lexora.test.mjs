// The owner's first run, the session lock and the home dashboard, through a
// real lexora process and a real browser.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { freshDataDir, launchBrowser, removeDir, snapshot, startLexora } from './harness.mjs';

const APP_NAME = 'TALMOR Lexora Pro';
const PIN = '042917';
const MODULE_NAMES = [
  'Dossiers juridiques & Contentieux',
  'Audiences, Rôles & Délais',
  'Consultations juridiques',
  "Conventions d'honoraires & Provisions",
  'Actes, Conclusions & Pièces',
];

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

// One lexora on a fresh data folder, stopped and wiped when the test ends.
async function lexoraFor(t) {
  const dataDir = await freshDataDir();
  const app = { dataDir, current: await startLexora(dataDir) };
  app.restart = async () => {
    await app.current.stop();
    app.current = await startLexora(dataDir);
    return app.current.url;
  };
  t.after(async () => {
    await app.current.stop();
    await removeDir(dataDir);
  });
  return app;
}

async function newPage(t, viewport) {
  const context = await browser.newContext({ viewport, locale: 'fr-FR' });
  t.after(() => context.close());
  return context.newPage();
}

function homeTitle(page, structure) {
  return page.getByRole('heading', { name: `Tableau de bord — ${structure}` });
}

async function expectLockScreen(page, reason) {
  await page.getByText(reason, { exact: true }).waitFor();
  await page.getByLabel('Code PIN (6 chiffres) *').waitFor();
  await page.getByRole('button', { name: "Déverrouiller l'application" }).waitFor();
}

async function typeOnKeypad(page, pin) {
  for (const digit of pin) await page.getByRole('button', { name: digit, exact: true }).click();
}

test('first run, reload, lock, unlock, examples and restart (1280 × 800)', async (t) => {
  const app = await lexoraFor(t);
  const page = await newPage(t, { width: 1280, height: 800 });
  await page.goto(app.current.url);

  await t.test('the first run opens the owner set-up assistant', async () => {
    await page.getByRole('heading', { name: APP_NAME }).waitFor();
    await page.getByText("Initialisation de l'appareil maître", { exact: true }).waitFor();
    assert.equal(await page.getByLabel('Identifiant du Propriétaire *').inputValue(), 'proprietaire');
    assert.equal(await page.getByLabel('Pays et devise (CFA / RDC hors ligne) *').inputValue(), 'CG');
    await snapshot(page, 'assistant-1280-etape-1');
  });

  await t.test('the PIN field keeps digits only and fewer than six are refused', async () => {
    await page.getByLabel('Code PIN personnel (6 chiffres) *').fill('12a4');
    assert.equal(await page.getByLabel('Code PIN personnel (6 chiffres) *').inputValue(), '124');
    await page.getByRole('button', { name: 'Créer le compte et démarrer' }).click();
    await page.getByText('Le code PIN doit comporter exactement 6 chiffres.', { exact: true }).waitFor();
  });

  await t.test('a reload on step 2 brings the typed values back, not the PIN', async () => {
    await page.getByLabel('Code PIN personnel (6 chiffres) *').fill(PIN);
    await page.getByRole('button', { name: 'Configurer ma structure' }).click();
    assert.equal(await page.getByLabel('Fonction du signataire').inputValue(), 'Le Directeur');
    await page.getByLabel('Nom de votre structure').fill('Cabinet Ngoma & Associés');
    await page.getByLabel('Nom complet du signataire').fill('Me Jean Ngoma');
    await snapshot(page, 'assistant-1280-etape-2');
    const draft = await page.evaluate(() => localStorage.getItem('talmor-assistant-draft-v1'));
    assert.ok(!draft.includes(PIN), 'the PIN stays out of the draft');
    await page.reload();
    assert.equal(await page.getByLabel('Nom de votre structure').inputValue(), 'Cabinet Ngoma & Associés');
    assert.equal(await page.getByLabel('Nom complet du signataire').inputValue(), 'Me Jean Ngoma');
    await page.getByRole('button', { name: 'Précédent' }).click();
    assert.equal(await page.getByLabel('Code PIN personnel (6 chiffres) *').inputValue(), '');
  });

  await t.test('creating the owner opens the home screen', async () => {
    await page.getByLabel('Code PIN personnel (6 chiffres) *').fill(PIN);
    await page.getByRole('button', { name: 'Créer le compte et démarrer' }).click();
    await homeTitle(page, 'Cabinet Ngoma & Associés').waitFor();
    assert.equal(await page.evaluate(() => localStorage.getItem('talmor-assistant-draft-v1')), null);
  });

  await t.test('a reload keeps the session open', async () => {
    await page.reload();
    await homeTitle(page, 'Cabinet Ngoma & Associés').waitFor();
    assert.equal(await page.getByLabel('Code PIN (6 chiffres) *').count(), 0);
  });

  await t.test('"Verrouiller la session" shows the lock screen', async () => {
    await page.getByRole('button', { name: 'Verrouiller la session' }).first().click();
    await expectLockScreen(page, 'Session verrouillée manuellement.');
    assert.equal(await page.getByLabel('Compte *').inputValue(), 'proprietaire');
    await snapshot(page, 'verrouillage-1280');
  });

  await t.test('a wrong PIN is refused and the field emptied', async () => {
    await page.getByLabel('Code PIN (6 chiffres) *').fill('999999');
    await page.getByRole('button', { name: "Déverrouiller l'application" }).click();
    await page.getByText('Code PIN incorrect. Veuillez réessayer.', { exact: true }).waitFor();
    await page.getByText('Code PIN erroné — saisissez vos 6 chiffres', { exact: true }).waitFor();
    assert.equal(await page.getByLabel('Code PIN (6 chiffres) *').inputValue(), '');
    await snapshot(page, 'verrouillage-1280-erreur');
  });

  await t.test('the right PIN on the keypad opens the home screen', async () => {
    await typeOnKeypad(page, PIN);
    await page.getByText('6 / 6 chiffres saisis — prêt à déverrouiller', { exact: true }).waitFor();
    await page.getByRole('button', { name: 'OK', exact: true }).click();
    await homeTitle(page, 'Cabinet Ngoma & Associés').waitFor();
  });

  await t.test('loading the examples gives 15 records, 3 per module', async () => {
    await page.getByRole('button', { name: 'Charger des exemples (5 modules)' }).click();
    await assertHomeCounts(page, 15, 3);
    assert.equal(await page.getByRole('button', { name: 'Charger des exemples (5 modules)' }).count(), 0);
    await snapshot(page, 'accueil-1280-exemples');
  });

  await t.test('a restart of the application asks for the PIN again', async () => {
    await page.goto(await app.restart());
    await expectLockScreen(page, 'Saisissez votre code PIN à 6 chiffres pour accéder à vos données locales.');
    await page.getByLabel('Code PIN (6 chiffres) *').fill(PIN);
    await page.keyboard.press('Enter');
    await homeTitle(page, 'Cabinet Ngoma & Associés').waitFor();
    await assertHomeCounts(page, 15, 3);
  });
});

test('phone-sized window (390 × 844): set-up, bottom bar, lock', async (t) => {
  const app = await lexoraFor(t);
  const page = await newPage(t, { width: 390, height: 844 });
  await page.goto(app.current.url);

  await page.getByText("Initialisation de l'appareil maître", { exact: true }).waitFor();
  await snapshot(page, 'assistant-390-etape-1');
  await page.getByLabel('Code PIN personnel (6 chiffres) *').fill(PIN);
  await page.getByRole('button', { name: 'Créer le compte et démarrer' }).click();
  await homeTitle(page, 'Mon Entreprise').waitFor();

  const bottomBar = page.getByRole('navigation').filter({ has: page.getByRole('button', { name: 'Plus' }) });
  await bottomBar.waitFor();
  const labels = await bottomBar.getByRole('button').allInnerTexts();
  assert.deepEqual(labels.map((label) => label.trim()), ['Dossiers', 'Audiences', 'Consultations', 'Plus']);
  await snapshot(page, 'accueil-390');

  await page.getByRole('button', { name: 'Plus', exact: true }).click();
  await page.getByRole('button', { name: 'Verrouiller', exact: true }).click();
  await expectLockScreen(page, 'Session verrouillée manuellement.');
  await snapshot(page, 'verrouillage-390');
  await typeOnKeypad(page, PIN);
  await page.getByRole('button', { name: "Déverrouiller l'application" }).click();
  await homeTitle(page, 'Mon Entreprise').waitFor();
});

// The home dashboard's total card and the quick-access badges.
async function assertHomeCounts(page, total, perModule) {
  const totalCard = page.getByText('Total enregistrements', { exact: true }).locator('xpath=..');
  await totalCard.getByText(String(total), { exact: true }).waitFor();
  const quickAccess = page.getByRole('region', { name: 'Accès rapide aux cinq modules' });
  for (const name of MODULE_NAMES) {
    const button = quickAccess.getByRole('button', { name: new RegExp(`^${escapeRegExp(name)}`) });
    await button.getByText(String(perModule), { exact: true }).waitFor();
  }
}

function escapeRegExp(text) {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}
