import { describe, expect, it } from 'vitest';
import { fitTitle } from '../src/shell/fit_title';
import { isPhoneSized, keyboardOpen, widthBand } from '../src/shell/viewport';

describe('screen sizes', () => {
  it.each([
    [639, 900, false, true],
    [640, 900, false, false],
    [900, 420, true, true],
    [900, 420, false, false],
    [921, 420, true, false],
    [900, 501, true, false],
  ])('%i x %i, coarse %s: phone-sized %s', (width, height, coarse, expected) => {
    expect(isPhoneSized(width, height, coarse)).toBe(expected);
  });

  it.each([
    [360, 'etroit'],
    [639, 'etroit'],
    [640, 'moyen'],
    [1023, 'moyen'],
    [1024, 'large'],
  ] as const)('%i px is %s', (width, band) => {
    expect(widthBand(width)).toBe(band);
  });

  it.each([
    [390, 500, 844, false, true],
    [390, 700, 844, false, false],
    [390, 844, 844, true, true],
    [800, 300, 844, true, false],
  ])('keyboard at %i px, viewport %i of %i, text focused %s: %s', (width, visual, inner, focused, expected) => {
    expect(keyboardOpen(width, visual, inner, focused)).toBe(expected);
  });
});

describe('fitting the title', () => {
  it('stops shrinking as soon as the title fits', () => {
    expect(fitTitle(({ fontSizePx }) => fontSizePx > 15)).toEqual({ fontSizePx: 14.9, letterSpacingEm: 0 });
  });

  it('tightens the spacing once the font reached 11.2 px', () => {
    expect(fitTitle(({ letterSpacingEm }) => letterSpacingEm > -0.02)).toEqual({ fontSizePx: 11.2, letterSpacingEm: -0.02 });
  });

  it('ends at 10 px and -0.04 em within 60 steps when nothing fits', () => {
    let calls = 0;
    const fit = fitTitle(() => {
      calls += 1;
      return true;
    });
    // 14 font steps to 11.2, 8 spacing steps to -0.04, then 4 steps to 10.
    expect(fit).toEqual({ fontSizePx: 10, letterSpacingEm: -0.04 });
    expect(calls).toBeLessThanOrEqual(61);
  });
});
