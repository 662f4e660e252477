import { useEffect, useState } from 'preact/hooks';

// Width bands of the layouts: below 640, 640 to 1023, 1024 and more.
export type WidthBand = 'etroit' | 'moyen' | 'large';

export interface Viewport {
  width: number;
  height: number;
  band: WidthBand;
  phone: boolean;
}

export function widthBand(width: number): WidthBand {
  if (width < 640) return 'etroit';
  if (width < 1024) return 'moyen';
  return 'large';
}

// At most 639 px wide, or a touch screen held landscape (at most 500 px high
// and 920 wide).
export function isPhoneSized(width: number, height: number, coarsePointer: boolean): boolean {
  return width <= 639 || (coarsePointer && height <= 500 && width <= 920);
}

function measure(): Viewport {
  const width = window.innerWidth;
  const height = window.innerHeight;
  const coarse = window.matchMedia('(pointer: coarse)').matches;
  return { width, height, band: widthBand(width), phone: isPhoneSized(width, height, coarse) };
}

export function useViewport(): Viewport {
  const [viewport, setViewport] = useState(measure);
  useEffect(() => {
    const update = () => {
      const next = measure();
      setViewport((previous) =>
        previous.width === next.width && previous.height === next.height && previous.phone === next.phone
          ? previous
          : next,
      );
    };
    const coarse = window.matchMedia('(pointer: coarse)');
    window.addEventListener('resize', update);
    window.addEventListener('orientationchange', update);
    coarse.addEventListener('change', update);
    return () => {
      window.removeEventListener('resize', update);
      window.removeEventListener('orientationchange', update);
      coarse.removeEventListener('change', update);
    };
  }, []);
  return viewport;
}

const NOT_TEXT_INPUTS = new Set([
  'checkbox', 'radio', 'range', 'file', 'button', 'submit', 'reset', 'image', 'color', 'hidden',
]);

// Whether the focused element brings up an on-screen keyboard.
export function isTextEntry(element: Element | null): boolean {
  if (element === null) return false;
  const tag = element.tagName;
  if (tag === 'TEXTAREA' || tag === 'SELECT') return true;
  if (tag !== 'INPUT') return false;
  return !NOT_TEXT_INPUTS.has((element.getAttribute('type') ?? 'text').toLowerCase());
}

// Below 640 px the keyboard counts as open while the visual viewport is under
// 78 % of the window's height or a text entry has the focus.
export function keyboardOpen(width: number, visualHeight: number, innerHeight: number, textFocused: boolean): boolean {
  if (width >= 640) return false;
  return visualHeight < 0.78 * innerHeight || textFocused;
}

const FOCUS_LEAVE_DELAY_MS = 40;

// Marks the document while the on-screen keyboard is open and says so.
export function useKeyboardOpen(width: number): boolean {
  const [open, setOpen] = useState(false);
  useEffect(() => {
    const update = () => {
      const visualHeight = window.visualViewport?.height ?? window.innerHeight;
      setOpen(keyboardOpen(window.innerWidth, visualHeight, window.innerHeight, isTextEntry(document.activeElement)));
    };
    let leaveTimer: number | undefined;
    const onFocusIn = () => {
      window.clearTimeout(leaveTimer);
      update();
    };
    // Moving between two inputs fires focusout then focusin: the delay keeps
    // the bar from flashing in between.
    const onFocusOut = () => {
      window.clearTimeout(leaveTimer);
      leaveTimer = window.setTimeout(update, FOCUS_LEAVE_DELAY_MS);
    };
    update();
    document.addEventListener('focusin', onFocusIn);
    document.addEventListener('focusout', onFocusOut);
    window.visualViewport?.addEventListener('resize', update);
    return () => {
      window.clearTimeout(leaveTimer);
      document.removeEventListener('focusin', onFocusIn);
      document.removeEventListener('focusout', onFocusOut);
      window.visualViewport?.removeEventListener('resize', update);
    };
  }, [width]);
  useEffect(() => {
    document.documentElement.classList.toggle('clavier-ouvert', open);
  }, [open]);
  return open;
}
