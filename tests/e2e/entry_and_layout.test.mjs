// What a lawyer meets typing and reading at common window sizes: a negative
// amount typed over a selection, the currency of the forms after a country
// change, a click that takes the focus from an unfinished date, list actions
// in narrow windows, form rows as the window widens, the settings glyph, the
// phone's "Plus" and the dark settings previews.
import assert from 'node:assert/strict';
import { beforeEach, test } from 'node:test';
import { loadExamples, ownerAppForFile, snapshot, typeInto } from './harness.mjs';

const WIDE = { width: 1280, height: 800 };
const PHONE = { width: 390, height: 844 };

const MODULES = [
  { id: 'module1', nom: 'Dossiers juridiques & Contentieux', court: 'Dossiers', objet: 'Dossier juridique' },
  { id: 'module2', nom: 'Audiences, Rôles & Délais', court: 'Audiences', objet: 'Audience' },
  { id: 'module3', nom: 'Consultations juridiques', court: 'Consultations', objet: 'Consultation juridique' },
  { id: 'module4', nom: "Conventions d'honoraires & Provisions", court: 'Honoraires', objet: "Convention d'honoraires" },
  { id: 'module5', nom: 'Actes, Conclusions & Pièces', court: 'Actes & Pièces', objet: 'Acte ou pièce' },
];
const [, HEARINGS, , AGREEMENTS] = MODULES;

const app = ownerAppForFile(WIDE);

function field(moduleId, key) {
  return app.page.locator(`#champ-${moduleId}-${key}`);
}

// The side bar names the modules in full on wide windows, shortly below 1024 px.
async function openModule(module) {
  const sideBar = app.page.getByRole('navigation', { name: 'Navigation principale' });
  await sideBar
    .getByRole('button', { name: module.nom, exact: true })
    .or(sideBar.getByRole('button', { name: module.court, exact: true }))
    .click();
  await app.page.getByRole('heading', { level: 1, name: module.nom }).waitFor();
}

async function openNewForm(module) {
  await openModule(module);
  await app.page.getByRole('button', { name: `Ajouter ${module.objet}`, exact: true }).click();
  await app.page.getByRole('button', { name: 'Enregistrer', exact: true }).waitFor();
}

function formButton(name) {
  return app.page.locator('.formulaire-boutons').getByRole('button', { name, exact: true });
}

// Leaves the open form without saving, whether or not it holds changes.
async function leaveForm() {
  await formButton('Annuler').click();
  const abandon = app.page.getByRole('button', { name: 'Abandonner', exact: true });
  if (await abandon.isVisible()) await abandon.click();
  await app.page.locator('.fiche-formulaire').waitFor({ state: 'detached' });
}

// Two animation frames: the layout measured by resize observers has settled.
function settled(page = app.page) {
  return page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
}

// Each scenario starts on the home screen of a wide window in the light
// theme, whatever the previous one left open: the window's session survives
// a reload.
beforeEach(async () => {
  await app.page.setViewportSize(WIDE);
  await app.page.evaluate(() => window.localStorage.setItem('talmor-theme', 'clair'));
  await app.page.reload();
  await app.page.getByRole('heading', { name: 'Tableau de bord — Mon Entreprise' }).waitFor();
});

function overlaps(a, b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

test('a minus typed over a selected amount is kept and refused as negative', async () => {
  await app.page.setViewportSize(WIDE);
  await openNewForm(HEARINGS);
  const fees = field('module2', 'frais_deplacement');
  await typeInto(fees, '5000');
  await fees.press('Tab');
  assert.equal(await fees.inputValue(), '5 000');
  await fees.click();
  await fees.press('Control+A');
  await fees.pressSequentially('-15000');
  assert.equal(await fees.inputValue(), '-15000');

  await formButton('Enregistrer').click();
  await app.page.getByText('Le champ « Frais palais » ne peut pas être négatif.', { exact: true }).waitFor();
  assert.equal(await fees.inputValue(), '-15 000');
  assert.equal(await fees.getAttribute('aria-invalid'), 'true');
});

// Mouse-down on a button takes the focus from an unfinished date, whose
// message then appears: the button must stay under the pointer.
for (const [size, button, outcome] of [
  [WIDE, 'Annuler', (page) => page.getByRole('alertdialog', { name: 'Modifications non enregistrées' })],
  [WIDE, 'Enregistrer', (page) => page.getByText('Le champ « Dossier & Client » est obligatoire.', { exact: true })],
  [{ width: 1024, height: 768 }, 'Annuler', (page) => page.getByRole('alertdialog', { name: 'Modifications non enregistrées' })],
  [PHONE, 'Enregistrer', (page) => page.getByText('Le champ « Dossier & Client » est obligatoire.', { exact: true })],
]) {
  test(`at ${size.width} px the first click on "${button}" after an unfinished date counts`, async () => {
    await openNewForm(HEARINGS);
    await app.page.setViewportSize(size);
    await typeInto(field('module2', 'date_audience'), '12/0');
    const target = formButton(button);
    await target.scrollIntoViewIfNeeded();
    const before = await target.boundingBox();
    await app.page.mouse.move(before.x + before.width / 2, before.y + before.height / 2);
    await app.page.mouse.down();
    await settled();
    assert.deepEqual(await target.boundingBox(), before, 'the button moved under the pointer');
    await app.page.mouse.up();
    await outcome(app.page).waitFor();
    assert.equal(
      await app.page.locator('#champ-module2-date_audience-message').innerText(),
      'Format attendu : JJ/MM/AAAA (ex. 20/11/2026).',
    );

    // No message covers a label, whatever the width of its column.
    const messages = await app.page.locator('.fiche-formulaire .champ-erreur').all();
    const labels = await app.page.locator('.fiche-formulaire .champ-entete').all();
    for (const message of messages) {
      const box = await message.boundingBox();
      for (const label of labels) assert.ok(!overlaps(box, await label.boundingBox()), 'a message covers a label');
    }
    await snapshot(app.page, `date-inachevee-${button.toLowerCase()}-${size.width}`);
  });
}

test('every list shows its status and actions without scrolling from 640 px', async () => {
  await loadExamples(app.page);
  for (const width of [640, 800, 1024, 1152, 1280]) {
    await app.page.setViewportSize({ width, height: 800 });
    for (const module of MODULES) {
      await openModule(module);
      const frame = app.page.locator('.tableau-cadre');
      await frame.locator('tbody tr').first().waitFor();
      await settled();
      const where = `${module.id} at ${width} px`;
      const { clientWidth, scrollWidth } = await frame.evaluate((element) => ({
        clientWidth: element.clientWidth,
        scrollWidth: element.scrollWidth,
      }));
      assert.ok(scrollWidth <= clientWidth, `${where}: the table is ${scrollWidth} px in a ${clientWidth} px frame`);
      const box = await frame.boundingBox();
      const firstRow = frame.locator('tbody tr').first();
      const shown = [
        frame.getByRole('columnheader', { name: 'Actions' }),
        firstRow.getByRole('button', { name: 'Ouvrir', exact: true }),
        firstRow.getByRole('button', { name: 'Modifier', exact: true }),
      ];
      if (module.id !== 'module4') shown.push(frame.getByRole('columnheader', { name: /^Statut/ }));
      for (const element of shown) {
        const inner = await element.boundingBox();
        assert.ok(inner !== null && inner.x >= box.x && inner.x + inner.width <= box.x + box.width, `${where}: hidden`);
      }
      if (width === 1024) await snapshot(app.page, `liste-${module.id}-${width}`);
    }
  }
});

// For each field, how many fields share its line of the form.
function fieldsPerLine(page) {
  return page.locator('.formulaire-champs .champ').evaluateAll((fields) => {
    const tops = fields.map((element) => Math.round(element.getBoundingClientRect().top));
    return tops.map((top) => tops.filter((other) => Math.abs(other - top) <= 2).length);
  });
}

test('a wider window never puts fewer fields on a line', async () => {
  for (const module of MODULES) {
    await app.page.setViewportSize(WIDE);
    await openNewForm(module);
    let previous = null;
    for (let width = 640; width <= 1440; width += 48) {
      await app.page.setViewportSize({ width, height: 800 });
      await settled();
      const counts = await fieldsPerLine(app.page);
      if (previous !== null) {
        counts.forEach((count, index) =>
          assert.ok(count >= previous.counts[index], `${module.id}: field ${index + 1} has ${previous.counts[index]} per line at ${previous.width} px, ${count} at ${width} px`),
        );
      }
      previous = { width, counts };
    }
    await app.page.setViewportSize(WIDE);
    await leaveForm();
  }
});

// The share of inked pixels that differ between the icons of two buttons
// drawn at 48 px: glyphs a person tells apart differ in most of them.
async function glyphDifference(page, first, second) {
  const urlOf = (button) =>
    button.locator('.icone').evaluate((icon) =>
      getComputedStyle(icon).getPropertyValue('--icone-url').trim().replace(/^url\("?|"?\)$/g, ''),
    );
  const urls = [await urlOf(first), await urlOf(second)];
  return page.evaluate(async (sources) => {
    const masks = [];
    for (const source of sources) {
      const image = new Image();
      image.src = source;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = 48;
      canvas.height = 48;
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0, 48, 48);
      const { data } = context.getImageData(0, 0, 48, 48);
      masks.push(Array.from({ length: 48 * 48 }, (_, pixel) => data[pixel * 4 + 3] > 127));
    }
    const [left, right] = masks;
    let inked = 0;
    let differing = 0;
    left.forEach((on, pixel) => {
      if (on || right[pixel]) inked += 1;
      if (on !== right[pixel]) differing += 1;
    });
    return differing / inked;
  }, urls);
}

test('the settings glyph is not the light-mode sun, in the header and the phone drawer', async () => {
  await app.page.getByRole('button', { name: 'Mode sombre', exact: true }).click();
  await app.page.getByRole('button', { name: 'Mode clair', exact: true }).waitFor();
  const header = await glyphDifference(
    app.page,
    app.page.getByRole('button', { name: 'Mode clair', exact: true }),
    app.page.getByRole('button', { name: 'Paramètres', exact: true }),
  );
  assert.ok(header > 0.55, `the header's theme and settings glyphs differ in ${header} of their pixels`);
  await snapshot(app.page, 'entete-sombre-1280');

  await app.page.setViewportSize(PHONE);
  await app.page.getByRole('button', { name: 'Plus', exact: true }).click();
  const drawer = app.page.getByRole('dialog', { name: 'Plus' });
  await drawer.getByRole('button', { name: 'Paramètres' }).waitFor();
  const inDrawer = await glyphDifference(
    app.page,
    drawer.getByRole('button', { name: 'Mode clair', exact: true }),
    drawer.getByRole('button', { name: 'Paramètres', exact: true }),
  );
  assert.ok(inDrawer > 0.55, `the drawer's theme and settings glyphs differ in ${inDrawer} of their pixels`);
});

test('on the phone, "Plus" is current while module 4 or 5 is open', async () => {
  await app.page.setViewportSize(PHONE);
  const bar = app.page.getByRole('navigation', { name: 'Navigation rapide' });
  const plus = bar.getByRole('button', { name: 'Plus', exact: true });
  for (const module of [MODULES[3], MODULES[4]]) {
    await plus.click();
    await app.page.getByRole('dialog', { name: 'Plus' }).getByRole('button', { name: module.nom }).click();
    await app.page.getByRole('heading', { level: 1, name: module.nom }).waitFor();
    assert.equal(await plus.getAttribute('aria-current'), 'page', module.id);
    assert.match(await plus.getAttribute('class'), /\bactif\b/);
  }
  await snapshot(app.page, 'barre-inferieure-plus-390');
  await bar.getByRole('button', { name: 'Dossiers', exact: true }).click();
  await app.page.getByRole('heading', { level: 1, name: MODULES[0].nom }).waitFor();
  assert.equal(await plus.getAttribute('aria-current'), null);
  assert.doesNotMatch(await plus.getAttribute('class'), /\bactif\b/);
});

test('the dark theme gives the image previews of the settings its dark surface', async () => {
  await app.page.getByRole('button', { name: 'Mode sombre', exact: true }).click();
  await app.page.getByRole('button', { name: 'Paramètres', exact: true }).click();
  const previews = app.page.locator('.parametres-visuel-apercu');
  await previews.first().waitFor();
  const backgrounds = await previews.evaluateAll((elements) => elements.map((element) => getComputedStyle(element).backgroundColor));
  assert.deepEqual(backgrounds, ['rgb(30, 30, 34)', 'rgb(30, 30, 34)', 'rgb(30, 30, 34)']);
  await snapshot(app.page, 'parametres-sombre-1280');
});

test('a country chosen on the settings gives its currency to the forms before it is saved', async () => {
  await app.page.getByRole('button', { name: 'Paramètres', exact: true }).click();
  const country = app.page.getByLabel('Pays & devise');
  await country.selectOption({ label: 'République démocratique du Congo (+243 — CDF)' });

  await openNewForm(AGREEMENTS);
  const form = app.page.locator('.fiche-formulaire');
  const label = form.locator('label', { hasText: 'Honoraires convenus' });
  await label.getByText('Honoraires convenus (CDF)').waitFor();
  assert.equal(await label.innerText(), 'Honoraires convenus (CDF) *');
  assert.equal(await field('module4', 'reste_a_payer').inputValue(), '0 CDF');
  assert.doesNotMatch(await form.innerText(), /FCFA/);
  await snapshot(app.page, 'formulaire-cdf-1280');
});
