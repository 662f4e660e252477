// The owner's open list follows the store whoever writes it, and an edit of a
// record a collaborator deleted meanwhile asks before bringing it back. The
// other writer here is a second caller of the host API (as a collaborator's
// change or a second window would be), unknown to the page.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { loadExamples, ownerAppForFile, snapshot, typeInto } from './harness.mjs';
import { CHANTAL, DESKTOP, DIDIER, openConsultations, PRISCA, rowOf, saveForm } from './screens.mjs';

const app = ownerAppForFile(DESKTOP);

// A host command sent beside the page, with the page's launch token and the
// session given (the page's own when none).
async function hostCall(page, commande, args, session = null) {
  const answer = await page.evaluate(
    async ({ commande, args, session }) => {
      const response = await fetch(`/api/hote/${commande}`, {
        method: 'POST',
        headers: {
          'Content-Type': 'application/json',
          'X-Lexora-Jeton': sessionStorage.getItem('talmor-jeton-hote'),
          'X-Lexora-Session': session ?? sessionStorage.getItem('talmor-session-hote'),
        },
        body: JSON.stringify(args),
      });
      return { status: response.status, body: await response.json() };
    },
    { commande, args, session },
  );
  assert.equal(answer.status, 200, JSON.stringify(answer.body));
  return answer.body.resultat;
}

// A manager's session, opened beside the owner's: the collaborator who deletes.
async function managerSession(page) {
  await hostCall(page, 'creer_collaborateur', {
    nom_complet: 'Awa Mboumba',
    identifiant: 'awa',
    pin: '013579',
    mot_de_passe: 'secret1',
    telephone_whatsapp: '',
    role: 'gestionnaire',
    origine: 'http://127.0.0.1:1',
    nom_wifi: '',
  });
  return (await hostCall(page, 'deverrouiller', { identifiant: 'awa', pin: '013579' }, '')).session;
}

function today() {
  const now = new Date();
  return `${String(now.getDate()).padStart(2, '0')}/${String(now.getMonth() + 1).padStart(2, '0')}/${now.getFullYear()}`;
}

let manager;

test('an open list drops a record deleted elsewhere and shows one saved elsewhere', async () => {
  const { page } = app;
  await loadExamples(page);
  manager = await managerSession(page);
  await openConsultations(page);
  await rowOf(page, PRISCA).waitFor();

  await hostCall(page, 'supprimer_fiches', { moduleId: 'module3', ids: ['ex-module3-1'] }, manager);
  await rowOf(page, PRISCA).waitFor({ state: 'detached' });

  await hostCall(page, 'enregistrer_fiche', {
    moduleId: 'module3',
    fiche: { id: 'ex-module3-2', consultant_nom: 'M. Didier Massamba-Kiminou' },
    entrainement: false,
  }, manager);
  await rowOf(page, 'M. Didier Massamba-Kiminou').waitFor();
});

test('saving a record deleted meanwhile asks; Escape keeps the form, restoring brings it back', async () => {
  const { page } = app;
  await openConsultations(page);
  await rowOf(page, CHANTAL).getByRole('button', { name: 'Modifier', exact: true }).click();
  const name = page.locator('#champ-module3-consultant_nom');
  await typeInto(name, 'Mme Chantal Ngoma-Bitsindou');
  await hostCall(page, 'supprimer_fiches', { moduleId: 'module3', ids: ['ex-module3-3'] }, manager);

  await saveForm(page);
  const question = page.getByRole('alertdialog', { name: 'Fiche supprimée' });
  await question.waitFor();
  assert.equal(await question.locator('p').innerText(), `Cette fiche a été supprimée par awa le ${today()}.`);
  await snapshot(page, 'fiche-supprimee-question');
  await page.keyboard.press('Escape');
  await question.waitFor({ state: 'detached' });
  assert.equal(await name.inputValue(), 'Mme Chantal Ngoma-Bitsindou');

  await saveForm(page);
  await question.getByRole('button', { name: 'Restaurer la fiche' }).click();
  await rowOf(page, 'Mme Chantal Ngoma-Bitsindou').waitFor();
  const stored = await hostCall(page, 'lire_table', { moduleId: 'module3', entrainement: false });
  const restored = stored.find((record) => record.id === 'ex-module3-3');
  assert.equal(restored.consultant_nom, 'Mme Chantal Ngoma-Bitsindou');
});

test('abandoning leaves the deleted record deleted', async () => {
  const { page } = app;
  await rowOf(page, 'M. Didier Massamba-Kiminou').getByRole('button', { name: 'Modifier', exact: true }).click();
  await typeInto(page.locator('#champ-module3-consultant_nom'), DIDIER);
  await hostCall(page, 'supprimer_fiches', { moduleId: 'module3', ids: ['ex-module3-2'] }, manager);
  await saveForm(page);
  const question = page.getByRole('alertdialog', { name: 'Fiche supprimée' });
  await question.getByRole('button', { name: 'Abandonner' }).click();
  await page.getByRole('heading', { level: 1, name: 'Consultations juridiques' }).waitFor();
  await rowOf(page, 'Mme Chantal Ngoma-Bitsindou').waitFor();
  await rowOf(page, DIDIER).waitFor({ state: 'detached' });
  const stored = await hostCall(page, 'lire_table', { moduleId: 'module3', entrainement: false });
  assert.equal(stored.some((record) => record.id === 'ex-module3-2'), false);
});

test('saving over a version saved elsewhere says so first, and replaces it on a second press', async () => {
  const { page } = app;
  await rowOf(page, 'Mme Chantal Ngoma-Bitsindou').getByRole('button', { name: 'Modifier', exact: true }).click();
  await typeInto(page.locator('#champ-module3-duree_minutes'), '50');
  await hostCall(page, 'enregistrer_fiche', {
    moduleId: 'module3',
    fiche: { id: 'ex-module3-3', statut: 'Dossier ouvert' },
    entrainement: false,
  }, manager);
  await saveForm(page);
  await page
    .getByRole('alert')
    .filter({ hasText: 'Conflit de version : cette fiche a été modifiée ailleurs. Vos saisies sont conservées' })
    .waitFor();
  await snapshot(page, 'fiche-modifiee-ailleurs');
  await saveForm(page);
  await page.getByRole('heading', { level: 1, name: 'Consultations juridiques' }).waitFor();
  const stored = await hostCall(page, 'lire_table', { moduleId: 'module3', entrainement: false });
  assert.equal(stored.find((record) => record.id === 'ex-module3-3').duree_minutes, 50);
});
