// The collaborator's side of the team protocol: the principal's tables as
// last received with the offline queue laid over them, change sending,
// replay of the queue, and conflicts handed to the shell's dialog.
import type { Fiche, HostResult, PublicAccount, Structure, SyncChoice, SyncConflict } from '../host/types';
import { isObject } from '../lib/objects';
import type { KeyValueStore } from '../lib/preferences';
import { randomUuid } from '../lib/uuid';
import { forgetSecondaryToken, readSecondaryToken } from './secondary_token';
import { readTeamAccount } from './team_account';
import type { TeamSignIn } from './team_types';
import {
  type ChangeRequest,
  changeId,
  OFFLINE_QUEUE_FULL,
  OFFLINE_QUEUE_LIMIT,
  OFFLINE_QUEUE_NOT_STORED,
  overlayQueue,
  readQueue,
  type Tables,
  writeQueue,
} from './offline_queue';
import { type Body, fetchSnapshot, type Fetcher, type HeldRevision, postChange, postLogout } from './team_http';

export const NO_SESSION = 'Session Wi-Fi non active.';
export const QUEUED_OFFLINE = 'Hors ligne : opération mise en brouillon local et sera synchronisée au retour du Wi-Fi.';
export const CONFLICT_DETECTED = 'Conflit de version détecté (HTTP 409) : choisissez la version à conserver.';
export const REFUSED_BY_PRINCIPAL = "Action refusée par l'appareil maître.";
export const SIGNED_OUT_BY_HAND = "Vous avez été déconnecté de l'équipe.";
const UNEXPECTED_ANSWER = "Réponse inattendue de l'appareil maître.";
const LOCAL_KEPT = 'Conflit résolu : votre version locale a été envoyée au maître.';
const DISTANT_KEPT = 'Conflit résolu : la version du maître est conservée.';

export type ChangeInput =
  | { type: 'upsert'; table: string; record: Fiche; baseVersion?: number }
  | { type: 'delete'; table: string; id: string };

export interface SendResult {
  ok: boolean;
  record?: Fiche;
  horsLigne?: boolean;
  conflit?: boolean;
  // The session ended with this change: the join screen is already shown.
  revoque?: boolean;
  message?: string;
}

export type RefreshResult = { ok: true } | { ok: false; revoque: boolean; message: string };

export interface TokenStore {
  read(): string | null;
  forget(): void;
}

export interface SecondaryClientOptions {
  fetcher: Fetcher;
  // The preferences store, where the offline queue lives.
  store: KeyValueStore | null;
  tokens?: TokenStore;
  now?: () => Date;
  newUuid?: () => string;
  // The session is over (revoked, expired, signed out): show the join screen with this message.
  onSignedOut(message: string): void;
  onConflicts(conflits: SyncConflict[]): void;
}

const WINDOW_TOKENS: TokenStore = { read: readSecondaryToken, forget: forgetSecondaryToken };

function text(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

function readTables(value: unknown): Tables {
  const tables: Tables = {};
  if (!isObject(value)) return tables;
  for (const [name, rows] of Object.entries(value)) {
    if (Array.isArray(rows)) tables[name] = rows.filter(isObject);
  }
  return tables;
}

function revisionOf(value: unknown): number | null {
  return typeof value === 'number' && Number.isSafeInteger(value) && value >= 0 ? value : null;
}

// The revision and server run an answer was made at, when it names both.
function heldBy(body: Body): HeldRevision | null {
  const revision = revisionOf(body['revision']);
  const instance = body['instance'];
  if (revision === null || typeof instance !== 'string' || instance === '' || instance.length > 64) return null;
  return { revision, instance };
}

// The rows changed since a revision laid over the tables held: each row
// replaces the one of its id or is added, each removed id goes.
function mergeChanges(held: Tables, changed: Tables, removed: unknown): Tables {
  const tables: Tables = { ...held };
  for (const [name, rows] of Object.entries(changed)) {
    const next = [...(tables[name] ?? [])];
    const positions = new Map<string, number>();
    next.forEach((row, index) => {
      if (typeof row['id'] === 'string' && !positions.has(row['id'])) positions.set(row['id'], index);
    });
    for (const row of rows) {
      const id = row['id'];
      const position = typeof id === 'string' ? positions.get(id) : undefined;
      if (position !== undefined) next[position] = row;
      else {
        if (typeof id === 'string') positions.set(id, next.length);
        next.push(row);
      }
    }
    tables[name] = next;
  }
  if (isObject(removed)) {
    for (const [name, ids] of Object.entries(removed)) {
      if (!Array.isArray(ids) || tables[name] === undefined) continue;
      const gone = new Set(ids.filter((id): id is string => typeof id === 'string'));
      tables[name] = tables[name].filter((row) => !(typeof row['id'] === 'string' && gone.has(row['id'])));
    }
  }
  return tables;
}

function versionOf(record: Fiche): number {
  const version = record['version_enregistrement'];
  return typeof version === 'number' && Number.isSafeInteger(version) && version > 0 ? version : 1;
}

export class SecondaryClient {
  online = true;
  account: PublicAccount | null = null;
  structure: Partial<Structure> = {};
  // The principal's tables as last received, then with the queue laid over.
  private received: Tables = {};
  // The revision `received` is at, for a refresh of only what changed since.
  private held: HeldRevision | null = null;
  tables: Tables = {};
  queueLength = 0;
  private shownKey = '';
  private replaying: Promise<void> | null = null;
  private readonly listeners = new Set<() => void>();
  private readonly recordListeners = new Set<() => void>();
  private readonly tokens: TokenStore;
  private readonly now: () => Date;
  private readonly newUuid: () => string;

  constructor(private readonly options: SecondaryClientOptions) {
    this.tokens = options.tokens ?? WINDOW_TOKENS;
    this.now = options.now ?? (() => new Date());
    this.newUuid = options.newUuid ?? randomUuid;
    this.queueLength = readQueue(options.store).length;
  }

  get signedIn(): boolean {
    return this.tokens.read() !== null && this.account !== null;
  }

  // Called on every change of the online flag, the account, the queue or the tables.
  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  // Called only when the records shown change.
  subscribeRecords(listener: () => void): () => void {
    this.recordListeners.add(listener);
    return () => this.recordListeners.delete(listener);
  }

  private notify(): void {
    for (const listener of [...this.listeners]) listener();
  }

  private setOnline(online: boolean): void {
    if (this.online === online) return;
    this.online = online;
    this.notify();
  }

  // Another call found the principal unreachable: the banner says so until a
  // refresh gets through again.
  networkLost(): void {
    this.setOnline(false);
  }

  // Resolves true once the principal answers again, false when the session
  // ends first.
  untilOnline(): Promise<boolean> {
    return new Promise((resolve) => {
      const check = () => {
        if (!this.signedIn) resolve(false);
        else if (this.online) resolve(true);
        else return false;
        stop();
        return true;
      };
      const stop = this.subscribe(check);
      check();
    });
  }

  // Lays the stored queue over the received tables and tells who shows them.
  private showTables(): void {
    const queue = readQueue(this.options.store);
    this.queueLength = queue.length;
    this.tables = overlayQueue(this.received, queue);
    const key = JSON.stringify(this.tables);
    if (key !== this.shownKey) {
      this.shownKey = key;
      for (const listener of [...this.recordListeners]) listener();
    }
    this.notify();
  }

  async refresh(): Promise<RefreshResult> {
    const token = this.tokens.read();
    if (token === null) return { ok: false, revoque: true, message: NO_SESSION };
    const reading = await fetchSnapshot(this.options.fetcher, token, this.held);
    if (reading.kind === 'revoked') {
      this.signOut(reading.message);
      return { ok: false, revoque: true, message: reading.message };
    }
    const body = reading.kind === 'answer' ? reading.body : null;
    const account = readTeamAccount(body?.['compte']);
    if (body?.['ok'] !== true || account === null) {
      this.setOnline(false);
      const message = reading.kind === 'offline' ? reading.message : text(body?.['erreur']) || UNEXPECTED_ANSWER;
      return { ok: false, revoque: false, message };
    }
    this.online = true;
    this.structure = isObject(body['structure']) ? (body['structure'] as Partial<Structure>) : {};
    // The same account keeps its identity, so that what follows it is not redrawn.
    if (JSON.stringify(account) !== JSON.stringify(this.account)) this.account = account;
    this.takeTables(body);
    this.showTables();
    return { ok: true };
  }

  // A whole snapshot replaces the tables held. Rows changed since a revision
  // are laid over them only when they follow on from what is held: the same
  // server run, asked from at most the revision held. Anything else is left,
  // and the next refresh asks for everything; an answer made before the
  // revision held (two refreshes crossed) is left too.
  private takeTables(body: Body): void {
    const since = body['depuis'];
    if (since === undefined) {
      this.received = readTables(body['tables']);
      this.held = heldBy(body);
      return;
    }
    const held = this.held;
    const made = heldBy(body);
    const from = revisionOf(since);
    if (held === null || made === null || from === null || made.instance !== held.instance || from > held.revision) {
      this.held = null;
      return;
    }
    if (made.revision < held.revision) return;
    this.received = mergeChanges(this.received, readTables(body['tables']), body['supprimes']);
    this.held = made;
  }

  private buildRequest(change: ChangeInput): ChangeRequest {
    const cree_le = this.now().toISOString();
    if (change.type === 'delete') {
      return { op_uuid: this.newUuid(), type: 'delete', table: change.table, id: change.id, cree_le };
    }
    const given = text(change.record['op_uuid']);
    const request: ChangeRequest = {
      op_uuid: given === '' ? this.newUuid() : given,
      type: 'upsert',
      table: change.table,
      record: change.record,
      cree_le,
    };
    if (change.baseVersion !== undefined) request.base_version = change.baseVersion;
    return request;
  }

  // Keeps a change for the next replay; false with the reason when it could not be kept.
  private enqueue(request: ChangeRequest): { ok: true } | { ok: false; message: string } {
    const queue = readQueue(this.options.store).filter((queued) => queued.op_uuid !== request.op_uuid);
    if (queue.length >= OFFLINE_QUEUE_LIMIT) return { ok: false, message: OFFLINE_QUEUE_FULL };
    if (!writeQueue(this.options.store, [...queue, request])) return { ok: false, message: OFFLINE_QUEUE_NOT_STORED };
    this.showTables();
    return { ok: true };
  }

  private wifiConflict(request: ChangeRequest, current: Fiche): SyncConflict | null {
    if (request.type !== 'upsert') return null;
    return { id: changeId(request), table: request.table, local: request.record, distant: current, source: 'wifi' };
  }

  async sendChange(change: ChangeInput): Promise<SendResult> {
    const token = this.tokens.read();
    if (token === null) return { ok: false, message: NO_SESSION };
    const request = this.buildRequest(change);
    const reading = await postChange(this.options.fetcher, token, { ...request, force: false });
    const sent = request.type === 'upsert' ? request.record : undefined;
    switch (reading.kind) {
      case 'revoked':
        this.signOut(reading.message);
        return { ok: false, revoque: true, message: reading.message };
      case 'offline': {
        this.setOnline(false);
        const kept = this.enqueue(request);
        if (!kept.ok) return { ok: false, message: kept.message };
        return { ok: true, horsLigne: true, record: sent, message: QUEUED_OFFLINE };
      }
      case 'conflict': {
        const conflict = reading.current === null ? null : this.wifiConflict(request, reading.current);
        if (conflict === null) return { ok: false, message: reading.message };
        this.options.onConflicts([conflict]);
        return { ok: false, conflit: true, message: CONFLICT_DETECTED };
      }
      case 'accepted':
        this.setOnline(true);
        await this.refresh();
        return { ok: true, record: reading.record ?? sent };
      case 'refused':
        return { ok: false, message: reading.message ?? REFUSED_BY_PRINCIPAL };
    }
  }

  // One replay at a time: a second request while one runs waits for it.
  replayQueue(): Promise<void> {
    if (this.replaying === null) {
      this.replaying = this.replay().finally(() => {
        this.replaying = null;
      });
    }
    return this.replaying;
  }

  private async replay(): Promise<void> {
    const token = this.tokens.read();
    const started = readQueue(this.options.store);
    if (token === null || started.length === 0) return;
    const sent: string[] = [];
    const conflicts: SyncConflict[] = [];
    // Stopped by the network, or by a sign-out (idle expiry, "Déconnexion") meanwhile.
    let interrupted = false;
    for (const request of started) {
      if (this.tokens.read() !== token) {
        interrupted = true;
        break;
      }
      const reading = await postChange(this.options.fetcher, token, { ...request, force: false });
      if (reading.kind === 'revoked') {
        this.signOut(reading.message);
        return;
      }
      if (reading.kind === 'offline') {
        this.setOnline(false);
        interrupted = true;
        break;
      }
      if (reading.kind === 'accepted') this.online = true;
      sent.push(JSON.stringify(request));
      const conflict = reading.kind === 'conflict' && reading.current !== null ? this.wifiConflict(request, reading.current) : null;
      if (conflict !== null) conflicts.push(conflict);
    }
    // Written back from the queue as it is now, not as it was at the start:
    // changes queued meanwhile stay, after the unsent ones.
    const leaving = new Map<string, number>();
    for (const textSent of sent) leaving.set(textSent, (leaving.get(textSent) ?? 0) + 1);
    const remaining = readQueue(this.options.store).filter((request) => {
      const key = JSON.stringify(request);
      const count = leaving.get(key) ?? 0;
      if (count === 0) return true;
      leaving.set(key, count - 1);
      return false;
    });
    writeQueue(this.options.store, remaining);
    this.showTables();
    this.options.onConflicts(conflicts);
    if (!interrupted) await this.refresh();
  }

  // The 4-second tick and the "Synchroniser" button.
  async synchronise(): Promise<void> {
    if (readQueue(this.options.store).length > 0) await this.replayQueue();
    else await this.refresh();
  }

  // The `wifi` side of the conflict dialog.
  async resolveConflict(conflit: SyncConflict, choix: SyncChoice): Promise<HostResult<{ message: string }>> {
    const token = this.tokens.read();
    if (token === null) return { ok: false, erreur: NO_SESSION, statut: 401 };
    if (choix === 'local') {
      const request: ChangeRequest = {
        op_uuid: this.newUuid(),
        type: 'upsert',
        table: conflit.table,
        record: conflit.local,
        base_version: versionOf(conflit.distant),
        cree_le: this.now().toISOString(),
      };
      await postChange(this.options.fetcher, token, { ...request, force: true });
    }
    const queue = readQueue(this.options.store).filter(
      (request) => !(request.table === conflit.table && changeId(request) === conflit.id),
    );
    writeQueue(this.options.store, queue);
    this.showTables();
    await this.refresh();
    return { ok: true, resultat: { message: choix === 'local' ? LOCAL_KEPT : DISTANT_KEPT } };
  }

  // A sign-in on the join screen: the account and settings it returned, until the first refresh.
  signedInWith(reply: TeamSignIn): void {
    this.account = readTeamAccount(reply.compte);
    this.structure = reply.structure;
    this.online = true;
    this.notify();
  }

  // Forgets the session and what it showed; the queue stays for the next sign-in.
  signOut(message: string): void {
    this.tokens.forget();
    this.account = null;
    this.received = {};
    this.held = null;
    this.tables = {};
    this.shownKey = '';
    this.notify();
    this.options.onSignedOut(message);
  }

  // "Déconnexion" and idle expiry: the server is told first.
  async logout(message: string): Promise<void> {
    const token = this.tokens.read();
    if (token !== null) await postLogout(this.options.fetcher, token);
    this.signOut(message);
  }
}
