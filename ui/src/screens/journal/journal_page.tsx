import { useState } from 'preact/hooks';
import { FIXED_DOCUMENT_FALLBACKS } from '../../documents/document_actions';
import { DocumentViewer } from '../../documents/document_viewer';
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
  const [statut, setStatut] = useState<string | null>(null);
  const viewer = useDocumentViewer({
    fallbacks: () => FIXED_DOCUMENT_FALLBACKS,
    decorate: (message) => message,
    onFailure: (failure) => {
      if (failure.statut === 401) shell.sessionLost();
      else setStatut(failure.erreur);
    },
  });
  return (
    <>
      <JournalScreen
        message={statut}
        onApercu={(verifie) => void viewer.preview(journalRequest(verifie))}
        onImprimer={(verifie) => void viewer.printDirect(journalRequest(verifie)).then(setStatut)}
        onSessionLost={shell.sessionLost}
      />
      {viewer.open !== null && (
        <DocumentViewer
          document={viewer.open.document}
          statutOperation={viewer.statut}
          onChangerOrientation={(orientation) => void viewer.reorient(orientation)}
          onImprimer={viewer.print}
          onTelechargerPdf={() => viewer.save('enregistrer')}
          onPartagerPdf={() => viewer.save('partager')}
          onOuvrirExterne={() => void viewer.save('ouvrir')}
          onFermer={viewer.close}
        />
      )}
    </>
  );
}
