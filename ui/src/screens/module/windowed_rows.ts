import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';

// Rows drawn beyond the visible ones on each side, so fast scrolling shows no gap.
const OVERSCAN = 12;

export interface RowWindow {
  start: number;
  end: number;
  // Heights of the blank rows standing for the rows not drawn.
  before: number;
  after: number;
}

// The slice of a long table worth drawing: rows have one fixed height (cells
// never wrap), so the rows out of sight are replaced by two blank rows of the
// same total height, and the page keeps its length and its scroll position.
// A list of tens of thousands of records then draws a few dozen rows.
export function useWindowedRows(count: number, rowHeight: number) {
  const body = useRef<HTMLTableSectionElement>(null);
  const [height, setHeight] = useState(rowHeight);
  const [range, setRange] = useState({ start: 0, end: Math.min(count, 40) });

  const update = useCallback(() => {
    const element = body.current;
    if (element === null) return;
    const top = element.getBoundingClientRect().top;
    const start = Math.min(count, Math.max(0, Math.floor(-top / height) - OVERSCAN));
    const end = Math.min(count, Math.max(start, Math.ceil((window.innerHeight - top) / height) + OVERSCAN));
    setRange((previous) => (previous.start === start && previous.end === end ? previous : { start, end }));
  }, [count, height]);

  useLayoutEffect(update, [update]);

  useEffect(() => {
    let frame = 0;
    const schedule = () => {
      if (frame === 0) {
        frame = window.requestAnimationFrame(() => {
          frame = 0;
          update();
        });
      }
    };
    window.addEventListener('scroll', schedule, { passive: true });
    window.addEventListener('resize', schedule);
    return () => {
      window.cancelAnimationFrame(frame);
      window.removeEventListener('scroll', schedule);
      window.removeEventListener('resize', schedule);
    };
  }, [update]);

  // The style sheet sets the height; a drawn row tells the exact one (zoom,
  // borders), so that blank rows match drawn rows to the pixel.
  useLayoutEffect(() => {
    const row = body.current?.querySelector('tr[data-ligne]');
    if (row === null || row === undefined) return;
    const measured = row.getBoundingClientRect().height;
    if (measured > 0 && Math.abs(measured - height) > 0.25) setHeight(measured);
  });

  const start = Math.min(range.start, count);
  const end = Math.min(range.end, count);
  const visible: RowWindow = { start, end, before: start * height, after: (count - end) * height };
  return { body, rows: visible };
}
