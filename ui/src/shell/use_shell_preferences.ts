import { useEffect, useState } from 'preact/hooks';
import { preferencesStore } from '../lib/preferences';
import { applyFormDisplay, type FormDisplayPrefs, readFormDisplay } from './form_display';
import { readTheme, saveTheme, type Theme } from './theme';
import { useViewport, type Viewport } from './viewport';

export interface DisplayPreferences {
  viewport: Viewport;
  theme: Theme;
  setTheme(update: Theme | ((current: Theme) => Theme)): void;
  affichage: FormDisplayPrefs;
  setAffichage(prefs: FormDisplayPrefs): void;
}

// The window's size, its theme and the form display preferences, kept per
// device and per signed-in account (`compteOuvert`, null when nobody is).
export function useDisplayPreferences(compteOuvert: string | null): DisplayPreferences {
  const store = preferencesStore();
  const viewport = useViewport();
  const [theme, setTheme] = useState<Theme>(() => readTheme(store, null));
  const [affichage, setAffichage] = useState<FormDisplayPrefs>(() => readFormDisplay(store, viewport.phone, null));

  useEffect(() => {
    document.documentElement.dataset['theme'] = theme;
    saveTheme(store, theme, compteOuvert);
  }, [theme, compteOuvert]);

  useEffect(() => {
    document.documentElement.classList.toggle('telephone', viewport.phone);
    setAffichage(readFormDisplay(store, viewport.phone, compteOuvert));
  }, [viewport.phone, compteOuvert]);

  // Runs in the render that follows a re-read, so the size and the account
  // seen here are those the preferences were read for.
  useEffect(() => {
    applyFormDisplay(store, affichage, viewport.phone, compteOuvert, document.documentElement);
  }, [affichage]);

  return { viewport, theme, setTheme, affichage, setAffichage };
}
