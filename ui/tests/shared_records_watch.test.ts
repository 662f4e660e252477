import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { SHARED_RECORDS_WATCH_MS, watchSharedRecords } from '../src/host/shared_records_watch';
import { type HostAnswer, type HostCall, stubHost } from './support/fake_host';

let calls: HostCall[];
let answers: Record<string, HostAnswer>;

// The host answers the sharing state as JSON text.
function sharing(actif: boolean, revision: number): HostAnswer {
  return () => ({ status: 200, body: { ok: true, resultat: JSON.stringify({ actif, revision, sessions: [] }) } });
}

async function tick() {
  await vi.advanceTimersByTimeAsync(SHARED_RECORDS_WATCH_MS);
}

beforeEach(() => {
  vi.useFakeTimers();
  answers = {};
  calls = stubHost(answers);
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('watchSharedRecords', () => {
  it('reads the lists again each time the shared copy moves while sharing is on', async () => {
    const listener = vi.fn();
    const stop = watchSharedRecords(listener);
    answers.etat_serveur_wifi = sharing(true, 4);
    await tick();
    expect(listener).not.toHaveBeenCalled();
    await tick();
    expect(listener).not.toHaveBeenCalled();
    answers.etat_serveur_wifi = sharing(true, 5);
    await tick();
    expect(listener).toHaveBeenCalledTimes(1);
    answers.etat_serveur_wifi = sharing(true, 6);
    await tick();
    expect(listener).toHaveBeenCalledTimes(2);
    stop();
    answers.etat_serveur_wifi = sharing(true, 7);
    await tick();
    expect(listener).toHaveBeenCalledTimes(2);
    expect(calls.every((call) => call.commande === 'etat_serveur_wifi')).toBe(true);
  });

  it.each([
    ['sharing stopped', sharing(false, 9)],
    ['a refusal', () => ({ status: 403, body: { ok: false, erreur: 'Refusé.' } })],
    ['text that is not JSON', () => ({ status: 200, body: { ok: true, resultat: '{' } })],
  ])('takes %s as no revision, never as a change', async (_, answer) => {
    const listener = vi.fn();
    const stop = watchSharedRecords(listener);
    answers.etat_serveur_wifi = sharing(true, 3);
    await tick();
    answers.etat_serveur_wifi = answer;
    await tick();
    answers.etat_serveur_wifi = sharing(true, 3);
    await tick();
    answers.etat_serveur_wifi = sharing(true, 4);
    await tick();
    expect(listener).toHaveBeenCalledTimes(1);
    stop();
  });
});
