import { useCallback, useEffect, useMemo, useReducer, useRef, useState } from 'preact/hooks';
import type { RefObject } from 'preact';
import { compterEnregistrements } from '../host/commands';
import type { HostContext, HostSession, RecordCounts } from '../host/types';
import { HomeScreen } from '../screens/accueil/home_screen';
import { ModuleScreen } from '../screens/module/module_screen';
import { BottomBar } from './bottom_bar';
import { ContextBar } from './context_bar';
import { type DrawerProps, ModulesDrawer, PlusDrawer } from './drawers';
import { Header } from './header';
import { LeaveGuardDialog } from './leave_guard';
import { initialNavState, type ModuleView, navReducer } from './navigation';
import { SCREENS, type ScreenKey } from './screens';
import { type ShellApi, ShellContext } from './shell_context';
import { SideBar } from './side_bar';
import type { Theme } from './theme';
import { TrainingBanner } from './training_banner';
import { useKeyboardOpen, type Viewport } from './viewport';

interface WorkingAppProps {
  contexte: HostContext;
  session: HostSession;
  viewport: Viewport;
  theme: Theme;
  formation: boolean;
  // Where the system back capture finds the current back action.
  actionRetour: RefObject<(() => void) | null>;
  onToggleTheme(): void;
  onStartTraining(): void;
  onLeaveTraining(): void;
  onLock(): void;
  onSessionLost(): void;
}

export function WorkingApp(props: WorkingAppProps) {
  const { contexte, session, viewport } = props;
  const modules = contexte.modules;
  const [nav, dispatch] = useReducer(navReducer, modules[0]?.id ?? '', initialNavState);
  const [barreLateraleMasquee, setBarreLateraleMasquee] = useState(false);
  const [comptages, setComptages] = useState<RecordCounts | null>(null);
  const clavierOuvert = useKeyboardOpen(viewport.width);
  const { onSessionLost } = props;

  const refreshCounts = useCallback(async () => {
    const answer = await compterEnregistrements();
    if (answer.ok) setComptages(answer.resultat);
    else if (answer.statut === 401) onSessionLost();
  }, [onSessionLost]);

  const goToScreen = useCallback(
    (ecran: ScreenKey, reset = false) => dispatch({ type: 'naviguer', demande: { type: 'ecran', ecran, reset } }),
    [],
  );
  const openModule = useCallback(
    (moduleId: string) => dispatch({ type: 'naviguer', demande: { type: 'module', moduleId } }),
    [],
  );
  const reportModuleView = useCallback((vue: ModuleView) => dispatch({ type: 'vueModule', vue }), []);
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
  const back = useCallback(() => dispatch({ type: 'retour' }), []);
  const goHome = useCallback(() => goToScreen('accueil', true), [goToScreen]);

  useEffect(() => {
    props.actionRetour.current = back;
    return () => {
      props.actionRetour.current = null;
    };
  }, [back, props.actionRetour]);

  // Arrival on a screen: back to the top, and the home screen recounts. When
  // the control that navigated has gone with the old screen, keyboard users
  // continue from the new screen's content.
  const contenu = useRef<HTMLElement>(null);
  useEffect(() => {
    window.scrollTo(0, 0);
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
            refreshCounts,
            startTraining,
            reportModuleView,
            reportUnsavedChanges,
            sessionLost: onSessionLost,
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
      refreshCounts,
      startTraining,
      reportModuleView,
      reportUnsavedChanges,
      onSessionLost,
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
    onBack: back,
    onClose: () => dispatch({ type: 'fermerTiroirs' }),
    goHome,
    openModule,
    toggleTheme: props.onToggleTheme,
    lock: props.onLock,
  };

  return (
    <ShellContext.Provider value={shell}>
      <div class={showBottomBar ? 'application avec-barre-inferieure' : 'application'}>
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
          onLock={props.onLock}
        />
        <div class="corps">
          {showSideBar && (
            <SideBar
              modules={modules}
              ecran={nav.ecran}
              moduleId={nav.moduleId}
              nomsCourts={viewport.band === 'moyen'}
              goHome={goHome}
              openModule={openModule}
            />
          )}
          <main class="contenu" ref={contenu} tabIndex={-1}>
            {entree.afficherBarreContextuelle && <ContextBar entree={entree} onBack={back} goHome={goHome} />}
            {nav.ecran === 'accueil' ? <HomeScreen /> : <ModuleScreen key={nav.moduleId} />}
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
