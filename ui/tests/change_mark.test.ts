// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { followStoreChanges, POLL_INTERVAL_MS } from '../src/host/change_mark';
import { type HostCall, stubHost } from './support/fake_host';

let mark = '1.0';
let visibility: DocumentVisibilityState = 'visible';
let calls: HostCall[];

beforeEach(() => {
  vi.useFakeTimers();
  mark = '1.0';
  visibility = 'visible';
  vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => visibility);
  calls = stubHost({ lire_marque_modifications: () => ({ status: 200, body: { ok: true, resultat: mark } }) });
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

// One poll's worth of time, its answer included.
const tick = () => vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);

describe('following the store', () => {
  it('tells each listener when the mark moved, once per move, and stops with the last listener', async () => {
    const first = vi.fn();
    const second = vi.fn();
    const stopFirst = followStoreChanges(first);
    const stopSecond = followStoreChanges(second);
    await tick();
    expect(first).toHaveBeenCalledTimes(0);

    mark = '2.0';
    await tick();
    await tick();
    expect(first).toHaveBeenCalledTimes(1);
    expect(second).toHaveBeenCalledTimes(1);

    stopFirst();
    mark = '2.1';
    await tick();
    expect(first).toHaveBeenCalledTimes(1);
    expect(second).toHaveBeenCalledTimes(2);

    stopSecond();
    const asked = calls.length;
    await tick();
    await tick();
    expect(calls.length).toBe(asked);
  });

  it('asks nothing while the window is hidden and asks at once when it is shown again', async () => {
    const listener = vi.fn();
    const stop = followStoreChanges(listener);
    await tick();
    visibility = 'hidden';
    const asked = calls.length;
    mark = '3.0';
    await tick();
    await tick();
    expect(calls.length).toBe(asked);

    visibility = 'visible';
    document.dispatchEvent(new Event('visibilitychange'));
    await vi.advanceTimersByTimeAsync(0);
    expect(listener).toHaveBeenCalledTimes(1);
    stop();
  });

  it('takes a refused answer as no news', async () => {
    const listener = vi.fn();
    const stop = followStoreChanges(listener);
    await tick();
    stubHost({ lire_marque_modifications: () => ({ status: 401, body: { ok: false, erreur: 'Session verrouillée.' } }) });
    await tick();
    calls = stubHost({ lire_marque_modifications: () => ({ status: 200, body: { ok: true, resultat: '9.9' } }) });
    await tick();
    expect(listener).toHaveBeenCalledTimes(1);
    stop();
  });
});
