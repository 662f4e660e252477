import type { RefObject } from 'preact';
import { useEffect } from 'preact/hooks';

// While a panel is open, a click anywhere outside its wrapper closes it.
export function useCloseOnOutsideClick(open: boolean, wrapper: RefObject<HTMLElement | null>, close: () => void): void {
  useEffect(() => {
    if (!open) return undefined;
    const onClick = (event: MouseEvent) => {
      if (!(event.target instanceof Node) || !wrapper.current?.contains(event.target)) close();
    };
    document.addEventListener('click', onClick);
    return () => document.removeEventListener('click', onClick);
  }, [open]);
}
