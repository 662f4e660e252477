import { useState } from 'preact/hooks';
import { chargerExemples, effacerExemples } from '../../host/commands';
import type { HostResult } from '../../host/types';
import { formDisplayDefaults } from '../../shell/form_display';
import { useShell } from '../../shell/shell_context';
import { ReminderDot } from '../mises_a_jour/reminder_dot';
import { BackupActions } from './backup_actions';
import { displayUnit, examplesCreatedMessage, examplesDeletedMessage } from './settings_model';

interface DisplaySectionProps {
  say(message: string): void;
  showError(message: string): void;
}

export function DisplaySection({ say, showError }: DisplaySectionProps) {
  const shell = useShell();
  const { affichageFormulaires: prefs, setAffichageFormulaires, viewport } = shell;
  const [exemplesEnCours, setExemplesEnCours] = useState(false);
  const unit = displayUnit(viewport.phone);

  // Both example commands recount the records before saying how many changed.
  const runExamples = async <T,>(command: () => Promise<HostResult<T>>, message: (resultat: T) => string) => {
    setExemplesEnCours(true);
    const answer = await command();
    setExemplesEnCours(false);
    if (!answer.ok) {
      if (answer.statut === 401) shell.sessionLost();
      else showError(answer.erreur);
      return;
    }
    await shell.refreshCounts();
    say(message(answer.resultat));
  };

  return (
    <section class="panneau parametres-section" aria-labelledby="parametres-affichage-titre">
      <h2 id="parametres-affichage-titre">Affichage des formulaires, sauvegardes chiffrées et mises à jour</h2>
      <div class="parametres-affichage">
        <div class="parametres-curseurs">
          <div class="parametres-curseur">
            <label for="parametres-hauteur">
              Hauteur ({prefs.hauteurChampPx} {unit})
            </label>
            <input
              id="parametres-hauteur"
              type="range"
              min={40}
              max={56}
              step={1}
              value={prefs.hauteurChampPx}
              onInput={(event) =>
                setAffichageFormulaires({ ...prefs, hauteurChampPx: Number(event.currentTarget.value) })
              }
            />
          </div>
          <div class="parametres-curseur">
            <label for="parametres-ecart">
              Écart libellé ({prefs.espacementLibellePx} {unit})
            </label>
            <input
              id="parametres-ecart"
              type="range"
              min={2}
              max={16}
              step={1}
              value={prefs.espacementLibellePx}
              onInput={(event) =>
                setAffichageFormulaires({ ...prefs, espacementLibellePx: Number(event.currentTarget.value) })
              }
            />
          </div>
        </div>
        <div class="parametres-apercu" aria-labelledby="parametres-apercu-titre" role="group">
          <h3 id="parametres-apercu-titre">Aperçu immédiat (mémorisé pour votre compte)</h3>
          <div class="parametres-champ">
            <label for="parametres-apercu-champ">Exemple de libellé</label>
            <input
              id="parametres-apercu-champ"
              type="text"
              readOnly
              value={
                viewport.phone
                  ? 'Saisie 40 dp / 2 dp — compacte et confortable'
                  : 'Saisie confortable 16 px — hauteur et espacement appliqués'
              }
            />
          </div>
        </div>
      </div>
      <div class="parametres-actions">
        <button
          type="button"
          class="bouton"
          onClick={() => setAffichageFormulaires(formDisplayDefaults(viewport.phone))}
        >
          {viewport.phone ? 'Rétablir (40 dp / 2 dp)' : 'Rétablir les valeurs par défaut'}
        </button>
        <button type="button" class="bouton" onClick={() => shell.goToScreen('mises_a_jour')}>
          Mises à jour & Nouveautés
          <ReminderDot due={shell.rappelMiseAJour} />
        </button>
        {shell.permissions.peutGererParametres && <BackupActions say={say} showError={showError} />}
        <button
          type="button"
          class="bouton"
          disabled={exemplesEnCours}
          onClick={() => void runExamples(chargerExemples, (resultat) => examplesCreatedMessage(resultat.crees))}
        >
          Générer des exemples
        </button>
        <button
          type="button"
          class="bouton"
          disabled={exemplesEnCours}
          onClick={() =>
            void runExamples(effacerExemples, (resultat) => examplesDeletedMessage(resultat.supprimes))
          }
        >
          Effacer les exemples
        </button>
      </div>
    </section>
  );
}
