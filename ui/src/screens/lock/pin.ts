// The six-digit PIN rule shared by every PIN input.

export const PIN_LENGTH = 6;

// What a PIN field keeps of what was typed or pasted: digits only, six at most.
export function keepPinDigits(text: string): string {
  return text.replace(/\D/g, '').slice(0, PIN_LENGTH);
}

export function isSixDigitPin(pin: string): boolean {
  return /^\d{6}$/.test(pin);
}
