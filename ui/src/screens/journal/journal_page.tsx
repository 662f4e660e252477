import { useState } from 'preact/hooks';
import { FIXED_DOCUMENT_FALLBACKS } from '../../documents/document_actions';
import { ViewerOf } from '../../documents/viewer_of';
import { useDocumentViewer } from '../../documents/use_document_viewer';
import type { DocumentRequest } from '../../host/types';
import { useShell } from '../../shell/shell_context';
import { JournalScreen } from './journal_screen';

// The journal document is always landscape; `verifie` heads it with the last check.
function journalRequest(verifie: boolean): DocumentRequest {
  return { document: 'journal', orientation: 'landscape', verifie };
}

// The journal screen with its document: previewed in the viewer, or printed
// at once with the outcome shown on the screen.
export function JournalPage() {
  const shell = useShell();
  const [status, setStatus] = useState<string | null>(null);
  const viewer = useDocumentViewer({
    fallbacks: () => FIXED_DOCUMENT_FALLBACKS,
    decorate: (message) => message,
    onFailure: (failure) => {
      if (failure.statut === 401) shell.sessionLost();
      else setStatus(failure.erreur);
    },
  });
  return (
    <>
      <JournalScreen
        message={status}
        onApercu={(verifie) => void viewer.preview(journalRequest(verifie))}
        onImprimer={(verifie) => void viewer.printDirect(journalRequest(verifie)).then(setStatus)}
        onSessionLost={shell.sessionLost}
      />
      <ViewerOf controls={viewer} />
    </>
  );
}
