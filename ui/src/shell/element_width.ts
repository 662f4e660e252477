import { useLayoutEffect, useRef, useState } from 'preact/hooks';

// The width inside an element's borders, for layouts that follow the room an
// element has rather than the window: measured before the first paint, then
// on every change. 0 until the element is there.
export function useElementWidth<T extends HTMLElement>() {
  const element = useRef<T>(null);
  const [width, setWidth] = useState(0);
  useLayoutEffect(() => {
    const measured = element.current;
    if (measured === null) return undefined;
    const measure = () => setWidth(measured.clientWidth);
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(measured);
    return () => observer.disconnect();
  }, []);
  return { element, width };
}
