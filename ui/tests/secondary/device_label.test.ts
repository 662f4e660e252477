import { describe, expect, it } from 'vitest';
import { deviceLabel } from '../../src/secondary/device_label';

describe('deviceLabel', () => {
  it.each([
    ['Mozilla/5.0 (Linux; ANDROID 14; Pixel 8) Chrome/120', 'Téléphone / Tablette Android'],
    ['Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X)', 'iPhone / iPad'],
    ['Mozilla/5.0 (iPad; CPU OS 17_0 like Mac OS X)', 'iPhone / iPad'],
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64)', 'Ordinateur Windows'],
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)', 'Ordinateur Mac'],
    ['Mozilla/5.0 (X11; Linux x86_64) Firefox/120', 'Navigateur collaborateur'],
    ['', 'Navigateur collaborateur'],
  ])('%s → %s', (agent, label) => {
    expect(deviceLabel(agent)).toBe(label);
  });
});
