import { act } from 'preact/test-utils';

// One turn of the event loop inside act, after an optional step: the fake
// host's pending answers, and the renders they cause, get through.
export async function settle(step: () => void = () => undefined): Promise<void> {
  await act(async () => {
    step();
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
}

// Turns of the event loop until the state a test waits for is there, for
// answers that go through several promise steps or a hash.
export async function settleUntil(reached: () => boolean, what: string, limitMs = 5000): Promise<void> {
  const deadline = Date.now() + limitMs;
  while (!reached()) {
    if (Date.now() > deadline) throw new Error(`still waiting for ${what}`);
    await settle();
  }
}
