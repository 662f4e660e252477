import { useRef } from 'preact/hooks';
import {
  type Orientation,
  type OrientationKind,
  orientationShortLabel,
  recommendedOrientation,
} from './orientation';
import './orientation_switch.css';

interface OrientationSwitchProps {
  kind: OrientationKind;
  valeur: Orientation;
  // Compact selectors sit in tool bars and leave the recommendation out.
  compact?: boolean;
  // Names the group when several switches share a screen.
  libelle?: string;
  onChange(orientation: Orientation): void;
}

const CHOICES: readonly Orientation[] = ['portrait', 'landscape'];

// A two-choice radio group: arrow keys move the choice, Tab leaves the group.
export function OrientationSwitch({ kind, valeur, compact = false, libelle, onChange }: OrientationSwitchProps) {
  const group = useRef<HTMLDivElement>(null);
  const choose = (orientation: Orientation, focus: boolean) => {
    if (orientation !== valeur) onChange(orientation);
    if (focus) group.current?.querySelector<HTMLButtonElement>(`[data-orientation="${orientation}"]`)?.focus();
  };
  const onKeyDown = (event: KeyboardEvent) => {
    const forward = event.key === 'ArrowRight' || event.key === 'ArrowDown';
    const backward = event.key === 'ArrowLeft' || event.key === 'ArrowUp';
    if (!forward && !backward) return;
    event.preventDefault();
    choose(valeur === 'portrait' ? 'landscape' : 'portrait', true);
  };
  return (
    <div
      ref={group}
      class={compact ? 'orientation-switch compact' : 'orientation-switch'}
      role="radiogroup"
      aria-label={libelle ?? 'Orientation du document A4 (impression et PDF)'}
      onKeyDown={onKeyDown}
    >
      <span class="orientation-switch-intitule" aria-hidden="true">
        Orientation :
      </span>
      <span class="orientation-switch-choix">
        {CHOICES.map((orientation) => (
          <button
            key={orientation}
            type="button"
            role="radio"
            data-orientation={orientation}
            aria-checked={orientation === valeur}
            tabIndex={orientation === valeur ? 0 : -1}
            onClick={() => choose(orientation, false)}
          >
            {orientationShortLabel(orientation)}
          </button>
        ))}
      </span>
      {!compact && (
        <span class="orientation-switch-recommande">
          (Recommandé : {orientationShortLabel(recommendedOrientation(kind))})
        </span>
      )}
    </div>
  );
}
