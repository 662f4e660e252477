// The collaborator's team session token lives as long as the window: it
// survives a reload of the page, not a new browser session.
import { readWindowValue, removeWindowValue, writeWindowValue } from '../host/window_session';

export const SECONDARY_TOKEN_KEY = 'talmor-wifi-secondary-token';

export function readSecondaryToken(): string | null {
  const token = readWindowValue(SECONDARY_TOKEN_KEY);
  return token === null || token === '' ? null : token;
}

export function writeSecondaryToken(token: string): void {
  writeWindowValue(SECONDARY_TOKEN_KEY, token);
}

export function forgetSecondaryToken(): void {
  removeWindowValue(SECONDARY_TOKEN_KEY);
}
