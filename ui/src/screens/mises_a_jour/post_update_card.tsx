import { useState } from 'preact/hooks';
import { preferencesStore } from '../../lib/preferences';
import { acknowledgePostUpdate, postUpdateVersion } from '../../lib/update_reminder';
import { useShell } from '../../shell/shell_context';

// The home screen's greeting on the first start of a newer version, until
// one of its buttons is pressed.
export function PostUpdateCard() {
  const shell = useShell();
  const installed = shell.contexte.profil.version;
  const [version, setVersion] = useState(() => postUpdateVersion(preferencesStore(), installed));
  if (version === null) return null;
  const acknowledge = () => {
    acknowledgePostUpdate(preferencesStore(), installed);
    setVersion(null);
  };
  return (
    <section class="carte-apres-maj" aria-labelledby="apres-maj-titre">
      <h2 id="apres-maj-titre">Version {version} installée</h2>
      <p>Vos dossiers, fiches et réglages sont intacts : la mise à jour n'a touché à aucune de vos données.</p>
      <p>L'application fonctionne 100 % hors ligne.</p>
      <div class="carte-apres-maj-actions">
        <button
          type="button"
          class="bouton bouton-principal"
          onClick={() => {
            acknowledge();
            shell.goToScreen('mises_a_jour');
          }}
        >
          Lire le journal des mises à jour
        </button>
        <button type="button" class="bouton" onClick={acknowledge}>
          Fermer
        </button>
      </div>
    </section>
  );
}
