import { useCallback, useEffect, useMemo, useReducer, useRef, useState } from 'preact/hooks';
import type { ComponentChildren } from 'preact';
import { compterEnregistrements, onRecordsChanged } from '../host/commands';
import type { HostContext, HostSession, RecordCounts, ShownInvitation, Structure, SyncConflict } from '../host/types';
import { HomeScreen } from '../screens/accueil/home_screen';
import { AboutScreen } from '../screens/apropos/about_screen';
import { HelpScreen } from '../screens/aide/help_screen';
import { CalendarScreen } from '../screens/calendrier/calendar_screen';
import { UpdateScreen } from '../screens/mises_a_jour/update_screen';
import { useUpdateReminder } from '../screens/mises_a_jour/use_update_reminder';
import { JournalPage } from '../screens/journal/journal_page';
import { ModuleScreen } from '../screens/module/module_screen';
import { TeamScreen } from '../screens/equipe/team_screen';
import { SettingsScreen } from '../screens/parametres/settings_screen';
import { TrainingScreen } from '../screens/formation/training_screen';
import { ModaleConflitsSync } from '../sync/modale_conflits_sync';
import {
  type ConflictResolver,
  type ConflictResolvers,
  PACKAGE_RESOLVERS,
  useSyncConflicts,
} from '../sync/use_sync_conflicts';
import { BottomBar } from './bottom_bar';
import { CalendarBackContext, createCalendarBack } from './calendar_back';
import { ContextBar } from './context_bar';
import { type DrawerProps, ModulesDrawer, PlusDrawer } from './drawers';
import { Header } from './header';
import { LeaveGuardDialog } from './leave_guard';
import { MessageArea, type ScreenMessage } from './message_area';
import { initialNavState, type ModuleView, navReducer, screenAllowed } from './navigation';
import { SCREENS, type ScreenKey } from './screens';
import { type ShellApi, ShellContext } from './shell_context';
import { SideBar } from './side_bar';
import { TrainingBanner } from './training_banner';
import type { ShellPreferenceProps } from './use_shell_preferences';
import { useKeyboardOpen } from './viewport';

// What a collaborator's device adds around the screens.
export interface SecondaryShell {
  enLigne: boolean;
  // The connection banner, above the header.
  banniere: ComponentChildren;
  // Settles the conflicts the principal's server answered.
  resolveur: ConflictResolver;
  // Where those conflicts arrive; answers the unsubscription.
  abonnerConflits(ajouter: (conflits: readonly SyncConflict[]) => void): () => void;
}

interface WorkingAppProps extends ShellPreferenceProps {
  contexte: HostContext;
  session: HostSession;
  onStructureChange(structure: Structure): void;
  onLock(): void;
  onSessionLost(): void;
  // Only on a collaborator's device.
  secondaire?: SecondaryShell;
  // The invitation the team screen shows, held by the caller so that it
  // outlives a lock; without it, it lasts as long as this component.
  invitationEquipe?: [ShownInvitation | null, (shown: ShownInvitation | null) => void];
}

export function WorkingApp(props: WorkingAppProps) {
  const { contexte, session, viewport } = props;
  const modules = contexte.modules;
  const [nav, dispatch] = useReducer(navReducer, modules[0]?.id ?? '', initialNavState);
  const [barreLateraleMasquee, setBarreLateraleMasquee] = useState(false);
  const [comptages, setComptages] = useState<RecordCounts | null>(null);
  const clavierOuvert = useKeyboardOpen(viewport.width);
  const { onSessionLost, secondaire } = props;
  const resolveurWifi = secondaire?.resolveur;
  const resolvers = useMemo<ConflictResolvers>(
    () => (resolveurWifi === undefined ? PACKAGE_RESOLVERS : { wifi: resolveurWifi }),
    [resolveurWifi],
  );

  const refreshCounts = useCallback(async () => {
    const answer = await compterEnregistrements();
    if (answer.ok) setComptages(answer.resultat);
    else if (answer.statut === 401) onSessionLost();
  }, [onSessionLost]);

  // A new copy of the records arriving on its own (a collaborator's device) is counted again.
  useEffect(() => onRecordsChanged(() => void refreshCounts()), [refreshCounts]);

  const [messageEquipe, setMessageEquipe] = useState<ScreenMessage | null>(null);
  const ownInvitation = useState<ShownInvitation | null>(null);
  const [invitationEquipe, setInvitationEquipe] = props.invitationEquipe ?? ownInvitation;
  const conflits = useSyncConflicts({
    resolvers,
    onResolved: (texte) => {
      void refreshCounts();
      setMessageEquipe({ texte, erreur: false });
    },
    onFailure: (failure) => {
      if (failure.statut === 401) onSessionLost();
      else setMessageEquipe({ texte: failure.erreur, erreur: true });
    },
  });
  const conflitsEnAttente = useRef(0);
  conflitsEnAttente.current = conflits.pending.length;
  const { postpone: postponeConflicts, addConflicts } = conflits;
  const abonnerConflits = secondaire?.abonnerConflits;
  useEffect(() => abonnerConflits?.(addConflicts), [abonnerConflits, addConflicts]);
  const enLigne = secondaire?.enLigne;
  const etatSecondaire = useMemo(() => (enLigne === undefined ? null : { enLigne }), [enLigne]);

  const principal = secondaire === undefined;
  const rappel = useUpdateReminder(principal);
  const goToScreen = useCallback(
    (ecran: ScreenKey, reset = false) => {
      // Updates are the principal's own business.
      if (ecran === 'mises_a_jour' && !principal) return;
      if (screenAllowed(ecran, session.permissions)) {
        dispatch({ type: 'naviguer', demande: { type: 'ecran', ecran, reset } });
      }
    },
    [session.permissions, principal],
  );
  const openModule = useCallback(
    (moduleId: string) => dispatch({ type: 'naviguer', demande: { type: 'module', moduleId } }),
    [],
  );
  const openRecord = useCallback(
    (moduleId: string, id: string) => dispatch({ type: 'naviguer', demande: { type: 'fiche', moduleId, id } }),
    [],
  );
  // The workspace's title names the content region while a module is shown.
  const [titreModule, setTitreModule] = useState('');
  const reportModuleView = useCallback((vue: ModuleView, titre: string) => {
    dispatch({ type: 'vueModule', vue });
    setTitreModule(titre);
  }, []);
  const reportUnsavedChanges = useCallback(
    (nonEnregistrees: boolean) => dispatch({ type: 'modifications', nonEnregistrees }),
    [],
  );
  const { onStartTraining } = props;
  const startTraining = useCallback(
    (moduleId: string) => {
      onStartTraining();
      openModule(moduleId);
    },
    [onStartTraining, openModule],
  );
  // An open date calendar takes the back action first and nothing else happens.
  const calendriers = useMemo(createCalendarBack, []);
  // The workspace's module back: after the shell's own dialog and drawers,
  // before a pop, the open module closes its dialogs and sub-views first.
  const retourModule = useRef<(() => boolean) | null>(null);
  const setModuleBack = useCallback((handler: (() => boolean) | null) => {
    retourModule.current = handler;
  }, []);
  const retourDocument = useRef<(() => boolean) | null>(null);
  const setDocumentBack = useCallback((handler: (() => boolean) | null) => {
    retourDocument.current = handler;
  }, []);
  const navActuelle = useRef(nav);
  navActuelle.current = nav;
  const back = useCallback(() => {
    if (calendriers.raise()) return;
    if (retourDocument.current?.() === true) return;
    const { ecran, enAttente, tiroir } = navActuelle.current;
    // After the leave guard's dialog, before the drawers: pending conflicts are dropped.
    if (enAttente === null && conflitsEnAttente.current > 0) {
      postponeConflicts();
      return;
    }
    const moduleFirst = ecran === 'module' && enAttente === null && tiroir === 'aucun';
    if (moduleFirst && retourModule.current?.() === true) return;
    dispatch({ type: 'retour' });
  }, [calendriers, postponeConflicts]);
  const goHome = useCallback(() => goToScreen('accueil', true), [goToScreen]);

  useEffect(() => {
    props.actionRetour.current = back;
    return () => {
      props.actionRetour.current = null;
    };
  }, [back, props.actionRetour]);

  // Arrival on a screen: back to the top, the last message goes, and the home
  // screen recounts. When the control that navigated has gone with the old
  // screen, keyboard users continue from the new screen's content.
  const contenu = useRef<HTMLElement>(null);
  useEffect(() => {
    window.scrollTo(0, 0);
    setMessageEquipe(null);
    if (document.activeElement === null || document.activeElement === document.body) {
      contenu.current?.focus({ preventScroll: true });
    }
    if (nav.ecran === 'accueil') void refreshCounts();
  }, [nav.arrivees]);

  useEffect(() => {
    document.title = `${contexte.profil.nom} — Application hors ligne TALMOR`;
  }, [contexte.profil.nom]);

  const moduleSelectionne = modules.find((module) => module.id === nav.moduleId) ?? modules[0];
  const shell = useMemo<ShellApi | null>(
    () =>
      moduleSelectionne === undefined
        ? null
        : {
            contexte,
            compte: session.compte,
            permissions: session.permissions,
            viewport,
            comptages,
            moduleSelectionne,
            formation: props.formation,
            goToScreen,
            openModule,
            openRecord,
            ficheDemandee: nav.ficheDemandee,
            refreshCounts,
            startTraining,
            reportModuleView,
            reportUnsavedChanges,
            setModuleBack,
            setDocumentBack,
            setStructure: props.onStructureChange,
            affichageFormulaires: props.affichageFormulaires,
            setAffichageFormulaires: props.onAffichageFormulairesChange,
            sessionLost: onSessionLost,
            addConflicts,
            messageEquipe,
            secondaire: etatSecondaire,
            setMessageEquipe,
            invitationEquipe,
            setInvitationEquipe,
            rappelMiseAJour: rappel.due,
            clearUpdateReminder: rappel.clear,
          },
    [
      contexte,
      session,
      viewport,
      comptages,
      moduleSelectionne,
      props.formation,
      goToScreen,
      openModule,
      openRecord,
      nav.ficheDemandee,
      refreshCounts,
      startTraining,
      reportModuleView,
      reportUnsavedChanges,
      setModuleBack,
      setDocumentBack,
      props.onStructureChange,
      props.affichageFormulaires,
      props.onAffichageFormulairesChange,
      onSessionLost,
      addConflicts,
      messageEquipe,
      invitationEquipe,
      etatSecondaire,
      rappel.due,
      rappel.clear,
    ],
  );
  if (shell === null) return null;

  const entree = SCREENS[nav.ecran];
  const showSideBar = viewport.band !== 'etroit' && !(viewport.band === 'large' && barreLateraleMasquee);
  const showBottomBar =
    viewport.band === 'etroit' &&
    entree.afficherBarreInferieure &&
    !(nav.ecran === 'module' && nav.vueModule !== 'liste') &&
    !clavierOuvert;

  const drawerProps: DrawerProps = {
    modules,
    ecran: nav.ecran,
    moduleId: nav.moduleId,
    theme: props.theme,
    permissions: session.permissions,
    onBack: back,
    onClose: () => dispatch({ type: 'fermerTiroirs' }),
    goHome,
    goToScreen,
    openModule,
    toggleTheme: props.onToggleTheme,
    lock: props.onLock,
    secondaire: secondaire !== undefined,
    rappelMiseAJour: rappel.due,
  };

  return (
    <ShellContext.Provider value={shell}>
      <div class={showBottomBar ? 'application avec-barre-inferieure' : 'application'}>
        {secondaire?.banniere}
        {props.formation && <TrainingBanner onLeave={props.onLeaveTraining} />}
        <Header
          appName={contexte.profil.nom}
          identifiant={session.compte.identifiant}
          viewport={viewport}
          ecran={nav.ecran}
          theme={props.theme}
          barreLateraleMasquee={barreLateraleMasquee}
          onBack={back}
          onOpenModules={() => dispatch({ type: 'ouvrirTiroir', tiroir: 'modules' })}
          onToggleSideBar={() => setBarreLateraleMasquee((masquee) => !masquee)}
          onToggleTheme={props.onToggleTheme}
          onOpenSettings={
            screenAllowed('parametres', session.permissions) ? () => goToScreen('parametres') : undefined
          }
          onLock={props.onLock}
          secondaire={secondaire !== undefined}
        />
        <div class="corps">
          {showSideBar && (
            <SideBar
              modules={modules}
              ecran={nav.ecran}
              moduleId={nav.moduleId}
              nomsCourts={viewport.band === 'moyen'}
              permissions={session.permissions}
              secondaire={!principal}
              rappelMiseAJour={rappel.due}
              goHome={goHome}
              goToScreen={goToScreen}
              openModule={openModule}
            />
          )}
          <main
            class="contenu"
            ref={contenu}
            tabIndex={-1}
            aria-label={nav.ecran === 'module' && titreModule !== '' ? titreModule : undefined}
          >
            {entree.afficherBarreContextuelle && <ContextBar entree={entree} onBack={back} goHome={goHome} />}
            {nav.ecran !== 'equipe' && <MessageArea message={messageEquipe} onDismiss={() => setMessageEquipe(null)} />}
            {nav.ecran === 'accueil' && <HomeScreen />}
            {nav.ecran === 'module' && (
              <CalendarBackContext.Provider value={calendriers}>
                {/* Each opening and each switch of training mode starts the workspace afresh. */}
                <ModuleScreen key={`${nav.arrivees}-${props.formation}`} />
              </CalendarBackContext.Provider>
            )}
            {/* Each arrival starts afresh: orientations re-read, every section shown. */}
            {nav.ecran === 'parametres' && <SettingsScreen key={nav.arrivees} />}
            {/* Each arrival reads the newest entries again. */}
            {nav.ecran === 'journal' && <JournalPage key={nav.arrivees} />}
            {nav.ecran === 'equipe' && <TeamScreen key={nav.arrivees} />}
            {nav.ecran === 'formation' && <TrainingScreen key={nav.arrivees} />}
            {nav.ecran === 'mises_a_jour' && <UpdateScreen />}
            {nav.ecran === 'aide' && <HelpScreen />}
            {nav.ecran === 'apropos' && <AboutScreen />}
            {nav.ecran === 'calendrier' && <CalendarScreen />}
          </main>
        </div>
        {showBottomBar && (
          <BottomBar
            modules={modules}
            ecran={nav.ecran}
            moduleId={nav.moduleId}
            plusOuvert={nav.tiroir === 'plus'}
            openModule={openModule}
            onOpenPlus={() => dispatch({ type: 'ouvrirTiroir', tiroir: 'plus' })}
          />
        )}
        {nav.tiroir === 'modules' && <ModulesDrawer {...drawerProps} />}
        {nav.tiroir === 'plus' && <PlusDrawer {...drawerProps} />}
        {conflits.pending.length > 0 && (
          <ModaleConflitsSync
            conflits={conflits.pending}
            modules={modules}
            onResolve={conflits.resolve}
            onClose={postponeConflicts}
          />
        )}
        {nav.enAttente !== null && (
          <LeaveGuardDialog
            onStay={() => dispatch({ type: 'continuerSaisie' })}
            onLeave={() => dispatch({ type: 'quitterSansEnregistrer' })}
          />
        )}
      </div>
    </ShellContext.Provider>
  );
}
