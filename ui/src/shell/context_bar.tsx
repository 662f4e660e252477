import { Icon } from './icon';
import type { ScreenEntry } from './screens';

interface ContextBarProps {
  entree: ScreenEntry;
  onBack(): void;
  goHome(): void;
}

// The bar of secondary screens: back, the screen's title and, when the entry
// asks for it, a way home that empties the back stack.
export function ContextBar({ entree, onBack, goHome }: ContextBarProps) {
  return (
    <div class="barre-contextuelle">
      <button type="button" class="bouton-barre" onClick={onBack}>
        <Icon name="retour" />
        Retour
      </button>
      <h1>{entree.titreDefaut}</h1>
      {entree.afficherBoutonAccueil && (
        <button type="button" class="bouton-barre" onClick={goHome}>
          <Icon name="accueil" />
          Accueil
        </button>
      )}
    </div>
  );
}
