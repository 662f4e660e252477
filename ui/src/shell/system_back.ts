import { useEffect, useRef } from 'preact/hooks';

const MARKER = { lexora: 'marqueur' };

// Keeps the window inside the application: the current history entry becomes
// a base and a marker is pushed on top; each system "back" lands on the base,
// runs the back action and pushes the marker again. The collaborator join
// page keeps the browser's own history.
export function useSystemBack(onBack: () => void): void {
  const handler = useRef(onBack);
  handler.current = onBack;
  useEffect(() => {
    if (window.location.href.includes('rejoindre-equipe')) return undefined;
    window.history.replaceState({ lexora: 'base' }, '');
    window.history.pushState(MARKER, '');
    const onPopState = () => {
      handler.current();
      window.history.pushState(MARKER, '');
    };
    window.addEventListener('popstate', onPopState);
    return () => window.removeEventListener('popstate', onPopState);
  }, []);
}
