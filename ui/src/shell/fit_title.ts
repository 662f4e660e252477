// Fits the application name in the phone header to one line: shrink the font,
// then tighten the letter spacing, then shrink a little more.

export interface TitleFit {
  fontSizePx: number;
  letterSpacingEm: number;
}

const MAX_STEPS = 60;

// `overflows` tells whether the title overflows at a given size and spacing.
export function fitTitle(overflows: (fit: TitleFit) => boolean): TitleFit {
  const fit: TitleFit = { fontSizePx: 16.5, letterSpacingEm: 0 };
  let steps = 0;
  const shrinkWhile = (canStep: () => boolean, step: () => void) => {
    while (steps < MAX_STEPS && canStep() && overflows(fit)) {
      step();
      steps += 1;
    }
  };
  shrinkWhile(
    () => fit.fontSizePx > 11.2,
    () => (fit.fontSizePx = Math.max(11.2, round(fit.fontSizePx - 0.4))),
  );
  shrinkWhile(
    () => fit.letterSpacingEm > -0.04,
    () => (fit.letterSpacingEm = Math.max(-0.04, round(fit.letterSpacingEm - 0.005))),
  );
  shrinkWhile(
    () => fit.fontSizePx > 10,
    () => (fit.fontSizePx = Math.max(10, round(fit.fontSizePx - 0.3))),
  );
  return fit;
}

// Keeps the steps free of binary drift (16.5 - 0.4 * 13 must be 11.3).
function round(value: number): number {
  return Math.round(value * 1000) / 1000;
}

// Applies the fit to the element on phones; elsewhere the style sheet rules.
export function fitTitleElement(element: HTMLElement, phone: boolean): void {
  element.style.fontSize = '';
  element.style.letterSpacing = '';
  if (!phone || element.clientWidth < 40) return;
  const fit = fitTitle(({ fontSizePx, letterSpacingEm }) => {
    element.style.fontSize = `${fontSizePx}px`;
    element.style.letterSpacing = `${letterSpacingEm}em`;
    return element.scrollWidth > element.clientWidth;
  });
  element.style.fontSize = `${fit.fontSizePx}px`;
  element.style.letterSpacing = `${fit.letterSpacingEm}em`;
}
