import { REMINDER_TOOLTIP } from '../../lib/update_reminder';
import './reminder_dot.css';

// The dot beside a "Mises à jour" entry while a check is due.
export function ReminderDot({ due }: { due: boolean }) {
  if (!due) return null;
  return (
    <span class="rappel-maj" title={REMINDER_TOOLTIP}>
      <span class="visuellement-cache"> — {REMINDER_TOOLTIP}</span>
    </span>
  );
}
