import { useRef, useState } from 'preact/hooks';
import { enregistrerParametres } from '../../host/commands';
import type { Structure } from '../../host/types';
import { MessageArea, type ScreenMessage } from '../../shell/message_area';
import { useShell } from '../../shell/shell_context';
import { AutoBackupSection } from './auto_backup_section';
import { DeadlineSection } from './deadline_section';
import { DisplaySection } from './display_section';
import { IdentitySection } from './identity_section';
import { OrientationSection } from './orientation_section';
import {
  chooseSection,
  DEFAULT_SAVE_MESSAGE,
  SECTION_TABS,
  sectionShown,
  type SettingsSection,
} from './settings_model';
import { VisualsSection } from './visuals_section';
import './settings_screen.css';

export function SettingsScreen() {
  const shell = useShell();
  const { contexte } = shell;
  const structure = contexte.structure;
  const [section, setSection] = useState<SettingsSection | null>(null);
  const [message, setMessage] = useState<ScreenMessage | null>(null);
  // The settings in force as last set from here, for answers that arrive later.
  const enVigueur = useRef(structure);
  enVigueur.current = structure;

  const say = (texte: string) => setMessage({ texte, erreur: false });
  const showError = (texte: string) => setMessage({ texte, erreur: true });

  const change = (next: Structure) => {
    enVigueur.current = next;
    shell.setStructure(next);
  };

  // The settings are in force at once; a failed store leaves them so on screen.
  // The host's answer replaces them unless they changed again meanwhile.
  const save = async (next: Structure, texte = DEFAULT_SAVE_MESSAGE) => {
    change(next);
    const answer = await enregistrerParametres(next);
    if (answer.ok) {
      if (enVigueur.current === next) change(answer.resultat);
      say(texte);
    } else if (answer.statut === 401) {
      shell.sessionLost();
    } else {
      showError(answer.erreur);
    }
  };

  return (
    <div class="parametres">
      <div class="parametres-onglets" role="group" aria-label="Sections des paramètres">
        {SECTION_TABS.map((tab) => (
          <button
            key={tab.section}
            type="button"
            class="bouton bouton-bascule"
            aria-pressed={section === tab.section}
            onClick={() => setSection((current) => chooseSection(current, tab.section))}
          >
            {tab.libelle}
          </button>
        ))}
        {section !== null && (
          <button type="button" class="bouton bouton-bascule" onClick={() => setSection(null)}>
            Tout afficher
          </button>
        )}
      </div>

      <MessageArea message={message} onDismiss={() => setMessage(null)} />

      {sectionShown(section, 'identite') && (
        <IdentitySection
          structure={structure}
          countries={contexte.pays}
          onChange={change}
          onSave={() => void save(enVigueur.current)}
        />
      )}
      {sectionShown(section, 'visuels') && (
        <VisualsSection
          structure={structure}
          current={() => enVigueur.current}
          save={(next, texte) => void save(next, texte)}
          showError={showError}
        />
      )}
      {sectionShown(section, 'orientation') && <OrientationSection say={say} />}
      {sectionShown(section, 'affichage') && <DisplaySection say={say} showError={showError} />}
      {sectionShown(section, 'echeances') && <DeadlineSection say={say} showError={showError} />}
      {sectionShown(section, 'sauvegarde') && <AutoBackupSection say={say} showError={showError} />}
    </div>
  );
}
