import type { ColumnAlignment } from '../../host/types';
import type { Density, VerticalAlignment } from '../../lib/table_alignment';
import {
  type AlignmentChange,
  type AlignmentScope,
  activeAlignment,
  type ShownTarget,
  TOGGLE_TITLE,
  targetText,
  toggleLabel,
} from './alignment_editing';
import type { TableAlignment } from './use_table_alignment';
import './alignment_toolbar.css';

export function AlignmentToggle({ alignment, onToggle }: { alignment: TableAlignment; onToggle(): void }) {
  return (
    <button
      type="button"
      class={alignment.mode ? 'bouton bouton-alignement actif' : 'bouton bouton-alignement'}
      aria-pressed={alignment.mode}
      title={TOGGLE_TITLE}
      onClick={onToggle}
    >
      {toggleLabel(alignment.settings)}
    </button>
  );
}

interface Choice<T> {
  value: T;
  label: string;
}

const SCOPES: Choice<AlignmentScope>[] = [
  { value: 'cellule', label: 'Cellule' },
  { value: 'colonne', label: 'Colonne' },
];
const HORIZONTALS: Choice<ColumnAlignment>[] = [
  { value: 'left', label: 'Gauche' },
  { value: 'center', label: 'Centré' },
  { value: 'right', label: 'Droite' },
];
const VERTICALS: Choice<VerticalAlignment>[] = [
  { value: 'top', label: 'Haut' },
  { value: 'middle', label: 'Milieu' },
  { value: 'bottom', label: 'Bas' },
];
const DENSITIES: Choice<Density>[] = [
  { value: 'compact', label: 'Compact' },
  { value: 'normal', label: 'Normal' },
  { value: 'confort', label: 'Confort' },
];

interface GroupProps<T> {
  label: string;
  choices: Choice<T>[];
  active: T;
  disabled?: boolean;
  onChoose(value: T): void;
}

function Group<T extends string>({ label, choices, active, disabled = false, onChoose }: GroupProps<T>) {
  return (
    <div class="alignement-groupe" role="group" aria-label={label}>
      <span class="alignement-groupe-titre">{label}</span>
      {choices.map((choice) => (
        <button
          key={choice.value}
          type="button"
          class={choice.value === active ? 'bouton-alignement-choix actif' : 'bouton-alignement-choix'}
          aria-pressed={choice.value === active}
          disabled={disabled}
          onClick={() => onChoose(choice.value)}
        >
          {choice.label}
        </button>
      ))}
    </div>
  );
}

interface AlignmentToolbarProps {
  alignment: TableAlignment;
  shown: ShownTarget | null;
}

export function AlignmentToolbar({ alignment, shown }: AlignmentToolbarProps) {
  const target = shown?.target ?? null;
  const active = activeAlignment(alignment.settings, target, shown?.field.type ?? '');
  const apply = (change: AlignmentChange) => alignment.apply(target, change);
  return (
    <div class="barre-alignement" role="toolbar" aria-label="Alignement et espacement des cellules du tableau">
      <p class="alignement-cible">{targetText(shown)}</p>
      <Group label="Portée" choices={SCOPES} active={alignment.scope} onChoose={alignment.setScope} />
      <Group label="Horizontal" choices={HORIZONTALS} active={active.h} disabled={target === null} onChoose={(h) => apply({ h })} />
      <Group label="Vertical" choices={VERTICALS} active={active.v} disabled={target === null} onChoose={(v) => apply({ v })} />
      <Group label="Marges" choices={DENSITIES} active={active.pad} onChoose={(pad) => apply({ pad })} />
      <button type="button" class="bouton" onClick={alignment.reset}>
        Réinitialiser
      </button>
    </div>
  );
}
