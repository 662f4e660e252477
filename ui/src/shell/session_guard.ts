import { useEffect, useRef } from 'preact/hooks';

// Ends an open session after a period without input or in the background.
// The decisions are a pure step function; the wiring to the window, the clock
// and the timer is passed in, so both can be driven by tests.

export type ExpiryKind = 'inactivite' | 'arriere-plan';

export const CHECK_PERIOD_MS = 15_000;

export interface GuardState {
  lastInput: number;
  hiddenAt: number | null;
}

export type GuardEvent =
  | { type: 'input'; at: number }
  | { type: 'tick'; at: number }
  | { type: 'hidden'; at: number }
  | { type: 'visible'; at: number };

export interface GuardStep {
  state: GuardState;
  expire: ExpiryKind | null;
}

export function guardStep(state: GuardState, event: GuardEvent, limitMs: number): GuardStep {
  switch (event.type) {
    case 'input':
      return { state: { ...state, lastInput: event.at }, expire: null };
    case 'tick':
      return { state, expire: event.at - state.lastInput >= limitMs ? 'inactivite' : null };
    case 'hidden':
      return { state: { ...state, hiddenAt: event.at }, expire: null };
    case 'visible': {
      const awayTooLong = state.hiddenAt !== null && event.at - state.hiddenAt >= limitMs;
      return { state: { ...state, hiddenAt: null }, expire: awayTooLong ? 'arriere-plan' : null };
    }
  }
}

export interface GuardEnvironment {
  // Receives pointerdown and keydown from anywhere in the window.
  window: EventTarget;
  // Receives visibilitychange; `hidden` tells which way it went.
  document: EventTarget & { readonly hidden: boolean };
  now(): number;
  // Runs `task` every `periodMs` until the returned function is called.
  every(periodMs: number, task: () => void): () => void;
}

export function browserEnvironment(): GuardEnvironment {
  return {
    window,
    document,
    now: () => Date.now(),
    every: (periodMs, task) => {
      const timer = window.setInterval(task, periodMs);
      return () => window.clearInterval(timer);
    },
  };
}

// Starts watching from now; returns the function that stops it. The guard
// stops by itself once it has expired, so `onExpire` runs at most once.
export function startSessionGuard(
  env: GuardEnvironment,
  limitMs: number,
  onExpire: (kind: ExpiryKind) => void,
): () => void {
  const start = env.now();
  let state: GuardState = { lastInput: start, hiddenAt: env.document.hidden ? start : null };

  const apply = (type: GuardEvent['type']) => {
    const step = guardStep(state, { type, at: env.now() }, limitMs);
    state = step.state;
    if (step.expire !== null) {
      stop();
      onExpire(step.expire);
    }
  };

  const onInput = () => apply('input');
  const onVisibility = () => apply(env.document.hidden ? 'hidden' : 'visible');
  const listen = { capture: true, passive: true };
  env.window.addEventListener('pointerdown', onInput, listen);
  env.window.addEventListener('keydown', onInput, listen);
  env.document.addEventListener('visibilitychange', onVisibility);
  const cancelTicks = env.every(CHECK_PERIOD_MS, () => apply('tick'));

  let stopped = false;
  function stop() {
    if (stopped) return;
    stopped = true;
    cancelTicks();
    env.window.removeEventListener('pointerdown', onInput, listen);
    env.window.removeEventListener('keydown', onInput, listen);
    env.document.removeEventListener('visibilitychange', onVisibility);
  }
  return stop;
}

export interface SessionGuardOptions {
  armed: boolean;
  limitMs: number;
  onExpire(kind: ExpiryKind): void;
}

// Armed from the moment `armed` turns true: that instant counts as the last
// input, as after a successful unlock.
export function useSessionGuard({ armed, limitMs, onExpire }: SessionGuardOptions): void {
  const latestOnExpire = useRef(onExpire);
  latestOnExpire.current = onExpire;
  useEffect(() => {
    if (!armed) return undefined;
    return startSessionGuard(browserEnvironment(), limitMs, (kind) => latestOnExpire.current(kind));
  }, [armed, limitMs]);
}
