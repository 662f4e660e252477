// @vitest-environment happy-dom
import { pbkdf2Sync } from 'node:crypto';
import { h, render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { JoinScreen } from '../../src/secondary/join_screen';
import { JOIN_MESSAGES } from '../../src/secondary/join_model';
import { readSecondaryToken } from '../../src/secondary/secondary_token';
import type { TeamSignIn } from '../../src/secondary/team_types';
import { settle, settleUntil } from '../support/settle';

// The screen hashes exactly as in use, with one iteration so that tests stay
// quick; the expected hashes are recomputed here with Node's own PBKDF2.
vi.mock('../../src/secondary/credential_hash', async (importOriginal) => {
  const original = await importOriginal<typeof import('../../src/secondary/credential_hash')>();
  return { ...original, hashSecret: (secret: string, saltHex: string) => original.hashSecret(secret, saltHex, 1) };
});

const expectedHash = (secret: string, saltHex: string) =>
  pbkdf2Sync(Buffer.from(secret, 'utf8'), Buffer.from(saltHex, 'hex'), 1, 32, 'sha256').toString('hex');

const SALT = '00112233445566778899aabbccddeeff';
const SESSION_TOKEN = 'jeton-de-session-0123456789abcdef';

type Reply = { status: number; body: unknown } | 'network';
interface Sent {
  path: string;
  query: string;
  method: string;
  body: Record<string, unknown> | null;
}

let root: HTMLElement;
let sent: Sent[];
// The answers, per path, in order; the last one repeats.
let replies: Record<string, Reply[]>;
let signedIn: ReturnType<typeof vi.fn<(reply: TeamSignIn) => void>>;

beforeEach(() => {
  document.body.innerHTML = '<div id="racine"></div>';
  root = document.getElementById('racine') as HTMLElement;
  sessionStorage.clear();
  sent = [];
  replies = {};
  signedIn = vi.fn<(reply: TeamSignIn) => void>();
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string, init: RequestInit = {}) => {
      const address = new URL(url, 'http://192.168.1.20:47820');
      sent.push({
        path: address.pathname,
        query: address.search,
        method: init.method ?? 'GET',
        body: typeof init.body === 'string' ? (JSON.parse(init.body) as Record<string, unknown>) : null,
      });
      const queue = replies[address.pathname] ?? [];
      const reply = queue.length > 1 ? queue.shift()! : queue[0];
      if (reply === undefined) throw new Error(`no reply for ${address.pathname}`);
      if (reply === 'network') throw new TypeError('Failed to fetch');
      return new Response(JSON.stringify(reply.body), { status: reply.status, headers: { 'Content-Type': 'application/json' } });
    }),
  );
});

afterEach(() => {
  act(() => render(null, root));
  vi.unstubAllGlobals();
});

function open(props: { invite?: string; message?: string; structureNom?: string } = {}) {
  act(() =>
    render(
      h(JoinScreen, {
        appName: 'LEXORA',
        structureNom: props.structureNom ?? 'Cabinet Ngoma',
        invite: props.invite ?? '',
        message: props.message ?? '',
        onSignedIn: signedIn,
      }),
      root,
    ),
  );
}

// Lets every pending answer, hash and re-render through: the screen is busy
// until then.
async function untilIdle() {
  await settle();
  await settleUntil(() => root.querySelector('[aria-busy="true"]') === null, 'the screen to leave its busy state');
}

function labelled(text: string): HTMLInputElement {
  const label = Array.from(root.querySelectorAll('label')).find((l) => l.textContent === text);
  if (label === undefined) throw new Error(`no field ${text}`);
  return root.querySelector(`#${label.htmlFor}`) as HTMLInputElement;
}

const hasField = (text: string) => Array.from(root.querySelectorAll('label')).some((l) => l.textContent === text);

function type(text: string, value: string) {
  act(() => {
    const field = labelled(text);
    field.value = value;
    field.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

function button(text: string): HTMLButtonElement {
  const found = Array.from(root.querySelectorAll('button')).find((b) => b.textContent?.trim() === text);
  if (found === undefined) throw new Error(`no button ${text}`);
  return found;
}

async function press(text: string) {
  act(() => button(text).click());
  await untilIdle();
}

const errorLine = () => root.querySelector('[role="alert"]')?.textContent ?? null;
const infoLine = () => root.querySelector('[role="status"]')?.textContent ?? null;
const title = () => root.querySelector('h1')?.textContent;

const joined = (overrides: Record<string, unknown> = {}): Reply => ({
  status: 200,
  body: {
    ok: true,
    identifiant: 'awa',
    nom_complet: 'Awa Ndiaye',
    role: 'operateur',
    premier_acces: true,
    a_mot_de_passe: true,
    sel_hex: SALT,
    ...overrides,
  },
});
const saltOf = (overrides: Record<string, unknown> = {}): Reply => ({
  status: 200,
  body: { ok: true, sel_hex: SALT, a_mot_de_passe: true, premier_acces: false, ...overrides },
});
const signInOk: Reply = {
  status: 200,
  body: {
    ok: true,
    token: SESSION_TOKEN,
    compte: { id: 'c1', identifiant: 'awa', nom_complet: 'Awa Ndiaye', role: 'operateur', actif: true, sel_hex: '', pin_hash_hex: '' },
    structure: { nomOrganisme: 'Cabinet Ngoma' },
    revision: 3,
  },
};
const refused = (status: number, erreur: string): Reply => ({ status, body: { ok: false, erreur } });

const INITIAL_PASSWORD = 'Mot de passe initial (remis par le Propriétaire) *';
const PERSONAL_PASSWORD = 'Mot de passe personnel *';
const INITIAL_PIN = 'Code PIN initial à 6 chiffres *';
const PERSONAL_PIN = 'Code PIN personnel à 6 chiffres *';
const NEW_PASSWORD = 'Nouveau mot de passe personnel (6+ car.) *';
const NEW_PASSWORD_AGAIN = 'Confirmer le nouveau mot de passe *';
const NEW_PIN = 'Nouveau PIN (6 chiffres) *';
const NEW_PIN_AGAIN = 'Confirmer le nouveau PIN *';
const CODE = "Code d'invitation à 6 chiffres *";
const IDENTIFIANT = 'Identifiant collaborateur *';
const VALIDATE = "Valider le code d'invitation";
const FIRST_SUBMIT = "Enregistrer mes accès et ouvrir l'application";
const SUBMIT = "Se connecter à l'équipe";

async function joinWithCode(answer: Reply = joined()) {
  replies['/api/wifi/rejoindre'] = [answer];
  open({ invite: '123456' });
  await press(VALIDATE);
}

function personalise(values: Partial<Record<string, string>> = {}) {
  const typed = {
    [INITIAL_PASSWORD]: 'initial-1',
    [INITIAL_PIN]: '111111',
    [NEW_PASSWORD]: 'personnel-2',
    [NEW_PASSWORD_AGAIN]: 'personnel-2',
    [NEW_PIN]: '222222',
    [NEW_PIN_AGAIN]: '222222',
    ...values,
  };
  for (const [label, value] of Object.entries(typed)) if (value !== undefined && hasField(label)) type(label, value);
}

const logins = () => sent.filter((request) => request.path === '/api/wifi/login');

describe('JoinScreen invitation tab', () => {
  it('opens on the invitation tab with the digits of the invite, cut to six', () => {
    open({ invite: '12a3-45678', message: 'Session expirée.' });
    expect(title()).toBe("Rejoindre l'équipe");
    expect(root.textContent).toContain("LEXORA · Cabinet Ngoma");
    expect(labelled(CODE).value).toBe('123456');
    expect(labelled(CODE).placeholder).toBe('000000');
    expect(labelled(CODE).inputMode).toBe('numeric');
    expect(errorLine()).toBe('Session expirée.');
    expect(button("Code d'invitation (15 min)").getAttribute('aria-selected')).toBe('true');
  });

  it('names the local network when the organisation has no name', () => {
    open({ structureNom: '' });
    expect(root.textContent).toContain("LEXORA · Réseau Wi-Fi local de l'équipe");
  });

  it('keeps only digits, six at most, as the code is typed', () => {
    open();
    type(CODE, '4a5 6-78901');
    expect(labelled(CODE).value).toBe('456789');
  });

  it.each([
    ['a short code', '12345', null, JOIN_MESSAGES.codeNotSixDigits, 0],
    ['a refusal with its message', '123456', refused(400, 'Cette invitation a déjà été utilisée.'), 'Cette invitation a déjà été utilisée.', 1],
    ['a refusal without a message', '123456', { status: 200, body: { ok: true, identifiant: 'awa' } }, JOIN_MESSAGES.codeRefused, 1],
    ['an answer with a damaged salt', '123456', joined({ sel_hex: 'zz' }), JOIN_MESSAGES.codeRefused, 1],
    ['an answer that is not JSON', '123456', { status: 502, body: 'Bad Gateway' }, JOIN_MESSAGES.codeRefused, 1],
    ['no answer', '123456', 'network', JOIN_MESSAGES.codeUnreachable, 1],
  ] as const)('shows %s', async (_, code, reply, message, requests) => {
    if (reply !== null) replies['/api/wifi/rejoindre'] = [reply];
    open({ message: 'ancien message' });
    type(CODE, code);
    await press(VALIDATE);
    expect(errorLine()).toBe(message);
    expect(sent.length).toBe(requests);
    expect(title()).toBe("Rejoindre l'équipe");
    expect(labelled(CODE).value).toBe(code);
    expect(button(VALIDATE).disabled).toBe(false);
  });

  it('sends the code and the device label', async () => {
    vi.stubGlobal('navigator', { userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 7)' });
    await joinWithCode();
    expect(sent[0]).toMatchObject({
      path: '/api/wifi/rejoindre',
      method: 'POST',
      body: { code: '123456', device_label: 'Téléphone / Tablette Android' },
    });
  });

  it('is busy while the server checks the code', async () => {
    let answer: (response: Response) => void = () => undefined;
    vi.stubGlobal('fetch', vi.fn(() => new Promise<Response>((resolve) => (answer = resolve))));
    open({ invite: '123456' });
    act(() => button(VALIDATE).click());
    const busy = button('Vérification en cours...');
    expect(busy.disabled).toBe(true);
    act(() => busy.click());
    expect(vi.mocked(fetch)).toHaveBeenCalledOnce();
    answer(new Response(JSON.stringify({ ok: false, erreur: 'Code expiré.' }), { status: 400 }));
    await untilIdle();
    expect(button(VALIDATE).disabled).toBe(false);
    expect(errorLine()).toBe('Code expiré.');
  });

  it('switches to the connection tab with the invited account, read-only', async () => {
    await joinWithCode();
    expect(title()).toBe('Connexion collaborateur');
    expect(infoLine()).toBe(
      'Invitation validée pour Awa Ndiaye. Connectez-vous et personnalisez immédiatement votre mot de passe et votre PIN.',
    );
    expect(root.textContent).toContain('Collaborateur : Awa Ndiaye');
    expect(labelled(IDENTIFIANT).value).toBe('awa');
    expect(labelled(IDENTIFIANT).readOnly).toBe(true);
    expect(hasField(INITIAL_PASSWORD) && hasField(INITIAL_PIN)).toBe(true);
    expect(root.textContent).toContain('Premier accès — Personnalisation obligatoire');
    expect(button(FIRST_SUBMIT)).toBeDefined();
  });

  it('asks an invited account past its first access for its own credentials', async () => {
    await joinWithCode(joined({ premier_acces: false, nom_complet: '' }));
    expect(infoLine()).toBe('Invitation validée pour awa. Saisissez vos identifiants.');
    expect(hasField(PERSONAL_PASSWORD) && hasField(PERSONAL_PIN)).toBe(true);
    expect(hasField(NEW_PIN)).toBe(false);
    expect(button(SUBMIT)).toBeDefined();
  });
});

describe('JoinScreen sign-in checks', () => {
  // After a code for an account on its first access, each line breaks one
  // rule; nothing is sent beyond the join.
  it.each([
    ['no PIN', { [INITIAL_PIN]: '12345' }, JOIN_MESSAGES.pinNotSixDigits],
    ['no password', { [INITIAL_PASSWORD]: '' }, JOIN_MESSAGES.passwordMissing],
    ['a short new password', { [NEW_PASSWORD]: 'abcdé', [NEW_PASSWORD_AGAIN]: 'abcdé' }, JOIN_MESSAGES.newPasswordTooShort],
    ['a new password confirmed wrong', { [NEW_PASSWORD_AGAIN]: 'personnel-3' }, JOIN_MESSAGES.newPasswordMismatch],
    ['the initial password again', { [NEW_PASSWORD]: 'initial-1', [NEW_PASSWORD_AGAIN]: 'initial-1' }, JOIN_MESSAGES.newPasswordSameAsInitial],
    ['a short new PIN', { [NEW_PIN]: '22222', [NEW_PIN_AGAIN]: '22222' }, JOIN_MESSAGES.newPinNotSixDigits],
    ['a new PIN confirmed wrong', { [NEW_PIN_AGAIN]: '222223' }, JOIN_MESSAGES.newPinMismatch],
    ['the initial PIN again', { [NEW_PIN]: '111111', [NEW_PIN_AGAIN]: '111111' }, JOIN_MESSAGES.newPinSameAsInitial],
  ])('refuses %s before any request', async (_, values, message) => {
    await joinWithCode();
    personalise(values);
    await press(FIRST_SUBMIT);
    expect(errorLine()).toBe(message);
    expect(sent.map((request) => request.path)).toStrictEqual(['/api/wifi/rejoindre']);
    expect(labelled(IDENTIFIANT).value).toBe('awa');
    expect(button(FIRST_SUBMIT).disabled).toBe(false);
  });

  it('asks for the identifiant first', async () => {
    open();
    await press('Connexion directe');
    type(PERSONAL_PIN, '123');
    await press(SUBMIT);
    expect(errorLine()).toBe(JOIN_MESSAGES.identifiantMissing);
    expect(sent).toStrictEqual([]);
  });
});

describe('JoinScreen sign-in', () => {
  it('signs in after a code, sends hashes only, keeps the token at once and calls back', async () => {
    await joinWithCode();
    replies['/api/wifi/login'] = [signInOk];
    personalise();
    await press(FIRST_SUBMIT);
    const [login] = logins();
    const body = login!.body!;
    const newSalt = body['nouveau_sel_hex'] as string;
    expect(newSalt).toMatch(/^[0-9a-f]{32}$/);
    expect(newSalt).not.toBe(SALT);
    expect(body).toStrictEqual({
      identifiant: 'awa',
      pin_hash_hex: expectedHash('111111', SALT),
      mot_de_passe_hash_hex: expectedHash('initial-1', SALT),
      code_invite: '123456',
      nouveau_sel_hex: newSalt,
      nouveau_pin_hash_hex: expectedHash('222222', newSalt),
      nouveau_mdp_hash_hex: expectedHash('personnel-2', newSalt),
      device_label: expect.any(String),
    });
    expect(JSON.stringify(body)).not.toMatch(/111111|222222|initial-1|personnel-2/);
    expect(readSecondaryToken()).toBe(SESSION_TOKEN);
    expect(signedIn).toHaveBeenCalledOnce();
    expect(signedIn.mock.calls[0]![0]).toStrictEqual({
      token: SESSION_TOKEN,
      compte: { id: 'c1', identifiant: 'awa', nom_complet: 'Awa Ndiaye', role: 'operateur', libelle_role: 'Opérateur', actif: true },
      structure: { nomOrganisme: 'Cabinet Ngoma' },
    });
  });

  it('stops once at a first access found by a direct sign-in, then proceeds', async () => {
    replies['/api/wifi/salt'] = [saltOf({ premier_acces: true })];
    replies['/api/wifi/login'] = [signInOk];
    open({ invite: '654321' });
    await press('Connexion directe');
    expect(title()).toBe('Connexion collaborateur');
    type(IDENTIFIANT, '  Awa ');
    type(PERSONAL_PASSWORD, 'initial-1');
    type(PERSONAL_PIN, '111111');
    await press(SUBMIT);
    expect(errorLine()).toBe(JOIN_MESSAGES.firstAccessDetected);
    expect(sent.map((request) => request.path + request.query)).toStrictEqual(['/api/wifi/salt?identifiant=Awa']);
    expect(hasField(NEW_PASSWORD) && hasField(INITIAL_PASSWORD)).toBe(true);
    expect(labelled(INITIAL_PIN).value).toBe('111111');

    personalise();
    await press(FIRST_SUBMIT);
    expect(sent.map((request) => request.path)).toStrictEqual(['/api/wifi/salt', '/api/wifi/login']);
    expect(logins()[0]!.body).toMatchObject({ identifiant: 'Awa', code_invite: '', pin_hash_hex: expectedHash('111111', SALT) });
    expect(signedIn).toHaveBeenCalledOnce();
  });

  it('draws a fresh salt for every first-access attempt', async () => {
    await joinWithCode();
    replies['/api/wifi/login'] = [refused(401, 'Code PIN incorrect.'), signInOk];
    personalise();
    await press(FIRST_SUBMIT);
    expect(errorLine()).toBe('Code PIN incorrect.');
    expect(readSecondaryToken()).toBeNull();
    await press(FIRST_SUBMIT);
    const [first, second] = logins().map((login) => login.body!['nouveau_sel_hex']);
    expect(first).not.toBe(second);
    expect(logins()[1]!.body!['nouveau_pin_hash_hex']).toBe(expectedHash('222222', second as string));
    expect(signedIn).toHaveBeenCalledOnce();
  });

  it('asks an account without a password for its PIN only and sends an empty password hash', async () => {
    replies['/api/wifi/salt'] = [saltOf({ a_mot_de_passe: false })];
    replies['/api/wifi/login'] = [signInOk];
    open();
    await press('Connexion directe');
    type(IDENTIFIANT, 'awa');
    type(PERSONAL_PIN, '333333');
    await press(SUBMIT);
    expect(hasField(PERSONAL_PASSWORD)).toBe(false);
    expect(logins()[0]!.body).toMatchObject({
      mot_de_passe_hash_hex: '',
      pin_hash_hex: expectedHash('333333', SALT),
      nouveau_sel_hex: '',
      nouveau_pin_hash_hex: '',
      nouveau_mdp_hash_hex: '',
    });
    expect(signedIn).toHaveBeenCalledOnce();
  });

  it('shows a network failure, keeps the known salt and what was typed', async () => {
    replies['/api/wifi/salt'] = [saltOf()];
    replies['/api/wifi/login'] = ['network', signInOk];
    open();
    await press('Connexion directe');
    type(IDENTIFIANT, 'awa');
    type(PERSONAL_PASSWORD, 'secret-1');
    type(PERSONAL_PIN, '444444');
    await press(SUBMIT);
    expect(errorLine()).toBe(JOIN_MESSAGES.signInUnreachable);
    expect(button(SUBMIT).disabled).toBe(false);
    expect(labelled(PERSONAL_PIN).value).toBe('444444');
    await press(SUBMIT);
    expect(sent.map((request) => request.path)).toStrictEqual(['/api/wifi/salt', '/api/wifi/login', '/api/wifi/login']);
    expect(signedIn).toHaveBeenCalledOnce();
  });

  it.each([
    ['the salt: the server refusal', 'salt', refused(404, 'Identifiant collaborateur introuvable sur l’appareil maître.'), 'Identifiant collaborateur introuvable sur l’appareil maître.'],
    ['the salt: a refusal without message', 'salt', { status: 200, body: { ok: true } }, JOIN_MESSAGES.accountNotFound],
    ['the salt: no answer', 'salt', 'network', JOIN_MESSAGES.signInUnreachable],
    ['the sign-in: the server refusal', 'login', refused(401, 'Mot de passe incorrect.'), 'Mot de passe incorrect.'],
    ['the sign-in: ok without an account', 'login', { status: 200, body: { ok: true, token: 't' } }, JOIN_MESSAGES.signInRefused],
  ] as const)('reports %s', async (_, route, reply, message) => {
    replies['/api/wifi/salt'] = [route === 'salt' ? reply : saltOf()];
    replies['/api/wifi/login'] = [route === 'login' ? reply : signInOk];
    open();
    await press('Connexion directe');
    type(IDENTIFIANT, 'awa');
    type(PERSONAL_PASSWORD, 'secret-1');
    type(PERSONAL_PIN, '444444');
    await press(SUBMIT);
    expect(errorLine()).toBe(message);
    expect(signedIn).not.toHaveBeenCalled();
    expect(button(SUBMIT).disabled).toBe(false);
  });

  it('forgets the salt when the identifiant is edited', async () => {
    replies['/api/wifi/salt'] = [saltOf()];
    replies['/api/wifi/login'] = [refused(401, 'Code PIN incorrect.')];
    open();
    await press('Connexion directe');
    type(IDENTIFIANT, 'awa');
    type(PERSONAL_PASSWORD, 'secret-1');
    type(PERSONAL_PIN, '444444');
    await press(SUBMIT);
    type(IDENTIFIANT, 'bob');
    await press(SUBMIT);
    expect(sent.map((request) => request.path + request.query)).toStrictEqual([
      '/api/wifi/salt?identifiant=awa',
      '/api/wifi/login',
      '/api/wifi/salt?identifiant=bob',
      '/api/wifi/login',
    ]);
  });

  it('choosing the direct tab forgets the invitation', async () => {
    await joinWithCode();
    await press("Code d'invitation (15 min)");
    expect(infoLine()).not.toBeNull();
    await press('Connexion directe');
    expect(labelled(IDENTIFIANT).readOnly).toBe(false);
    expect(hasField(PERSONAL_PASSWORD) && hasField(PERSONAL_PIN)).toBe(true);
    expect(hasField(NEW_PIN)).toBe(false);
    expect(root.textContent).not.toContain('Collaborateur : ');
    replies['/api/wifi/salt'] = [saltOf()];
    replies['/api/wifi/login'] = [signInOk];
    type(PERSONAL_PASSWORD, 'secret-1');
    type(PERSONAL_PIN, '444444');
    await press(SUBMIT);
    expect(logins()[0]!.body).toMatchObject({ identifiant: 'awa', code_invite: '' });
  });
});
