import type { ModuleDefinition } from '../host/types';
import { Icon } from './icon';
import type { ScreenKey } from './screens';

interface SideBarProps {
  modules: ModuleDefinition[];
  ecran: ScreenKey;
  moduleId: string;
  // Medium widths show the short names.
  nomsCourts: boolean;
  goHome(): void;
  openModule(moduleId: string): void;
}

export function SideBar({ modules, ecran, moduleId, nomsCourts, goHome, openModule }: SideBarProps) {
  const homeCurrent = ecran === 'accueil';
  return (
    <nav id="barre-laterale" class="barre-laterale" aria-label="Navigation principale">
      <ul>
        <li>
          <button
            type="button"
            class={homeCurrent ? 'lateral-entree actif' : 'lateral-entree'}
            aria-current={homeCurrent ? 'page' : undefined}
            onClick={goHome}
          >
            <Icon name="accueil" />
            <span>Accueil</span>
          </button>
        </li>
        {modules.map((module) => {
          const current = ecran === 'module' && moduleId === module.id;
          return (
            <li key={module.id}>
              <button
                type="button"
                class={current ? 'lateral-entree actif' : 'lateral-entree'}
                aria-current={current ? 'page' : undefined}
                title={nomsCourts ? module.nom : undefined}
                onClick={() => openModule(module.id)}
              >
                <Icon name={module.icone} />
                <span>{nomsCourts ? module.nomCourt : module.nom}</span>
              </button>
            </li>
          );
        })}
      </ul>
    </nav>
  );
}
