import type { ComponentChildren } from 'preact';
import type { ModuleDefinition, RolePermissions } from '../host/types';
import { ReminderDot } from '../screens/mises_a_jour/reminder_dot';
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
  children?: ComponentChildren;
}

function Entry({ icone, libelle, actif = false, onSelect, children }: EntryProps) {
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
        {children}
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
  // A collaborator's device: the lock entry disconnects and no update entry shows.
  secondaire?: boolean;
  // The update reminder is due.
  rappelMiseAJour?: boolean;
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

// The deadlines are read from the principal's store: offered on the principal only.
function CalendarEntry({ ecran, goToScreen, secondaire }: DrawerProps) {
  if (secondaire === true) return null;
  return (
    <Entry icone="calendrier" libelle="Calendrier" actif={ecran === 'calendrier'} onSelect={() => goToScreen('calendrier')} />
  );
}

interface AdministrationLabels {
  libelleJournal: string;
  libelleAide: string;
}

// The administration entries both drawers share, each only with its right,
// then the training, help and about entries every role has.
function AdministrationEntries(props: DrawerProps & AdministrationLabels) {
  const { ecran, permissions, goToScreen, libelleJournal } = props;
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
      {props.secondaire !== true && (
        <Entry
          icone="mises-a-jour"
          libelle="Mises à jour & Nouveautés"
          actif={ecran === 'mises_a_jour'}
          onSelect={() => goToScreen('mises_a_jour')}
        >
          <ReminderDot due={props.rappelMiseAJour === true} />
        </Entry>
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
      <Entry icone="formation" libelle="Formation" actif={ecran === 'formation'} onSelect={() => goToScreen('formation')} />
      <Entry icone="aide" libelle={props.libelleAide} actif={ecran === 'aide'} onSelect={() => goToScreen('aide')} />
      <Entry icone="info" libelle="À propos" actif={ecran === 'apropos'} onSelect={() => goToScreen('apropos')} />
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
      <Section titre="Compte, Outils & Administration">
        <AdministrationEntries {...props} libelleJournal="Journal SHA-256" libelleAide="Aide interactive" />
      </Section>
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
        <AdministrationEntries {...props} libelleJournal="Audit SHA-256" libelleAide="Aide" />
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
