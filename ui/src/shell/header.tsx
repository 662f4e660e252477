import { useLayoutEffect, useRef } from 'preact/hooks';
import { fitTitleElement } from './fit_title';
import { Icon } from './icon';
import type { ScreenKey } from './screens';
import { type Theme, themeEntryLabel } from './theme';
import type { Viewport } from './viewport';

interface HeaderProps {
  appName: string;
  identifiant: string;
  viewport: Viewport;
  ecran: ScreenKey;
  theme: Theme;
  barreLateraleMasquee: boolean;
  onBack(): void;
  onOpenModules(): void;
  onToggleSideBar(): void;
  onToggleTheme(): void;
  // Given only to a user who may manage the settings.
  onOpenSettings: (() => void) | undefined;
  onLock(): void;
  // A collaborator's device disconnects instead of locking.
  secondaire: boolean;
}

export function Header(props: HeaderProps) {
  const { viewport, ecran } = props;
  const title = useRef<HTMLSpanElement>(null);

  // Refitted on every render that may change the room left for the name:
  // resize, orientation, screen change.
  useLayoutEffect(() => {
    if (title.current !== null) fitTitleElement(title.current, viewport.phone);
  }, [viewport.width, viewport.height, viewport.phone, ecran]);

  const large = viewport.band === 'large';
  return (
    <header class="entete">
      {viewport.band === 'moyen' && ecran !== 'accueil' && (
        <button type="button" class="bouton-entete" onClick={props.onBack}>
          <Icon name="retour" />
          <span>Retour</span>
        </button>
      )}
      {!large && (
        <button
          type="button"
          class="bouton-entete"
          aria-label="Modules"
          aria-haspopup="dialog"
          onClick={props.onOpenModules}
        >
          <Icon name="menu" />
          {viewport.band === 'moyen' && <span>Modules</span>}
        </button>
      )}
      {large && (
        <button
          type="button"
          class="bouton-entete"
          aria-expanded={!props.barreLateraleMasquee}
          aria-controls="barre-laterale"
          onClick={props.onToggleSideBar}
        >
          <Icon name="menu" />
          <span>{props.barreLateraleMasquee ? 'Afficher menu' : 'Masquer menu'}</span>
        </button>
      )}
      <div class="entete-marque">
        <img class="entete-logo" src="logos/lexora.svg" alt="" width={32} height={32} />
        {large && <img class="entete-logo-editeur" src="logos/talmor.svg" alt="TALMOR" width={32} height={32} />}
        <span class="entete-titre" ref={title}>
          {props.appName}
        </span>
      </div>
      <div class="entete-actions">
        {viewport.band !== 'etroit' && (
          <button
            type="button"
            class="bouton-entete bouton-icone"
            aria-label={themeEntryLabel(props.theme)}
            title={themeEntryLabel(props.theme)}
            onClick={props.onToggleTheme}
          >
            <Icon name={props.theme === 'clair' ? 'lune' : 'soleil'} />
          </button>
        )}
        {viewport.band !== 'etroit' && props.onOpenSettings !== undefined && (
          <button
            type="button"
            class="bouton-entete bouton-icone"
            aria-label="Paramètres"
            title="Paramètres"
            aria-current={ecran === 'parametres' ? 'page' : undefined}
            onClick={props.onOpenSettings}
          >
            <Icon name="parametres" />
          </button>
        )}
        <button
          type="button"
          class="bouton-entete bouton-icone"
          aria-label={props.secondaire ? 'Déconnecter la session Wi-Fi' : 'Verrouiller la session'}
          title={`${props.secondaire ? 'Déconnecter la session Wi-Fi' : 'Verrouiller la session'} de ${props.identifiant}`}
          onClick={props.onLock}
        >
          <Icon name="cadenas" />
        </button>
      </div>
    </header>
  );
}
