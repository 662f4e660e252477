import type { RefObject } from 'preact';
import { useCallback, useEffect, useRef, useState } from 'preact/hooks';
import { preferencesStore } from '../lib/preferences';
import { applyFormDisplay, type FormDisplayPrefs, readFormDisplay } from './form_display';
import { useSystemBack } from './system_back';
import { otherTheme, readTheme, saveTheme, type Theme } from './theme';
import { useViewport, type Viewport } from './viewport';

// What the working application takes from the root that shows it, the same
// on the principal's window and on a collaborator's device.
export interface ShellPreferenceProps {
  viewport: Viewport;
  theme: Theme;
  formation: boolean;
  affichageFormulaires: FormDisplayPrefs;
  // Where the system back capture finds the current back action.
  actionRetour: RefObject<(() => void) | null>;
  onAffichageFormulairesChange(prefs: FormDisplayPrefs): void;
  onToggleTheme(): void;
  onStartTraining(): void;
  onLeaveTraining(): void;
}

export interface ShellPreferences {
  props: ShellPreferenceProps;
  // The theme an account chose last, once it signs in.
  readAccountTheme(accountId: string): void;
  leaveTraining(): void;
}

// The window's size, its theme and the form display preferences, kept per
// device and per signed-in account (`openAccount`, null when nobody is);
// the training mode, never stored, so that every start is operational; and
// the system back capture.
export function useShellPreferences(openAccount: string | null): ShellPreferences {
  const store = preferencesStore();
  const viewport = useViewport();
  const [theme, setTheme] = useState<Theme>(() => readTheme(store, null));
  const [display, setDisplay] = useState<FormDisplayPrefs>(() => readFormDisplay(store, viewport.phone, null));
  const [training, setTraining] = useState(false);
  const backAction = useRef<(() => void) | null>(null);

  useEffect(() => {
    document.documentElement.dataset['theme'] = theme;
    saveTheme(store, theme, openAccount);
  }, [theme, openAccount]);

  useEffect(() => {
    document.documentElement.classList.toggle('telephone', viewport.phone);
    setDisplay(readFormDisplay(store, viewport.phone, openAccount));
  }, [viewport.phone, openAccount]);

  // Runs in the render that follows a re-read, so the size and the account
  // seen here are those the preferences were read for.
  useEffect(() => {
    applyFormDisplay(store, display, viewport.phone, openAccount, document.documentElement);
  }, [display]);

  useSystemBack(() => backAction.current?.());

  const readAccountTheme = useCallback((accountId: string) => setTheme(readTheme(preferencesStore(), accountId)), []);
  const toggleTheme = useCallback(() => setTheme(otherTheme), []);
  const startTraining = useCallback(() => setTraining(true), []);
  const leaveTraining = useCallback(() => setTraining(false), []);

  return {
    props: {
      viewport,
      theme,
      formation: training,
      affichageFormulaires: display,
      actionRetour: backAction,
      onAffichageFormulairesChange: setDisplay,
      onToggleTheme: toggleTheme,
      onStartTraining: startTraining,
      onLeaveTraining: leaveTraining,
    },
    readAccountTheme,
    leaveTraining,
  };
}
