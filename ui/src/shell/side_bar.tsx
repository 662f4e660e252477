import type { ModuleDefinition, RolePermissions } from '../host/types';
import { Icon } from './icon';
import type { ScreenKey } from './screens';

interface SideBarProps {
  modules: ModuleDefinition[];
  ecran: ScreenKey;
  moduleId: string;
  // Medium widths show the short names.
  nomsCourts: boolean;
  permissions: RolePermissions;
  goHome(): void;
  goToScreen(ecran: ScreenKey): void;
  openModule(moduleId: string): void;
}

interface ScreenEntryProps {
  ecran: ScreenKey;
  current: ScreenKey;
  icone: string;
  libelle: string;
  onSelect(ecran: ScreenKey): void;
}

function ScreenEntry({ ecran, current, icone, libelle, onSelect }: ScreenEntryProps) {
  const actif = ecran === current;
  return (
    <li>
      <button
        type="button"
        class={actif ? 'lateral-entree actif' : 'lateral-entree'}
        aria-current={actif ? 'page' : undefined}
        onClick={() => onSelect(ecran)}
      >
        <Icon name={icone} />
        <span>{libelle}</span>
      </button>
    </li>
  );
}

export function SideBar(props: SideBarProps) {
  const { modules, ecran, moduleId, nomsCourts, permissions, goHome, goToScreen, openModule } = props;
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
        <ScreenEntry ecran="calendrier" current={ecran} icone="calendrier" libelle="Calendrier" onSelect={goToScreen} />
        {permissions.peutGererEquipe && (
          <ScreenEntry ecran="equipe" current={ecran} icone="equipe" libelle="Équipe" onSelect={goToScreen} />
        )}
        {permissions.peutVoirAudit && (
          <ScreenEntry ecran="journal" current={ecran} icone="journal" libelle="Audit" onSelect={goToScreen} />
        )}
      </ul>
    </nav>
  );
}
