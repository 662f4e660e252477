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

// The phone's bar: the first three modules by short name, then "Plus".
export function BottomBar({ modules, ecran, moduleId, plusOuvert, openModule, onOpenPlus }: BottomBarProps) {
  return (
    <nav class="barre-inferieure" aria-label="Navigation rapide">
      {modules.slice(0, 3).map((module) => {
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
        class={plusOuvert ? 'inferieure-entree actif' : 'inferieure-entree'}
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
