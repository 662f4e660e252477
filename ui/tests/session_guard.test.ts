import { describe, expect, it } from 'vitest';
import {
  CHECK_PERIOD_MS,
  type ExpiryKind,
  type GuardEnvironment,
  type GuardEvent,
  type GuardState,
  guardStep,
  startSessionGuard,
} from '../src/shell/session_guard';

const LIMIT = 900_000;
const SECOND = 1_000;
const MINUTE = 60 * SECOND;

describe('guardStep', () => {
  const idle: GuardState = { lastInput: 0, hiddenAt: null };
  const hidden: GuardState = { lastInput: 0, hiddenAt: 100_000 };
  it.each<[string, GuardState, GuardEvent, GuardState, ExpiryKind | null]>([
    ['an input moves the last input', idle, { type: 'input', at: 5_000 }, { lastInput: 5_000, hiddenAt: null }, null],
    ['a tick just under the limit', idle, { type: 'tick', at: LIMIT - 1 }, idle, null],
    ['a tick at the limit', idle, { type: 'tick', at: LIMIT }, idle, 'inactivite'],
    ['hiding notes the instant', idle, { type: 'hidden', at: 7_000 }, { lastInput: 0, hiddenAt: 7_000 }, null],
    ['shown again just in time', hidden, { type: 'visible', at: 100_000 + LIMIT - 1 }, idle, null],
    ['shown again after the limit', hidden, { type: 'visible', at: 100_000 + LIMIT }, idle, 'arriere-plan'],
    ['shown without a noted instant', idle, { type: 'visible', at: 10 * LIMIT }, idle, null],
    [
      'an input while hidden keeps the noted instant',
      hidden,
      { type: 'input', at: 200_000 },
      { lastInput: 200_000, hiddenAt: 100_000 },
      null,
    ],
  ])('%s', (_name, state, event, nextState, expire) => {
    expect(guardStep(state, event, LIMIT)).toStrictEqual({ state: nextState, expire });
  });
});

class FakeDocument extends EventTarget {
  hidden = false;
}

// A window, a document and a clock whose interval runs only when time is
// advanced; `sleep` jumps ahead without running it, as a suspended machine or
// a throttled background tab would.
function fakeEnvironment(startHidden: boolean) {
  const document = new FakeDocument();
  document.hidden = startHidden;
  const window = new EventTarget();
  let now = 0;
  let ticker: { periodMs: number; next: number; task: () => void } | null = null;
  const env: GuardEnvironment = {
    window,
    document,
    now: () => now,
    every: (periodMs, task) => {
      const own = { periodMs, next: now + periodMs, task };
      ticker = own;
      return () => {
        if (ticker === own) ticker = null;
      };
    },
  };
  const advance = (to: number, runTicks: boolean) => {
    while (ticker !== null && ticker.next <= to) {
      const current = ticker;
      current.next += current.periodMs;
      if (runTicks) {
        now = current.next - current.periodMs;
        current.task();
      }
    }
    now = to;
  };
  const setHidden = (value: boolean) => {
    document.hidden = value;
    document.dispatchEvent(new Event('visibilitychange'));
  };
  return { env, window, advance, setHidden, ticking: () => ticker !== null };
}

type Action = 'pointerdown' | 'keydown' | 'pointermove' | 'wheel' | 'focus' | 'hide' | 'show' | 'stop' | 'sleep';

interface Scenario {
  name: string;
  startHidden?: boolean;
  steps: [number, Action][];
  expected: [ExpiryKind, number][];
}

describe('startSessionGuard', () => {
  const scenarios: Scenario[] = [
    { name: 'no input at all', steps: [], expected: [['inactivite', LIMIT]] },
    {
      name: 'a press at 14 min 50 s restarts the count',
      steps: [[14 * MINUTE + 50 * SECOND, 'pointerdown']],
      expected: [['inactivite', 30 * MINUTE]],
    },
    { name: 'a key press counts as input', steps: [[10 * MINUTE, 'keydown']], expected: [['inactivite', 25 * MINUTE]] },
    {
      name: 'moves, scrolling and focus do not count',
      steps: [
        [5 * MINUTE, 'pointermove'],
        [6 * MINUTE, 'wheel'],
        [7 * MINUTE, 'focus'],
      ],
      expected: [['inactivite', LIMIT]],
    },
    {
      name: 'back after 15 minutes hidden, the check having slept',
      steps: [
        [MINUTE, 'pointerdown'],
        [MINUTE, 'hide'],
        [16 * MINUTE, 'sleep'],
        [16 * MINUTE, 'show'],
      ],
      expected: [['arriere-plan', 16 * MINUTE]],
    },
    {
      name: 'back just before 15 minutes hidden',
      steps: [
        [MINUTE, 'pointerdown'],
        [MINUTE, 'hide'],
        [16 * MINUTE - 1, 'sleep'],
        [16 * MINUTE - 1, 'show'],
        [16 * MINUTE - 1, 'pointerdown'],
      ],
      expected: [['inactivite', 31 * MINUTE]],
    },
    {
      name: 'hidden while the check keeps running locks for inactivity first',
      steps: [
        [0, 'hide'],
        [20 * MINUTE, 'show'],
      ],
      expected: [['inactivite', LIMIT]],
    },
    {
      name: 'armed while hidden counts the background from the start',
      startHidden: true,
      steps: [
        [LIMIT, 'sleep'],
        [LIMIT, 'show'],
      ],
      expected: [['arriere-plan', LIMIT]],
    },
    { name: 'stopped before the limit never expires', steps: [[10 * MINUTE, 'stop']], expected: [] },
  ];

  it.each(scenarios)('$name', ({ startHidden = false, steps, expected }) => {
    const { env, window, advance, setHidden, ticking } = fakeEnvironment(startHidden);
    const expiries: [ExpiryKind, number][] = [];
    const stop = startSessionGuard(env, LIMIT, (kind) => expiries.push([kind, env.now()]));
    for (const [at, action] of steps) {
      advance(at, action !== 'sleep');
      if (action === 'hide' || action === 'show') setHidden(action === 'hide');
      else if (action === 'stop') stop();
      else if (action !== 'sleep') window.dispatchEvent(new Event(action));
    }
    advance(3 * LIMIT, true);
    setHidden(true);
    advance(10 * LIMIT, false);
    setHidden(false);
    expect(expiries).toStrictEqual(expected);
    expect(ticking()).toBe(false);
  });

  it('checks every 15 seconds', () => {
    expect(CHECK_PERIOD_MS).toBe(15_000);
  });
});
