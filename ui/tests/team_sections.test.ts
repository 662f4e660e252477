// @vitest-environment happy-dom
import { h, render } from 'preact';
import { useState } from 'preact/hooks';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type {
  Country,
  HostContext,
  Invitation,
  RolePermissions,
  ServerStatus,
  ShownInvitation,
  TeamAccount,
  TeamSession,
} from '../src/host/types';
import { TeamScreen } from '../src/screens/equipe/team_screen';
import { STATUS_REFRESH_MS } from '../src/screens/equipe/team_model';
import type { ScreenMessage } from '../src/shell/message_area';
import { type ShellApi, ShellContext } from '../src/shell/shell_context';
import { type HostAnswer, type HostCall, stubHost } from './support/fake_host';
import { settle } from './support/settle';

let root: HTMLElement;
let calls: HostCall[];
let answers: Record<string, HostAnswer>;
let sessionLost: ReturnType<typeof vi.fn>;

const ok = (resultat: unknown) => () => ({ status: 200, body: { ok: true, resultat } });
const refused = (status: number, erreur: string) => () => ({ status, body: { ok: false, erreur } });

const RIGHTS: RolePermissions = {
  peutEcrire: true,
  peutSupprimer: true,
  peutGererEquipe: true,
  peutGererParametres: true,
  peutVoirAudit: true,
};
const CONGO: Country = {
  nom: 'République du Congo',
  code: 'CG',
  indicatif: '+242',
  devise: 'XAF',
  deviseAffichee: 'FCFA',
  mentionsDroite: '',
};
const STOPPED: ServerStatus = { actif: false, ip: '192.168.1.20', port: 47820, url_base: '', sessions: [], revision: 3 };
const SESSION: TeamSession = {
  token: 'ab'.repeat(32),
  compte_id: 'c-awa',
  identifiant: 'awa',
  nom_complet: 'Awa Mboumba',
  role: 'operateur',
  device_label: 'Android · Chrome',
  cree_le_ms: new Date(2026, 11, 14, 9, 0, 0).getTime(),
  derniere_activite_ms: new Date(2026, 11, 14, 9, 5, 7).getTime(),
  expire_le_ms: new Date(2026, 11, 15, 9, 0, 0).getTime(),
  revoquee: false,
};
const BASE = 'http://192.168.1.20:47820';
const RUNNING: ServerStatus = { ...STOPPED, actif: true, url_base: BASE, sessions: [SESSION] };
const OWNER: TeamAccount = {
  id: 'c-maitre',
  identifiant: 'maitre',
  nom_complet: 'Me Ngoma',
  role: 'proprietaire',
  libelle_role: 'Propriétaire',
  actif: true,
  premier_acces: false,
  telephone_whatsapp: '',
};
const AWA: TeamAccount = {
  id: 'c-awa',
  identifiant: 'awa',
  nom_complet: 'Awa Mboumba',
  role: 'operateur',
  libelle_role: 'Opérateur',
  actif: true,
  premier_acces: true,
  telephone_whatsapp: '+242 06',
};
const INVITATION: Invitation = {
  code: '012345',
  collaborateur_id: 'c-awa',
  identifiant: 'awa',
  nom_complet: 'Awa Mboumba',
  telephone_whatsapp: '+242 06',
  lien_local: 'http://127.0.0.1:5173/rejoindre-equipe?invite=012345',
  cree_le: '2026-12-14T09:00:00.000Z',
  expire_le: '2026-12-14T09:15:00.000Z',
  expire_le_ms: 1797239700000,
  statut: 'active',
};
const SHOWN: ShownInvitation = {
  invitation: INVITATION,
  messageInvitation: "*TALMOR | Invitation à rejoindre l'équipe*\n\nBonjour *Awa Mboumba*,",
  lienWhatsApp: 'https://wa.me/24206?text=%2ATALMOR',
  qrCode: 'data:image/svg+xml;charset=utf-8,%3Csvg%3E%3C%2Fsvg%3E',
};
const CREATED = 'Collaborateur créé (premier accès protégé). Invitation 012345 valable 15 minutes prête.';

// The team screen in a shell that keeps its message and displayed invitation
// as the working application does.
function Harness({ status, shown, rights }: { status: ServerStatus; shown: ShownInvitation | null; rights: RolePermissions }) {
  const [message, setMessage] = useState<ScreenMessage | null>(null);
  const [invitation, setInvitation] = useState<ShownInvitation | null>(shown);
  const shell = {
    contexte: { pays: [CONGO], structure: { paysCode: 'CG' }, serveurWifi: status } as unknown as HostContext,
    permissions: rights,
    messageEquipe: message,
    setMessageEquipe: setMessage,
    invitationEquipe: invitation,
    setInvitationEquipe: setInvitation,
    sessionLost,
    addConflicts: vi.fn(),
    refreshCounts: vi.fn(async () => undefined),
  } as Partial<ShellApi> as ShellApi;
  return h(ShellContext.Provider, { value: shell }, h(TeamScreen, {}));
}

async function open(status: ServerStatus = STOPPED, shown: ShownInvitation | null = null, rights = RIGHTS) {
  act(() => render(h(Harness, { status, shown, rights }), root));
  await settle();
}

function button(name: string): HTMLButtonElement {
  const found = Array.from(root.querySelectorAll('button')).find(
    (b) => (b.getAttribute('aria-label') ?? b.textContent?.trim()) === name,
  );
  if (found === undefined) throw new Error(`no button ${name}`);
  return found;
}

async function press(name: string) {
  act(() => button(name).click());
  await settle();
}

function field(label: string): HTMLInputElement | HTMLSelectElement {
  const found = Array.from(root.querySelectorAll('label')).find((l) => l.textContent === label);
  const control = found === undefined ? null : document.getElementById(found.htmlFor);
  if (control === null) throw new Error(`no field ${label}`);
  return control as HTMLInputElement | HTMLSelectElement;
}

function type(label: string, text: string) {
  act(() => {
    const control = field(label);
    control.value = text;
    control.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

const message = () => root.querySelector('.zone-message p')?.textContent ?? null;
const isError = () => root.querySelector('.message-ecran')?.classList.contains('erreur') ?? false;
const headings = () => Array.from(root.querySelectorAll('h2')).map((heading) => heading.textContent);
const rows = (tableLabel: string) => {
  const table = Array.from(root.querySelectorAll('table')).find(
    (t) => document.getElementById(t.getAttribute('aria-labelledby') ?? '')?.textContent === tableLabel,
  );
  return Array.from(table?.querySelectorAll('tbody tr') ?? []).map((row) =>
    Array.from(row.querySelectorAll('td')).map((cell) => cell.textContent),
  );
};
const callsOf = (commande: string) => calls.filter((c) => c.commande === commande);

beforeEach(() => {
  document.body.innerHTML = '<div id="racine"></div>';
  root = document.getElementById('racine') as HTMLElement;
  sessionLost = vi.fn();
  answers = {
    lire_equipe: ok({ comptes: [OWNER, AWA], invitations: [INVITATION] }),
    etat_serveur_wifi: ok(JSON.stringify(STOPPED)),
  };
  calls = stubHost(answers);
});

afterEach(() => {
  act(() => render(null, root));
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('team sections', () => {
  it('are laid out for the owner in cards above the sync package', async () => {
    await open();
    expect(headings()).toEqual([
      'Partage Wi-Fi local multi-appareils',
      'Créer un collaborateur & générer son invitation (15 min)',
      "Vérifier un code d'invitation (15 minutes)",
      "Comptes de l'équipe",
      'Paquet de synchronisation',
    ]);
    expect(root.querySelector('.equipe-badge')?.textContent).toBe('Serveur Wi-Fi arrêté');
    expect(button('Activer le partage Wi-Fi local')).toBeTruthy();
    expect((field('N° WhatsApp') as HTMLInputElement).value).toBe('+242 ');
    expect((field('Nom Wi-Fi') as HTMLInputElement).value).toBe('Wi-Fi Équipe');
    expect((field('Rôle') as HTMLSelectElement).value).toBe('operateur');
    expect(Array.from((field('Rôle') as HTMLSelectElement).options).map((o) => o.textContent)).toEqual([
      'Gestionnaire (écriture + suppression + audit)',
      'Opérateur (saisie, sans suppression)',
      'Lecteur (consultation seule)',
    ]);
    expect(rows("Comptes de l'équipe")).toEqual([
      ['maitre', 'Me Ngoma', 'Propriétaire', '—', 'Actif', 'Maître'],
      ['awa', 'Awa Mboumba', 'Opérateur', 'À personnaliser', 'Actif', 'Inviter (15 min)Révoquer'],
    ]);
  });

  it('start sharing, list the devices, and stop', async () => {
    answers['demarrer_serveur_wifi'] = ok(JSON.stringify(RUNNING));
    answers['arreter_serveur_wifi'] = ok(null);
    await open();
    await press('Activer le partage Wi-Fi local');
    expect(message()).toBe(
      `Partage Wi-Fi local actif sur ${BASE}. Vos collaborateurs peuvent scanner le QR Code ou ouvrir le lien d'invitation.`,
    );
    expect(root.querySelector('.equipe-badge')?.textContent).toBe(`Actif · ${BASE}`);
    expect(root.querySelector('#equipe-appareils-titre')?.textContent).toBe('Appareils secondaires connectés (1)');
    expect(rows('Appareils secondaires connectés (1)')).toEqual([
      ['Awa Mboumba (awa)', 'Opérateur', 'Android · Chrome', '09:05:07', 'Révoquer cet appareil'],
    ]);

    await press('Arrêter le partage Wi-Fi');
    expect(message()).toBe('Partage Wi-Fi local arrêté. Aucun appareil secondaire ne peut plus se connecter.');
    expect(root.querySelector('.equipe-badge')?.textContent).toBe('Serveur Wi-Fi arrêté');
    expect(root.querySelector('#equipe-appareils-titre')).toBeNull();
  });

  it('say so when no device is connected, and when the server cannot start', async () => {
    await open({ ...RUNNING, sessions: [] });
    expect(root.querySelector('.equipe-appareils p')?.textContent).toBe(
      "Aucun collaborateur connecté pour le moment. Créez un collaborateur ci-dessous et partagez-lui son QR Code ou son lien d'invitation (15 min).",
    );
    act(() => render(null, root));
    answers['demarrer_serveur_wifi'] = refused(500, "Impossible d'ouvrir le port Wi-Fi local : Address in use");
    await open();
    await press('Activer le partage Wi-Fi local');
    expect(message()).toBe(
      "Impossible de basculer le serveur Wi-Fi local : Impossible d'ouvrir le port Wi-Fi local : Address in use",
    );
    expect(isError()).toBe(true);
    expect(root.querySelector('.equipe-badge')?.textContent).toBe('Serveur Wi-Fi arrêté');
  });

  it('rebuild the displayed invitation on the server address once sharing starts', async () => {
    const rebuilt = { ...INVITATION, lien_local: `${BASE}/rejoindre-equipe?invite=012345` };
    answers['demarrer_serveur_wifi'] = ok(JSON.stringify(RUNNING));
    answers['presenter_invitation'] = ok({ ...SHOWN, invitation: rebuilt });
    await open(STOPPED, SHOWN);
    await press('Activer le partage Wi-Fi local');
    expect(callsOf('presenter_invitation').map((c) => c.body)).toEqual([
      { invitation: rebuilt, nom_wifi: 'Wi-Fi Équipe' },
    ]);
    expect(root.querySelector('#equipe-lien-invitation')?.textContent).toBe(rebuilt.lien_local);
  });

  it('revoke one device and remove its line', async () => {
    answers['revoquer_session_wifi'] = ok(null);
    await open(RUNNING);
    await press('Révoquer cet appareil : awa (Android · Chrome)');
    expect(callsOf('revoquer_session_wifi').map((c) => c.body)).toEqual([{ token: SESSION.token }]);
    expect(message()).toBe('Appareil « awa (Android · Chrome) » déconnecté et révoqué immédiatement.');
    expect(root.querySelector('#equipe-appareils-titre')?.textContent).toBe('Appareils secondaires connectés (0)');
  });

  it('read the sharing state again every few seconds, and stop when the screen is left', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    await open(RUNNING);
    expect(callsOf('etat_serveur_wifi')).toHaveLength(0);
    const second: TeamSession = { ...SESSION, token: 'cd'.repeat(32), device_label: 'iPhone · Safari' };
    answers['etat_serveur_wifi'] = ok(JSON.stringify({ ...RUNNING, sessions: [SESSION, second] }));
    answers['lire_equipe'] = ok({ comptes: [OWNER, { ...AWA, premier_acces: false }], invitations: [] });
    act(() => {
      vi.advanceTimersByTime(STATUS_REFRESH_MS);
    });
    await settle();
    expect(callsOf('etat_serveur_wifi')).toHaveLength(1);
    expect(root.querySelector('#equipe-appareils-titre')?.textContent).toBe('Appareils secondaires connectés (2)');
    expect(rows("Comptes de l'équipe")[1]?.[3]).toBe('Personnalisé');

    act(() => render(null, root));
    act(() => {
      vi.advanceTimersByTime(STATUS_REFRESH_MS * 5);
    });
    await settle();
    expect(callsOf('etat_serveur_wifi')).toHaveLength(1);
  });

  it('create a collaborator and show its invitation', async () => {
    answers['creer_collaborateur'] = ok({ ...SHOWN, compte: AWA, message: CREATED });
    await open();
    type('Nom complet *', 'Awa Mboumba');
    type('Identifiant *', 'Awa');
    type('PIN (6 chiffres) *', '01a2345678');
    type('Mot de passe *', 'secret1');
    type('N° WhatsApp', '+242 06');
    act(() => {
      const role = field('Rôle');
      role.value = 'lecteur';
      role.dispatchEvent(new Event('change', { bubbles: true }));
    });
    expect((field('PIN (6 chiffres) *') as HTMLInputElement).value).toBe('012345');
    await press('Créer collaborateur & invitation 15 min');

    expect(callsOf('creer_collaborateur').map((c) => c.body)).toEqual([
      {
        nom_complet: 'Awa Mboumba',
        identifiant: 'Awa',
        pin: '012345',
        mot_de_passe: 'secret1',
        telephone_whatsapp: '+242 06',
        role: 'lecteur',
        origine: window.location.origin,
        nom_wifi: 'Wi-Fi Équipe',
      },
    ]);
    expect(message()).toBe(CREATED);
    expect(isError()).toBe(false);
    expect(callsOf('lire_equipe')).toHaveLength(2);
    for (const label of ['Nom complet *', 'Identifiant *', 'PIN (6 chiffres) *', 'Mot de passe *']) {
      expect(field(label).value).toBe('');
    }
    expect(field('N° WhatsApp').value).toBe('+242 06');
    expect(field('Rôle').value).toBe('lecteur');

    expect(root.querySelector('.equipe-code')?.textContent).toBe("Code d'invitation 15 minutes : 012345");
    expect(root.querySelector('.equipe-lien')?.textContent).toBe(`Lien exact : ${INVITATION.lien_local}`);
    expect(root.querySelector('#equipe-message-invitation')?.textContent).toBe(SHOWN.messageInvitation);
    const qr = root.querySelector('.equipe-qr img') as HTMLImageElement;
    expect(qr.getAttribute('src')).toBe(SHOWN.qrCode);
    expect([qr.getAttribute('width'), qr.getAttribute('height')]).toEqual(['176', '176']);
    expect(root.querySelector('.equipe-qr figcaption')?.textContent).toBe('Scanner pour rejoindre');
  });

  it('keep the form as typed when the host refuses it', async () => {
    const incomplete =
      "Saisissez le nom complet, l'identifiant, un mot de passe initial (6 caractères min.) et un PIN initial à 6 chiffres.";
    answers['creer_collaborateur'] = refused(400, incomplete);
    await open();
    type('Nom complet *', 'Awa Mboumba');
    type('Mot de passe *', 'court');
    await press('Créer collaborateur & invitation 15 min');
    expect(message()).toBe(incomplete);
    expect(isError()).toBe(true);
    expect(field('Nom complet *').value).toBe('Awa Mboumba');
    expect(field('Mot de passe *').value).toBe('court');
    expect(root.querySelector('.equipe-invitation')).toBeNull();

    answers['creer_collaborateur'] = refused(409, 'Cet identifiant existe déjà sur cet appareil.');
    await press('Créer collaborateur & invitation 15 min');
    expect(message()).toBe('Cet identifiant existe déjà sur cet appareil.');
  });

  it('draw the message again when the Wi-Fi name is changed', async () => {
    answers['presenter_invitation'] = ok({ ...SHOWN, messageInvitation: 'Connectez votre appareil à Cabinet-5G.' });
    await open(STOPPED, SHOWN);
    type('Nom Wi-Fi', 'Cabinet-5G');
    act(() => {
      field('Nom Wi-Fi').dispatchEvent(new Event('change', { bubbles: true }));
    });
    await settle();
    expect(callsOf('presenter_invitation').map((c) => c.body)).toEqual([
      { invitation: INVITATION, nom_wifi: 'Cabinet-5G' },
    ]);
    expect(root.querySelector('#equipe-message-invitation')?.textContent).toBe('Connectez votre appareil à Cabinet-5G.');
  });

  it('copy the link and the message, through the clipboard or its fallback', async () => {
    const writeText = vi.fn(async () => undefined);
    vi.stubGlobal('navigator', { clipboard: { writeText } });
    await open(STOPPED, SHOWN);
    await press('Copier le lien');
    expect(writeText).toHaveBeenLastCalledWith(INVITATION.lien_local);
    expect(message()).toBe("Lien d'invitation exact copié dans le presse-papiers.");
    await press("Copier l'invitation");
    expect(writeText).toHaveBeenLastCalledWith(SHOWN.messageInvitation);
    expect(message()).toBe("Message d'invitation copié dans le presse-papiers.");

    // Over plain http the clipboard API is absent: a selected text area is copied.
    vi.stubGlobal('navigator', {});
    const copied: string[] = [];
    document.execCommand = vi.fn(() => {
      copied.push((document.activeElement as HTMLTextAreaElement | null)?.value ?? '');
      return true;
    });
    act(() => render(null, root));
    await open(STOPPED, SHOWN);
    await press('Copier le lien');
    expect(document.execCommand).toHaveBeenCalledWith('copy');
    expect(message()).toBe("Lien d'invitation exact copié dans le presse-papiers.");
    expect(root.ownerDocument.querySelectorAll('textarea')).toHaveLength(0);

    document.execCommand = vi.fn(() => false);
    await press("Copier l'invitation");
    expect(message()).toBe('Copie impossible : sélectionnez le texte affiché et copiez-le.');
    expect(isError()).toBe(true);
  });

  it('open WhatsApp through the host, or a new tab when it refuses', async () => {
    answers['ouvrir_url_externe'] = ok(null);
    const tab = vi.fn();
    vi.stubGlobal('open', tab);
    await open(STOPPED, SHOWN);
    await press('Envoyer sur WhatsApp');
    expect(callsOf('ouvrir_url_externe').map((c) => c.body)).toEqual([{ url: SHOWN.lienWhatsApp }]);
    expect(tab).not.toHaveBeenCalled();
    answers['ouvrir_url_externe'] = refused(400, 'Adresse refusée.');
    await press('Envoyer sur WhatsApp');
    expect(tab).toHaveBeenCalledWith(SHOWN.lienWhatsApp, '_blank', 'noopener,noreferrer');
  });

  it('verify a code, keeping digits only, with the host answer shown', async () => {
    answers['verifier_invitation'] = refused(400, 'Cette invitation a déjà été utilisée.');
    await open();
    type("Code d'invitation à vérifier", '01 23-45x9');
    expect(field("Code d'invitation à vérifier").value).toBe('012345');
    expect(field("Code d'invitation à vérifier").getAttribute('placeholder')).toBe('Code à 6 chiffres');
    await press("Valider l'invitation");
    expect(callsOf('verifier_invitation').map((c) => c.body)).toEqual([{ code: '012345' }]);
    expect(message()).toBe('Cette invitation a déjà été utilisée.');
    expect(isError()).toBe(true);
    expect(field("Code d'invitation à vérifier").value).toBe('012345');

    const valid = 'Invitation 012345 vérifiée et validée pour Awa Mboumba (awa). Ce collaborateur peut se connecter.';
    answers['verifier_invitation'] = ok({ invitation: { ...INVITATION, statut: 'consommee' }, message: valid });
    await press("Valider l'invitation");
    expect(message()).toBe(valid);
    expect(field("Code d'invitation à vérifier").value).toBe('');
  });

  it('revoke, re-activate and invite collaborators from the account table', async () => {
    answers['revoquer_compte'] = ok({ compte: { ...AWA, actif: false }, message: 'Accès de awa révoqué immédiatement.' });
    answers['reactiver_compte'] = ok({ compte: AWA, message: 'Compte awa réactivé.' });
    answers['renouveler_invitation'] = ok({
      ...SHOWN,
      message: 'Nouvelle invitation 15 minutes générée pour Awa Mboumba : code 012345.',
    });
    await open();
    await press('Révoquer : awa');
    expect(callsOf('revoquer_compte').map((c) => c.body)).toEqual([{ id: 'c-awa' }]);
    expect(message()).toBe('Accès de awa révoqué immédiatement.');
    expect(rows("Comptes de l'équipe")[1]).toEqual(['awa', 'Awa Mboumba', 'Opérateur', 'À personnaliser', 'Révoqué', 'Réactiver']);

    await press('Réactiver : awa');
    expect(message()).toBe('Compte awa réactivé.');
    await press('Inviter (15 min) : awa');
    expect(callsOf('renouveler_invitation').map((c) => c.body)).toEqual([
      { id: 'c-awa', origine: window.location.origin, nom_wifi: 'Wi-Fi Équipe' },
    ]);
    expect(message()).toBe('Nouvelle invitation 15 minutes générée pour Awa Mboumba : code 012345.');
    expect(root.querySelector('#equipe-code-invitation')?.textContent).toBe('012345');

    answers['revoquer_compte'] = refused(409, "L'accès de awa est déjà révoqué.");
    await press('Révoquer : awa');
    expect(message()).toBe("L'accès de awa est déjà révoqué.");
    expect(isError()).toBe(true);
  });

  it('preview the team document in portrait', async () => {
    answers['composer_document'] = refused(403, 'Action refusée pour votre rôle.');
    await open();
    await press('Aperçu & PDF A4');
    expect(callsOf('composer_document').map((c) => c.body)).toEqual([{ document: 'equipe', orientation: 'portrait' }]);
    expect(message()).toBe('Action refusée pour votre rôle.');
    await press('Imprimer');
    expect(callsOf('composer_document')).toHaveLength(2);
    expect(message()).toBe('Erreur impression : Action refusée pour votre rôle.');
  });

  it('hand a lost session to the lock, and refuse answers of the wrong shape', async () => {
    answers['demarrer_serveur_wifi'] = ok('{"actif": "oui"}');
    answers['verifier_invitation'] = refused(401, 'Session verrouillée.');
    await open();
    await press('Activer le partage Wi-Fi local');
    expect(message()).toBe("Impossible de basculer le serveur Wi-Fi local : Réponse inattendue de l'application hôte (demarrer_serveur_wifi).");
    type("Code d'invitation à vérifier", '123456');
    await press("Valider l'invitation");
    expect(sessionLost).toHaveBeenCalledTimes(1);
  });
});
