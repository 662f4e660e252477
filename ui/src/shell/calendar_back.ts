import { createContext } from 'preact';
import { useContext, useEffect, useRef } from 'preact/hooks';

// The calendar back signal: the shell's back action first closes an open
// date calendar and goes no further.
export interface CalendarBack {
  // Registers the close action of an open calendar; the result unregisters it.
  register(close: () => void): () => void;
  // Closes every open calendar and says whether there was one.
  raise(): boolean;
}

export function createCalendarBack(): CalendarBack {
  const open = new Set<() => void>();
  return {
    register(close) {
      open.add(close);
      return () => {
        open.delete(close);
      };
    },
    raise() {
      if (open.size === 0) return false;
      for (const close of [...open]) close();
      return true;
    },
  };
}

export const CalendarBackContext = createContext<CalendarBack | null>(null);

// While `isOpen`, the shell's back action runs `close` instead of navigating.
export function useCalendarBack(isOpen: boolean, close: () => void): void {
  const signals = useContext(CalendarBackContext);
  const latest = useRef(close);
  latest.current = close;
  useEffect(() => {
    if (!isOpen || signals === null) return undefined;
    return signals.register(() => latest.current());
  }, [isOpen, signals]);
}
