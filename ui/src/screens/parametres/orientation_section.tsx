import { useState } from 'preact/hooks';
import { readOrientations, rememberOrientation, resetOrientations } from '../../documents/orientation';
import { OrientationSwitch } from '../../documents/orientation_switch';
import { preferencesStore } from '../../lib/preferences';
import { ORIENTATION_SETTINGS, orientationConfirmation, ORIENTATIONS_RESET_MESSAGE } from './settings_model';

// Read when the section appears: the shell remounts the screen on each arrival.
export function OrientationSection({ say }: { say(message: string): void }) {
  const [memoire, setMemoire] = useState(() => readOrientations(preferencesStore()));
  return (
    <section class="panneau parametres-section" aria-labelledby="parametres-orientation-titre">
      <h2 id="parametres-orientation-titre">Orientation par défaut des impressions et exports PDF</h2>
      <p class="parametres-explication">
        Choisissez l'orientation mémorisée (Portrait ou Paysage) pour vos impressions directes et fichiers PDF. Vous
        pouvez aussi la modifier à tout moment juste avant d'imprimer ou d'exporter.
      </p>
      <ul class="parametres-orientations">
        {ORIENTATION_SETTINGS.map((setting) => (
          <li key={setting.kind}>
            <span class="parametres-orientation-titre" aria-hidden="true">
              {setting.titre}
            </span>
            <OrientationSwitch
              kind={setting.kind}
              valeur={memoire[setting.kind]}
              libelle={setting.titre}
              onChange={(orientation) => {
                setMemoire(rememberOrientation(preferencesStore(), setting.kind, orientation));
                say(orientationConfirmation(setting, orientation));
              }}
            />
          </li>
        ))}
      </ul>
      <div class="parametres-actions">
        <button
          type="button"
          class="bouton"
          onClick={() => {
            setMemoire(resetOrientations(preferencesStore()));
            say(ORIENTATIONS_RESET_MESSAGE);
          }}
        >
          Rétablir les recommandations (Portrait / Paysage)
        </button>
      </div>
    </section>
  );
}
