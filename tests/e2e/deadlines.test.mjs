// The deadlines over the example records: the home screen's radar counts what
// the examples hold relative to the browser's day, and the calendar shows a
// hearing on its day and opens its sheet.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { loadExamples, ownerAppForFile, snapshot } from './harness.mjs';
import { DESKTOP, sideBar } from './screens.mjs';

// The followed dates of the example records by default: the three example
// hearings' dates and their "Échéance / Renvoi" (src/core/module_definitions.cpp),
// none of them in a closed status.
const EXAMPLE_HEARINGS = [
  { code: 'AUD-2026-14', dates: ['2026-12-04', '2026-12-18'] },
  { code: 'AUD-2026-15', dates: ['2026-12-08', '2026-12-22'] },
  { code: 'AUD-2026-16', dates: ['2026-12-11', '2027-01-15'] },
];

const DAY_MS = 86_400_000;

function daysBetween(from, to) {
  return Math.round((Date.parse(`${to}T00:00:00Z`) - Date.parse(`${from}T00:00:00Z`)) / DAY_MS);
}

// The buckets counted by hand: before today, today, the next 7 days, then up to 30 days.
function expectedCounts(today) {
  const counts = { 'En retard': 0, "Aujourd'hui": 0, '7 jours': 0, '30 jours': 0 };
  for (const { dates } of EXAMPLE_HEARINGS) {
    for (const date of dates) {
      const days = daysBetween(today, date);
      if (days < 0) counts['En retard'] += 1;
      else if (days === 0) counts["Aujourd'hui"] += 1;
      else if (days <= 7) counts['7 jours'] += 1;
      else if (days <= 30) counts['30 jours'] += 1;
    }
  }
  return counts;
}

const app = ownerAppForFile(DESKTOP);

async function radarCounts(page) {
  const counts = {};
  for (const title of ['En retard', "Aujourd'hui", '7 jours', '30 jours']) {
    const heading = page.locator('.radar-colonne h3', { has: page.locator('.radar-titre', { hasText: title }) });
    counts[title] = Number(await heading.locator('.radar-nombre').innerText());
  }
  return counts;
}

test("the radar counts the example hearings' dates relative to the browser's day", async () => {
  const { page } = app;
  await loadExamples(page);
  await page.locator('.radar-colonnes').waitFor();
  const today = await page.evaluate(() => {
    const now = new Date();
    return `${now.getFullYear()}-${String(now.getMonth() + 1).padStart(2, '0')}-${String(now.getDate()).padStart(2, '0')}`;
  });
  assert.deepEqual(await radarCounts(page), expectedCounts(today));
  await snapshot(page, 'echeances-radar');
});

test('the calendar shows a hearing on its day and opens its sheet', async () => {
  const { page } = app;
  await sideBar(page).getByRole('button', { name: 'Calendrier', exact: true }).click();
  const title = page.locator('.planning-titre');
  await title.waitFor();
  // From whatever month today is in, to the examples' month.
  const target = 'Décembre 2026';
  const now = await page.evaluate(() => [new Date().getFullYear(), new Date().getMonth() + 1]);
  const step = now[0] * 12 + now[1] < 2026 * 12 + 12 ? 'Mois suivant' : 'Mois précédent';
  for (let guard = 0; (await title.innerText()) !== target; guard += 1) {
    assert.ok(guard < 240, `le calendrier n'atteint pas ${target}`);
    await page.getByRole('button', { name: step }).click();
  }
  const day = page.locator('[data-jour="2026-12-04"]');
  // The cell names the date's kind and the file's client, not only the reference.
  const hearing = day.locator('.planning-item', { hasText: 'Audience DOS-LEX-2026-01 · M. Mabiala' });
  await hearing.waitFor();
  await snapshot(page, 'echeances-calendrier');

  // The day lists its items; the hearing opens its record's sheet.
  await day.locator('.planning-numero').click();
  await page.getByRole('heading', { name: /^vendredi 4 décembre 2026 — /i }).waitFor();
  await hearing.click();
  await page.getByRole('heading', { name: 'Fiche Audience — AUD-2026-14' }).waitFor();
  await snapshot(page, 'echeances-fiche');
});
