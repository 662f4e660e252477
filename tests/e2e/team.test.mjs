// The principal shares its base on the local network (held on loopback here)
// and a collaborator works on it from a second browser window: invitation,
// join and first-access personalisation, an edit seen on the principal,
// version conflicts settled each way, changes made offline replayed in order,
// the device revoked, and the collaborator's own PIN opening the principal's
// lock screen.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { snapshot, teamAppForFile, typeInto } from './harness.mjs';
import {
  addInList,
  CHANTAL,
  CONSULTATIONS,
  createCollaborator,
  DIDIER,
  fillFirstAccess,
  NEXT_TURNS_MS,
  openConsultation,
  openConsultations,
  openTeam,
  PATRICE,
  PRISCA,
  rename,
  renameInList,
  rowOf,
  saveForm,
  sideBar,
  teamBanner,
  teamMessage,
  untilListedOnPrincipal,
  CONFLICT_DIALOG,
  DESKTOP,
  PHONE,
} from './screens.mjs';

const CONSULTATIONS_TABLE = 'consultations_juridiques';
const DIDIER_ID = 'ex-module3-2';
// Didier's names, oldest first, as both sides rename him.
const DIDIER_NAMES = [DIDIER];

const COLLABORATOR = {
  name: 'Grâce Mabiala',
  identifiant: 'grace.mabiala',
  pin: '135790',
  password: 'depart-2026',
  newPin: '864209',
  newPassword: 'personnel-2026',
};

// The principal notices a collaborator's change within this time.
const SEEN_ON_PRINCIPAL_MS = 3_000;

const team = teamAppForFile(DESKTOP);
let collaborator;
let collaboratorContext;

// The banner's line, without its buttons.
async function bannerText(page) {
  return (await teamBanner(page).locator('span').first().innerText()).trim();
}

// The record as the local-network server holds it, read with the
// collaborator's own session.
function serverRecord(page, table, id) {
  return page.evaluate(
    async ([table, id]) => {
      const token = sessionStorage.getItem('talmor-wifi-secondary-token');
      const reply = await fetch('/api/wifi/snapshot', {
        headers: { Authorization: `Bearer ${token}`, Accept: 'application/json' },
        cache: 'no-store',
      });
      const body = await reply.json();
      return body.tables?.[table]?.find((record) => record.id === id) ?? null;
    },
    [table, id],
  );
}

// Waits for a snapshot the page receives in which the record holds `value`:
// the one asked here if the server holds it already, else the first of the
// page's own refreshes that brings the change.
async function untilServerHolds(page, table, id, field, value) {
  const holding = page.waitForResponse(
    async (response) => {
      if (!response.url().includes('/api/wifi/snapshot')) return false;
      try {
        const body = await response.json();
        return body.tables?.[table]?.find((record) => record.id === id)?.[field] === value;
      } catch {
        return false;
      }
    },
    { timeout: NEXT_TURNS_MS },
  );
  await serverRecord(page, table, id);
  await holding;
}

// The collaborator opens a consultation's form, the principal renames it
// meanwhile, then the collaborator saves another name: the principal's
// server answers with a version conflict.
async function conflictingEdit(principalName, collaboratorName) {
  await openConsultation(collaborator, DIDIER_NAMES.at(-1));
  await rename(team.owner, DIDIER_NAMES.at(-1), principalName);
  DIDIER_NAMES.push(principalName);
  await untilServerHolds(collaborator, CONSULTATIONS_TABLE, DIDIER_ID, 'consultant_nom', principalName);
  await typeInto(collaborator.locator('#champ-module3-consultant_nom'), collaboratorName);
  await saveForm(collaborator);
  await collaborator
    .getByText('Conflit de version détecté (HTTP 409) : choisissez la version à conserver.', { exact: true })
    .waitFor();
  const dialog = collaborator.getByRole('dialog', { name: CONFLICT_DIALOG });
  await dialog.getByRole('heading', { name: 'Conflit de synchronisation (1 restant)' }).waitFor();
  await dialog.getByText('Conflit Wi-Fi (HTTP 409)', { exact: true }).waitFor();
  const differing = dialog.locator('tr.conflit-difference');
  assert.deepEqual(
    (await differing.locator('th, td').allInnerTexts()).map((text) => text.trim()),
    ['Nom du particulier', collaboratorName, principalName],
  );
  return dialog;
}

test('a collaborator joins on the local network, works online and offline, and is revoked', async (t) => {
  let code;
  let baseAddress;
  let link;

  await t.test('the principal creates a collaborator and an invitation, then starts sharing', async () => {
    code = await createCollaborator(team.owner, COLLABORATOR);
    await team.owner.getByText('Serveur Wi-Fi arrêté', { exact: true }).waitFor();

    const started = await teamMessage(
      team.owner,
      () => team.owner.getByRole('button', { name: 'Activer le partage Wi-Fi local' }).click(),
      /^Partage Wi-Fi local actif sur \S+\. Vos collaborateurs peuvent scanner le QR Code ou ouvrir le lien d'invitation\.$/,
    );
    baseAddress = /actif sur (\S+)\. Vos/.exec(started)[1];
    // Loopback, on whatever port was free.
    assert.match(baseAddress, /^http:\/\/127\.0\.0\.1:\d+$/);
    await team.owner.getByText(`Actif · ${baseAddress}`, { exact: true }).waitFor();
    await team.owner.getByRole('button', { name: 'Arrêter le partage Wi-Fi' }).waitFor();
    await team.owner
      .getByText(
        'Aucun collaborateur connecté pour le moment. Créez un collaborateur ci-dessous et partagez-lui son QR Code ou son lien d\'invitation (15 min).',
        { exact: true },
      )
      .waitFor();

    // The displayed invitation now points at the server.
    link = `${baseAddress}/rejoindre-equipe?invite=${code}`;
    await team.owner.getByText(link, { exact: true }).first().waitFor();
    await team.owner.getByText(code, { exact: true }).first().waitFor();
    await team.owner.getByText('Scanner pour rejoindre', { exact: true }).waitFor();
    const account = rowOf(team.owner, COLLABORATOR.identifiant);
    await account.getByText('À personnaliser', { exact: true }).waitFor();
    await snapshot(team.owner, 'equipe-invitation-1280');
  });

  await t.test('the collaborator joins with the link and personalises the first access', async () => {
    collaboratorContext = await team.collaboratorWindow();
    collaborator = await collaboratorContext.newPage();
    await collaborator.goto(link);

    await collaborator.getByRole('heading', { name: "Rejoindre l'équipe" }).waitFor();
    const codeField = collaborator.getByLabel("Code d'invitation à 6 chiffres *", { exact: true });
    assert.equal(await codeField.inputValue(), code);
    await snapshot(collaborator, 'rejoindre-1280');
    await collaborator.getByRole('button', { name: "Valider le code d'invitation" }).click();

    await collaborator.getByRole('heading', { name: 'Connexion collaborateur' }).waitFor();
    await collaborator
      .getByText(
        `Invitation validée pour ${COLLABORATOR.name}. Connectez-vous et personnalisez immédiatement votre mot de passe et votre PIN.`,
        { exact: true },
      )
      .waitFor();
    const identifiant = collaborator.getByLabel('Identifiant collaborateur *', { exact: true });
    assert.equal(await identifiant.inputValue(), COLLABORATOR.identifiant);
    assert.equal(await identifiant.getAttribute('readonly'), '');
    await fillFirstAccess(collaborator, COLLABORATOR);
    await collaborator.getByText('Premier accès — Personnalisation obligatoire', { exact: true }).waitFor();
    await collaborator.setViewportSize(PHONE);
    await snapshot(collaborator, 'premier-acces-390');
    await collaborator.setViewportSize(DESKTOP);
    // The whole tables come once, as gzip, which the browser inflates itself.
    const wholeTables = collaborator.waitForResponse(
      (response) => new URL(response.url()).pathname === '/api/wifi/snapshot' && !new URL(response.url()).search,
      { timeout: 60_000 },
    );
    // The PIN and password derivations run in the page: a while on a busy machine.
    await collaborator.getByRole('button', { name: "Enregistrer mes accès et ouvrir l'application" }).click();
    await teamBanner(collaborator).waitFor({ timeout: 60_000 });
    assert.equal((await wholeTables).headers()['content-encoding'], 'gzip');
    assert.equal(await bannerText(collaborator), `Connecté au Wi-Fi équipe · ${COLLABORATOR.name} (Opérateur)`);
    await collaborator.getByText('Mode collaborateur', { exact: true }).waitFor();
    await collaborator.getByText('Wi-Fi synchronisé', { exact: true }).waitFor();
    // The principal's 15 examples, counted from its tables.
    const total = collaborator.getByText('Total enregistrements', { exact: true }).locator('xpath=..');
    await total.getByText('15', { exact: true }).waitFor();
    await snapshot(collaborator, 'collaborateur-accueil-1280');
    await collaborator.setViewportSize(PHONE);
    await snapshot(collaborator, 'collaborateur-accueil-390');
    await collaborator.setViewportSize(DESKTOP);

    // The principal takes in the personalised account and lists the device.
    const account = rowOf(team.owner, COLLABORATOR.identifiant);
    await account.getByText('Personnalisé', { exact: true }).waitFor({ timeout: NEXT_TURNS_MS });
    await team.owner.getByText('Appareils secondaires connectés (1)', { exact: true }).waitFor({ timeout: NEXT_TURNS_MS });
    await rowOf(team.owner, 'Navigateur collaborateur').waitFor();
    await snapshot(team.owner, 'equipe-appareil-connecte-1280');
  });

  await t.test("the collaborator's edit shows in the principal's list within 3 seconds", async () => {
    const edited = `${PRISCA} (Wi-Fi)`;
    await rename(collaborator, PRISCA, edited);
    await untilListedOnPrincipal(team.owner, edited, SEEN_ON_PRINCIPAL_MS);
    await snapshot(collaborator, 'collaborateur-consultations-1280');
  });

  await t.test('a version conflict settled with the local version', async () => {
    const dialog = await conflictingEdit(`${DIDIER} (Maître 1)`, `${DIDIER} (Wi-Fi 1)`);
    await snapshot(collaborator, 'conflit-wifi-1280');
    await dialog.getByRole('button', { name: 'Garder ma version locale' }).click();
    await dialog.waitFor({ state: 'detached' });
    DIDIER_NAMES.push(`${DIDIER} (Wi-Fi 1)`);
    await rowOf(collaborator, `${DIDIER} (Wi-Fi 1)`).waitFor({ timeout: NEXT_TURNS_MS });
    await untilListedOnPrincipal(team.owner, `${DIDIER} (Wi-Fi 1)`);
    assert.equal(await rowOf(team.owner, `${DIDIER} (Maître 1)`).count(), 0);
  });

  await t.test('a version conflict settled with the distant version', async () => {
    const dialog = await conflictingEdit(`${DIDIER} (Maître 2)`, `${DIDIER} (Wi-Fi 2)`);
    await dialog.getByRole('button', { name: 'Prendre la version distante' }).click();
    await dialog.waitFor({ state: 'detached' });
    await rowOf(collaborator, `${DIDIER} (Maître 2)`).waitFor({ timeout: NEXT_TURNS_MS });
    assert.equal(await rowOf(collaborator, `${DIDIER} (Wi-Fi 2)`).count(), 0);
    // Nothing was sent: the server and the principal keep the principal's name.
    await untilServerHolds(collaborator, CONSULTATIONS_TABLE, DIDIER_ID, 'consultant_nom', `${DIDIER} (Maître 2)`);
    await openConsultations(team.owner);
    await rowOf(team.owner, `${DIDIER} (Maître 2)`).waitFor();
    assert.equal(await rowOf(team.owner, `${DIDIER} (Wi-Fi 2)`).count(), 0);
  });

  await t.test('three changes made offline are replayed in order when the network comes back', async () => {
    // The Wi-Fi drops while the collaborator is on the list.
    await collaborator.getByRole('heading', { level: 1, name: CONSULTATIONS }).waitFor();
    await collaboratorContext.setOffline(true);
    // An addition, then an edit of that same new record, then an edit of
    // another: sent out of order, the new record would keep its first name.
    const renamedPatrice = `${PATRICE} (hors ligne)`;
    const renamedChantal = `${CHANTAL} (hors ligne)`;
    await addInList(collaborator, PATRICE);
    await renameInList(collaborator, PATRICE, renamedPatrice);
    await renameInList(collaborator, CHANTAL, renamedChantal);
    const pending = teamBanner(collaborator).getByText('· 3 opération(s) en attente', { exact: true });
    await pending.waitFor();
    assert.equal(
      await bannerText(collaborator),
      `Hors ligne (brouillons locaux actifs) · ${COLLABORATOR.name} (Opérateur) · 3 opération(s) en attente`,
    );
    await snapshot(collaborator, 'collaborateur-hors-ligne-1280');
    await collaborator.setViewportSize(PHONE);
    await snapshot(collaborator, 'collaborateur-hors-ligne-390');
    await collaborator.setViewportSize(DESKTOP);

    await collaboratorContext.setOffline(false);
    await pending.waitFor({ state: 'detached', timeout: NEXT_TURNS_MS });
    await teamBanner(collaborator)
      .getByText(`Connecté au Wi-Fi équipe · ${COLLABORATOR.name} (Opérateur)`, { exact: true })
      .waitFor({ timeout: NEXT_TURNS_MS });
    assert.equal(await collaborator.getByRole('dialog', { name: CONFLICT_DIALOG }).count(), 0);

    await untilListedOnPrincipal(team.owner, renamedPatrice);
    await untilListedOnPrincipal(team.owner, renamedChantal);
    assert.equal(await rowOf(team.owner, PATRICE).count(), 1);
    assert.equal(await rowOf(team.owner, CHANTAL).count(), 1);
  });

  await t.test("revoking the device signs the collaborator out with the server's message", async () => {
    await openTeam(team.owner);
    const device = rowOf(team.owner, 'Navigateur collaborateur');
    await teamMessage(
      team.owner,
      () => device.getByRole('button', { name: 'Révoquer cet appareil' }).click(),
      `Appareil « ${COLLABORATOR.identifiant} (Navigateur collaborateur) » déconnecté et révoqué immédiatement.`,
    );
    await collaborator.getByRole('heading', { name: "Rejoindre l'équipe" }).waitFor({ timeout: NEXT_TURNS_MS });
    await collaborator.getByText('Session révoquée par le Propriétaire.', { exact: true }).waitFor();
    assert.equal(await teamBanner(collaborator).count(), 0);
    await snapshot(collaborator, 'collaborateur-revoque-1280');
  });

  await t.test("the collaborator's personal PIN opens the principal's lock screen", async () => {
    await team.owner.getByRole('button', { name: 'Verrouiller la session' }).first().click();
    await team.owner.getByText('Session verrouillée manuellement.', { exact: true }).waitFor();
    await team.owner.getByLabel('Compte *', { exact: true }).selectOption(COLLABORATOR.identifiant);
    await team.owner.getByLabel('Code PIN (6 chiffres) *', { exact: true }).fill(COLLABORATOR.newPin);
    await snapshot(team.owner, 'verrouillage-collaborateur-1280');
    await team.owner.getByRole('button', { name: "Déverrouiller l'application" }).click();
    await sideBar(team.owner).waitFor();
    await team.owner.getByRole('heading', { name: 'Tableau de bord — Mon Entreprise' }).waitFor();
  });
});
