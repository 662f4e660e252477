import { MessageArea } from '../../shell/message_area';
import { useShell } from '../../shell/shell_context';
import { SyncPackageSection } from './sync_package_section';
import './team_screen.css';

// "Équipe & Wi-Fi local": one message line for the whole screen above its
// sections, each a card of its own.
export function TeamScreen() {
  const shell = useShell();
  return (
    <div class="equipe">
      {/* The contextual bar above holds the screen's title. */}
      <MessageArea message={shell.messageEquipe} onDismiss={() => shell.setMessageEquipe(null)} />
      <SyncPackageSection
        say={shell.setMessageEquipe}
        addConflicts={shell.addConflicts}
        refreshCounts={() => void shell.refreshCounts()}
        onSessionLost={shell.sessionLost}
      />
    </div>
  );
}
