import type { ModuleDefinition } from '../host/types';
import { Icon } from './icon';
import type { ScreenKey } from './screens';

interface BottomBarProps {
  modules: ModuleDefinition[];
  ecran: ScreenKey;
  moduleId: string;
  plusOuvert: boolean;
  openModule(moduleId: string): void;
  onOpenPlus(): void;
}

// The modules the bar shows by name; the others are reached through "Plus".
const NAMED_MODULES = 3;

// The phone's bar: the first three modules by short name, then "Plus", which
// stands for the other modules while one of them is open.
export function BottomBar({ modules, ecran, moduleId, plusOuvert, openModule, onOpenPlus }: BottomBarProps) {
  const plusModuleOpen = ecran === 'module' && modules.slice(NAMED_MODULES).some((module) => module.id === moduleId);
  return (
    <nav class="barre-inferieure" aria-label="Navigation rapide">
      {modules.slice(0, NAMED_MODULES).map((module) => {
        const current = ecran === 'module' && moduleId === module.id;
        return (
          <button
            key={module.id}
            type="button"
            class={current ? 'inferieure-entree actif' : 'inferieure-entree'}
            aria-current={current ? 'page' : undefined}
            onClick={() => openModule(module.id)}
          >
            <Icon name={module.icone} />
            <span>{module.nomCourt}</span>
          </button>
        );
      })}
      <button
        type="button"
        class={plusOuvert || plusModuleOpen ? 'inferieure-entree actif' : 'inferieure-entree'}
        aria-current={plusModuleOpen ? 'page' : undefined}
        aria-haspopup="dialog"
        aria-expanded={plusOuvert}
        onClick={onOpenPlus}
      >
        <Icon name="plus" />
        <span>Plus</span>
      </button>
    </nav>
  );
}
