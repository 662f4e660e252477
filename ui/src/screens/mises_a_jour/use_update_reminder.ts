import { useCallback, useEffect, useState } from 'preact/hooks';
import { preferencesStore } from '../../lib/preferences';
import { updateReminderDue } from '../../lib/update_reminder';

export const REMINDER_PERIOD_MS = 60_000;

// Whether the update reminder shows, read at start and once a minute while
// `active` (the principal only); `clear` hides it after a check.
export function useUpdateReminder(active: boolean): { due: boolean; clear(): void } {
  const [due, setDue] = useState(false);
  useEffect(() => {
    if (!active) {
      setDue(false);
      return undefined;
    }
    const read = () => setDue(updateReminderDue(preferencesStore(), Date.now()));
    read();
    const timer = setInterval(read, REMINDER_PERIOD_MS);
    return () => clearInterval(timer);
  }, [active]);
  const clear = useCallback(() => setDue(false), []);
  return { due, clear };
}
