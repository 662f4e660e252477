import type { ComponentChildren } from 'preact';
import type { ModuleDefinition, RolePermissions } from '../host/types';
import { Icon } from './icon';
import { Modal } from './modal';
import type { ScreenKey } from './screens';
import { type Theme, themeEntryLabel } from './theme';

interface DrawerFrameProps {
  titre: string;
  cote: 'gauche' | 'droite';
  onBack(): void;
  onClose(): void;
  children: ComponentChildren;
}

// The common frame: a bar with "Retour", the title and "Fermer", in a modal
// panel on one side of the window.
function DrawerFrame({ titre, cote, onBack, onClose, children }: DrawerFrameProps) {
  const titleId = `tiroir-titre-${cote}`;
  return (
    <Modal labelledBy={titleId} panelClass={`tiroir tiroir-${cote}`} focusSelector=".tiroir-contenu button" onClose={onClose}>
      <div class="tiroir-barre">
        <button type="button" class="bouton-barre" onClick={onBack}>
          <Icon name="retour" />
          Retour
        </button>
        <h2 id={titleId}>{titre}</h2>
        <button type="button" class="bouton-barre" onClick={onClose}>
          <Icon name="fermer" />
          Fermer
        </button>
      </div>
      <div class="tiroir-contenu">{children}</div>
    </Modal>
  );
}

function Section({ titre, children }: { titre: string; children: ComponentChildren }) {
  return (
    <section class="tiroir-section">
      <h3>{titre}</h3>
      <ul>{children}</ul>
    </section>
  );
}

interface EntryProps {
  icone: string;
  libelle: string;
  actif?: boolean;
  onSelect(): void;
}

function Entry({ icone, libelle, actif = false, onSelect }: EntryProps) {
  return (
    <li>
      <button
        type="button"
        class={actif ? 'tiroir-entree actif' : 'tiroir-entree'}
        aria-current={actif ? 'page' : undefined}
        onClick={onSelect}
      >
        <Icon name={icone} />
        <span>{libelle}</span>
      </button>
    </li>
  );
}

export interface DrawerProps {
  modules: ModuleDefinition[];
  ecran: ScreenKey;
  moduleId: string;
  theme: Theme;
  permissions: RolePermissions;
  onBack(): void;
  onClose(): void;
  goHome(): void;
  goToScreen(ecran: ScreenKey): void;
  openModule(moduleId: string): void;
  toggleTheme(): void;
  lock(): void;
  // A collaborator's device: the lock entry disconnects.
  secondaire?: boolean;
}

function ModuleEntries({ modules, ecran, moduleId, openModule }: DrawerProps) {
  return (
    <>
      {modules.map((module) => (
        <Entry
          key={module.id}
          icone={module.icone}
          libelle={module.nom}
          actif={ecran === 'module' && moduleId === module.id}
          onSelect={() => openModule(module.id)}
        />
      ))}
    </>
  );
}

function CalendarEntry({ ecran, goToScreen }: DrawerProps) {
  return (
    <Entry icone="calendrier" libelle="Calendrier" actif={ecran === 'calendrier'} onSelect={() => goToScreen('calendrier')} />
  );
}

// The administration entries both drawers share, each only with its right;
// the modules drawer hides their section when the role has none of them.
function AdministrationEntries({ ecran, permissions, goToScreen, libelleJournal }: DrawerProps & { libelleJournal: string }) {
  return (
    <>
      {permissions.peutGererParametres && (
        <Entry
          icone="parametres"
          libelle="Paramètres"
          actif={ecran === 'parametres'}
          onSelect={() => goToScreen('parametres')}
        />
      )}
      {permissions.peutGererEquipe && (
        <Entry
          icone="equipe"
          libelle="Équipe & Wi-Fi"
          actif={ecran === 'equipe'}
          onSelect={() => goToScreen('equipe')}
        />
      )}
      {permissions.peutVoirAudit && (
        <Entry icone="journal" libelle={libelleJournal} actif={ecran === 'journal'} onSelect={() => goToScreen('journal')} />
      )}
    </>
  );
}

export function ModulesDrawer(props: DrawerProps) {
  return (
    <DrawerFrame titre="Modules" cote="gauche" onBack={props.onBack} onClose={props.onClose}>
      <Section titre="Navigation">
        <Entry icone="accueil" libelle="Tableau de bord" actif={props.ecran === 'accueil'} onSelect={props.goHome} />
        <CalendarEntry {...props} />
      </Section>
      <Section titre="Modules métier">
        <ModuleEntries {...props} />
      </Section>
      {(props.permissions.peutGererParametres ||
        props.permissions.peutGererEquipe ||
        props.permissions.peutVoirAudit) && (
        <Section titre="Compte, Outils & Administration">
          <AdministrationEntries {...props} libelleJournal="Journal SHA-256" />
        </Section>
      )}
      <Section titre="Session & Affichage">
        <Entry
          icone={props.theme === 'clair' ? 'lune' : 'soleil'}
          libelle={themeEntryLabel(props.theme)}
          onSelect={props.toggleTheme}
        />
        <Entry icone="cadenas" libelle={props.secondaire ? 'Déconnexion Wi-Fi' : 'Verrouiller la session'} onSelect={props.lock} />
      </Section>
    </DrawerFrame>
  );
}

export function PlusDrawer(props: DrawerProps) {
  return (
    <DrawerFrame titre="Plus" cote="droite" onBack={props.onBack} onClose={props.onClose}>
      <Section titre="Autres modules">
        <ModuleEntries {...props} modules={props.modules.slice(3, 5)} />
      </Section>
      <Section titre="Compte, Outils & Administration">
        <Entry icone="accueil" libelle="Tableau de bord" actif={props.ecran === 'accueil'} onSelect={props.goHome} />
        <CalendarEntry {...props} />
        <AdministrationEntries {...props} libelleJournal="Audit SHA-256" />
      </Section>
      <Section titre="Affichage & Session">
        <Entry
          icone={props.theme === 'clair' ? 'lune' : 'soleil'}
          libelle={themeEntryLabel(props.theme)}
          onSelect={props.toggleTheme}
        />
        <Entry icone="cadenas" libelle={props.secondaire ? 'Déconnexion Wi-Fi' : 'Verrouiller'} onSelect={props.lock} />
      </Section>
    </DrawerFrame>
  );
}
