// The module workspace and the record form on a wide window: creating,
// validating, searching, filtering, sorting, deleting, the kept entry, the
// leave guard and training mode, all through one lexora and one owner.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { homeTotal, ownerAppForFile, snapshot, typeInto } from './harness.mjs';

const DOSSIERS = 'Dossiers juridiques & Contentieux';
const AUDIENCES = 'Audiences, Rôles & Délais';
const CONVENTIONS = "Conventions d'honoraires & Provisions";
const ACTES = 'Actes, Conclusions & Pièces';

// One new record per module: plain texts are filled, dates and amounts typed
// key by key; `cherche` then finds it alone in the list.
const CREATIONS = [
  {
    nom: DOSSIERS,
    id: 'module1',
    objet: 'Dossier juridique',
    textes: { client_nom: 'Mme Albertine Bazolo', telephone_client: '+242 06 123 45 67', partie_adverse: 'Société Loemba' },
    dates: { date_ouverture: '25122026' },
    montants: {},
    cherche: 'Albertine',
    visibles: ['Mme Albertine Bazolo', '25/12/2026'],
  },
  {
    nom: AUDIENCES,
    id: 'module2',
    objet: 'Audience',
    textes: { dossier_ref: 'Affaire Bazolo c/ Loemba', juridiction_chambre: 'TGI Brazzaville, salle 3' },
    dates: { date_audience: '25122026', date_echeance_delai: '15012027' },
    montants: { frais_deplacement: '25 000' },
    cherche: 'Bazolo c/',
    visibles: ['Affaire Bazolo c/ Loemba', '25/12/2026', 'TGI Brazzaville, salle 3'],
  },
  {
    nom: 'Consultations juridiques',
    id: 'module3',
    objet: 'Consultation juridique',
    textes: { consultant_nom: 'M. Patrice Mavoungou', telephone_consultant: '+242 05 987 65 43' },
    dates: { date_consultation: '25122026' },
    montants: { duree_minutes: '45', montant_verse: '25 000' },
    cherche: 'mavoungou',
    visibles: ['M. Patrice Mavoungou', '25/12/2026', '25 000 FCFA'],
  },
  {
    nom: CONVENTIONS,
    id: 'module4',
    objet: "Convention d'honoraires",
    textes: { client_dossier: 'Famille Samba · succession' },
    dates: { date_convention: '25122026' },
    montants: { frais_actes: '5 000', montant_attendu: '300 000', montant_verse: '120 000' },
    cherche: 'Samba',
    visibles: ['Famille Samba · succession', '25/12/2026', '300 000 FCFA', '120 000 FCFA', '180 000 FCFA'],
  },
  {
    nom: ACTES,
    id: 'module5',
    objet: 'Acte ou pièce',
    textes: { dossier_concerne: 'Bazolo c/ Loemba', destinataire_greffe: 'Greffe du TGI' },
    dates: { date_acte: '25122026' },
    montants: { nombre_pieces: '12' },
    cherche: 'Greffe du TGI',
    visibles: ['Bazolo c/ Loemba', '25/12/2026', 'Greffe du TGI'],
  },
];

const app = ownerAppForFile({ width: 1280, height: 800 });

// Amounts come back with the narrow blanks of French number formatting.
function plain(text) {
  return text.replace(/[\s\u00a0\u202f]+/g, ' ').trim();
}

function field(moduleId, key) {
  return app.page.locator(`#champ-${moduleId}-${key}`);
}

async function openModule(name) {
  await app.page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name }).click();
  await app.page.getByRole('heading', { level: 1, name }).waitFor();
}

async function goHome() {
  await app.page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: 'Accueil' }).click();
  await app.page.getByRole('heading', { name: 'Tableau de bord — Mon Entreprise' }).waitFor();
}

function searchBox(moduleName) {
  return app.page.getByLabel(`Rechercher dans ${moduleName}`);
}

function rows() {
  return app.page.locator('table tbody tr');
}

// Waits until the list shows `count` rows, each holding `text` when given,
// then gives their texts: the list follows the search a moment after typing.
async function listed(count, text = '') {
  await app.page.waitForFunction(
    ([n, wanted]) => {
      const shown = [...document.querySelectorAll('table tbody tr')];
      return shown.length === n && shown.every((row) => row.innerText.includes(wanted));
    },
    [count, text],
  );
  return (await rows().allInnerTexts()).map(plain);
}

// Waits until the listed rows' column (counted from 0) reads these amounts,
// in this order.
async function columnAmounts(column, wanted) {
  await app.page.waitForFunction(
    ([column, wanted]) => {
      const cells = [...document.querySelectorAll(`table tbody tr td:nth-child(${column + 1})`)];
      const shown = cells.map((cell) => Number(cell.innerText.replace(/\D/g, '')));
      return JSON.stringify(shown) === JSON.stringify(wanted);
    },
    [column, wanted],
  );
}

async function search(moduleName, text) {
  await typeInto(searchBox(moduleName), text);
}

async function clearSearch(moduleName) {
  await searchBox(moduleName).fill('');
}

async function openNewForm(objet) {
  await app.page.getByRole('button', { name: `Ajouter ${objet}`, exact: true }).click();
  await app.page.getByRole('button', { name: 'Enregistrer', exact: true }).waitFor();
}

async function abandonForm() {
  await app.page.getByRole('button', { name: 'Annuler', exact: true }).last().click();
  const dialog = app.page.getByRole('alertdialog', { name: 'Modifications non enregistrées' });
  await dialog
    .getByText(
      'Vous avez commencé à renseigner ce formulaire. Souhaitez-vous enregistrer avant de quitter ou abandonner vos modifications ?',
    )
    .waitFor();
  await dialog.getByRole('button', { name: 'Abandonner' }).click();
}

async function expectInfo(text) {
  await app.page.getByText(text, { exact: true }).waitFor();
}

test('a record created in each module through the form is found in its list', async (t) => {
  for (const creation of CREATIONS) {
    await t.test(creation.nom, async () => {
      await openModule(creation.nom);
      await openNewForm(creation.objet);
      for (const [key, value] of Object.entries(creation.textes)) await field(creation.id, key).fill(value);
      for (const [key, digits] of Object.entries(creation.dates)) {
        await typeInto(field(creation.id, key), digits);
        const typed = `${digits.slice(0, 2)}/${digits.slice(2, 4)}/${digits.slice(4)}`;
        assert.equal(await field(creation.id, key).inputValue(), typed);
      }
      for (const [key, keys] of Object.entries(creation.montants)) await typeInto(field(creation.id, key), keys);
      if (creation.id === 'module4') {
        assert.equal(plain(await field('module4', 'reste_a_payer').inputValue()), '180 000 FCFA');
        await snapshot(app.page, 'formulaire-convention-1280');
      }
      await app.page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
      await expectInfo('Enregistrement créé avec succès.');
      await app.page.getByRole('heading', { level: 1, name: creation.nom }).waitFor();

      await search(creation.nom, creation.cherche);
      const [row] = await listed(1, creation.visibles[0]);
      for (const text of creation.visibles) assert.ok(row.includes(text), `« ${text} » in « ${row} »`);
      await clearSearch(creation.nom);
    });
  }
});

test('saving an incomplete file shows the required-field and date messages', async () => {
  await openModule(DOSSIERS);
  await openNewForm('Dossier juridique');
  await field('module1', 'statut').selectOption({ label: 'Sélectionner...' });
  await typeInto(field('module1', 'date_ouverture'), '31042026');
  await app.page.getByRole('button', { name: 'Enregistrer', exact: true }).click();

  for (const label of ['Client / Justiciable', 'Tél. WhatsApp', 'Partie adverse', 'Statut']) {
    await app.page.getByText(`Le champ « ${label} » est obligatoire.`, { exact: true }).waitFor();
  }
  await app.page.getByText("La date 31/04/2026 n'existe pas dans le calendrier.", { exact: true }).waitFor();
  assert.equal(await field('module1', 'observations').getAttribute('aria-invalid'), 'false');
  assert.equal(await field('module1', 'client_nom').getAttribute('aria-invalid'), 'true');
  await snapshot(app.page, 'formulaire-dossier-erreurs-1280');
  await abandonForm();
  await app.page.getByRole('heading', { level: 1, name: DOSSIERS }).waitFor();
});

test('a negative number of exhibits is refused', async () => {
  await openModule(ACTES);
  await openNewForm('Acte ou pièce');
  await typeInto(field('module5', 'nombre_pieces'), '-5');
  await app.page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
  await app.page.getByText('Le champ « Nb pièces cotées » ne peut pas être négatif.', { exact: true }).waitFor();
  await abandonForm();
});

test('after "Abandonner" the next new file comes back with what was typed', async () => {
  await openModule(DOSSIERS);
  await openNewForm('Dossier juridique');
  const code = await field('module1', 'code_dossier').inputValue();
  assert.match(code, /^DOS-/);
  await typeInto(field('module1', 'client_nom'), 'Maître Élodie Kanza');
  await abandonForm();
  await app.page.getByRole('heading', { level: 1, name: DOSSIERS }).waitFor();

  await openNewForm('Dossier juridique');
  assert.equal(await field('module1', 'client_nom').inputValue(), 'Maître Élodie Kanza');
  assert.equal(await field('module1', 'code_dossier').inputValue(), code);
});

test('leaving a changed form through the menus asks first', async () => {
  await typeInto(field('module1', 'partie_adverse'), 'Banque Ngouabi');
  const guard = app.page.getByRole('alertdialog', { name: 'Modifications non enregistrées' });
  const home = app.page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: 'Accueil' });

  await home.click();
  await guard.getByRole('button', { name: 'Continuer la saisie' }).click();
  await guard.waitFor({ state: 'detached' });
  assert.equal(await field('module1', 'partie_adverse').inputValue(), 'Banque Ngouabi');

  await home.click();
  await guard.getByRole('button', { name: 'Quitter sans enregistrer' }).click();
  await app.page.getByRole('heading', { name: 'Tableau de bord — Mon Entreprise' }).waitFor();
});

test('a record saved in training mode stays out of the working list and the home count', async () => {
  await goHome();
  const before = await homeTotal(app.page);
  await openModule(DOSSIERS);
  await listed(1, 'Mme Albertine Bazolo');
  await openNewForm('Dossier juridique');
  await app.page.getByRole('button', { name: "S'entraîner sur ce formulaire" }).click();
  await app.page.getByText('Mode formation — Données fictives isolées', { exact: true }).waitFor();
  await app.page.getByRole('heading', { level: 1, name: DOSSIERS }).waitFor();
  await app.page.getByText('Aucun élément enregistré dans Dossiers juridiques & Contentieux.', { exact: true }).waitFor();

  await openNewForm('Dossier juridique');
  await field('module1', 'client_nom').fill('Stagiaire Tchicaya');
  await field('module1', 'telephone_client').fill('+242 06 000 00 00');
  await field('module1', 'partie_adverse').fill('Partie fictive');
  await app.page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
  await expectInfo('Enregistrement créé avec succès.');
  const [training] = await listed(1);
  assert.ok(training.includes('Stagiaire Tchicaya'));
  await snapshot(app.page, 'formation-dossiers-1280');

  await app.page.getByRole('button', { name: 'Revenir au mode opérationnel' }).click();
  await app.page.getByText('Mode formation — Données fictives isolées', { exact: true }).waitFor({ state: 'detached' });
  await openModule(DOSSIERS);
  await listed(1, 'Mme Albertine Bazolo');
  await goHome();
  assert.equal(await homeTotal(app.page), before);
});

test('with the examples loaded', async (t) => {
  // With records present the home screen no longer offers the examples; the
  // settings screen does.
  await app.page.getByRole('button', { name: 'Paramètres', exact: true }).click();
  await app.page.getByRole('button', { name: 'Générer des exemples' }).click();
  await expectInfo('15 exemples créés.');

  await t.test('"penal" and "PÉNAL" both find the criminal-law file', async () => {
    await openModule(DOSSIERS);
    for (const text of ['penal', 'PÉNAL']) {
      await search(DOSSIERS, text);
      await listed(1, 'Droit pénal');
      await clearSearch(DOSSIERS);
      await listed(4);
    }
  });

  await t.test('the status filter, then "Effacer les filtres"', async () => {
    const filter = app.page.getByLabel('Filtrer par statut');
    await filter.selectOption('Prêt à plaider');
    await listed(1, 'Prêt à plaider');

    await filter.selectOption('Archivé');
    await search(DOSSIERS, 'Bazolo');
    await app.page.getByText('Aucun résultat ne correspond à votre recherche ou à vos filtres.', { exact: true }).waitFor();
    await app.page.getByRole('button', { name: 'Effacer les filtres' }).click();
    await listed(4);
    assert.equal(await searchBox(DOSSIERS).inputValue(), '');
    assert.equal(await filter.locator('option:checked').innerText(), 'Tous');
  });

  await t.test('module 4 sorts by "Honoraires convenus" both ways', async () => {
    await openModule(CONVENTIONS);
    await listed(4);
    const header = app.page.getByRole('columnheader', { name: /^Honoraires convenus/ });
    const column = (await app.page.getByRole('columnheader').allInnerTexts()).findIndex((text) =>
      text.startsWith('Honoraires convenus'),
    );
    await header.getByRole('button').click();
    await app.page.getByRole('columnheader', { name: 'Honoraires convenus [A-Z]' }).waitFor();
    await columnAmounts(column, [250000, 300000, 300000, 350000]);

    await header.getByRole('button').click();
    await app.page.getByRole('columnheader', { name: 'Honoraires convenus [Z-A]' }).waitFor();
    await columnAmounts(column, [350000, 300000, 300000, 250000]);
  });

  await t.test('records selected across two searches are deleted together', async () => {
    await openModule(AUDIENCES);
    await listed(4);
    await search(AUDIENCES, 'Bazolo c/');
    await listed(1, 'Bazolo c/');
    await rows().first().getByRole('checkbox').check();
    await search(AUDIENCES, 'Renvoyée');
    await listed(1, 'Renvoyée');
    await rows().first().getByRole('checkbox').check();

    await app.page.getByRole('button', { name: 'Supprimer (2)' }).click();
    const dialog = app.page.getByRole('alertdialog', { name: 'Confirmer la suppression' });
    await dialog.getByText('2 élément(s) sélectionné(s)', { exact: true }).waitFor();
    await dialog.getByRole('button', { name: 'Confirmer la suppression' }).click();
    await expectInfo('2 élément(s) supprimé(s) définitivement.');
    await clearSearch(AUDIENCES);
    const left = await listed(2);
    assert.ok(left.every((row) => !row.includes('Bazolo') && !row.includes('Renvoyée')));
    await app.page.getByText('2 éléments (exemples)', { exact: true }).waitFor();
  });
});
