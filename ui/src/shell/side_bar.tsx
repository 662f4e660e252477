import type { ComponentChildren } from 'preact';
import type { ModuleDefinition, RolePermissions } from '../host/types';
import { ReminderDot } from '../screens/mises_a_jour/reminder_dot';
import { Icon } from './icon';
import type { ScreenKey } from './screens';

interface SideBarProps {
  modules: ModuleDefinition[];
  ecran: ScreenKey;
  moduleId: string;
  // Medium widths show the short names.
  nomsCourts: boolean;
  permissions: RolePermissions;
  // A collaborator's device: no update entry.
  secondaire?: boolean;
  // The update reminder is due.
  rappelMiseAJour?: boolean;
  goHome(): void;
  goToScreen(ecran: ScreenKey): void;
  openModule(moduleId: string): void;
}

interface ScreenEntryProps {
  ecran: ScreenKey;
  current: ScreenKey;
  icone: string;
  libelle: string;
  titre?: string;
  onSelect(ecran: ScreenKey): void;
  children?: ComponentChildren;
}

function ScreenEntry({ ecran, current, icone, libelle, titre, onSelect, children }: ScreenEntryProps) {
  const actif = ecran === current;
  return (
    <li>
      <button
        type="button"
        class={actif ? 'lateral-entree actif' : 'lateral-entree'}
        aria-current={actif ? 'page' : undefined}
        title={titre}
        onClick={() => onSelect(ecran)}
      >
        <Icon name={icone} />
        <span>{libelle}</span>
        {children}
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
        {/* The deadlines are read from the principal's store: offered on the principal only. */}
        {props.secondaire !== true && (
          <ScreenEntry ecran="calendrier" current={ecran} icone="calendrier" libelle="Calendrier" onSelect={goToScreen} />
        )}
        {/* The templates live in the principal's documents folder. */}
        {props.secondaire !== true && (
          <ScreenEntry ecran="modeles" current={ecran} icone="certificat" libelle="Modèles" onSelect={goToScreen} />
        )}
        {permissions.peutGererEquipe && (
          <ScreenEntry ecran="equipe" current={ecran} icone="equipe" libelle="Équipe" onSelect={goToScreen} />
        )}
        {permissions.peutVoirAudit && (
          <ScreenEntry ecran="journal" current={ecran} icone="journal" libelle="Audit" onSelect={goToScreen} />
        )}
        <ScreenEntry ecran="formation" current={ecran} icone="formation" libelle="Formation" onSelect={goToScreen} />
        <ScreenEntry ecran="aide" current={ecran} icone="aide" libelle="Aide" onSelect={goToScreen} />
        {props.secondaire !== true && (
          <ScreenEntry
            ecran="mises_a_jour"
            current={ecran}
            icone="mises-a-jour"
            libelle={nomsCourts ? 'MAJ' : 'Mises à jour'}
            titre={nomsCourts ? 'Mises à jour' : undefined}
            onSelect={goToScreen}
          >
            <ReminderDot due={props.rappelMiseAJour === true} />
          </ScreenEntry>
        )}
        <ScreenEntry ecran="apropos" current={ecran} icone="info" libelle="À propos" onSelect={goToScreen} />
      </ul>
    </nav>
  );
}
