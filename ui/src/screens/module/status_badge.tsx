import { shortStatusLabel, statusColour } from '../../lib/status_badges';

// A status as a coloured badge: the full text, or on phones the short label;
// the tooltip always gives the full status. No status reads "—", unframed.
export function StatusBadge({ status, court = false }: { status: string; court?: boolean }) {
  if (status.trim() === '') return <span>—</span>;
  return (
    <span class={`badge-statut badge-${statusColour(status)}`} title={status}>
      {court ? shortStatusLabel(status) : status}
    </span>
  );
}

// The pencil of the edit buttons, drawn in the colour of its button.
export function PencilIcon() {
  return (
    <svg class="icone-crayon" viewBox="0 0 24 24" aria-hidden="true" focusable="false">
      <path
        d="M4 20h4L19 9a2.83 2.83 0 0 0-4-4L4 16v4zM13.5 6.5l4 4"
        fill="none"
        stroke="currentColor"
        stroke-width="2"
        stroke-linecap="round"
        stroke-linejoin="round"
      />
    </svg>
  );
}
