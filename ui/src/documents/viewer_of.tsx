import type { JSX } from 'preact';
import { DocumentViewer } from './document_viewer';
import type { Orientation } from './orientation';
import type { ShownDocumentControls } from './use_document_viewer';

export const PREPARING_TEXT = 'Préparation du document A4…';

interface Props {
  controls: ShownDocumentControls;
  // The workspace remembers the orientation chosen; other screens only switch it.
  onChangerOrientation?: (orientation: Orientation) => void;
  onPartager?: () => void;
}

// The viewer of a screen's open document; while a document is being
// composed, a progress line says so, in the viewer's status line when one is
// open.
export function ViewerOf({ controls, onChangerOrientation, onPartager }: Props): JSX.Element | null {
  const { open } = controls;
  if (open === null) {
    return controls.preparing ? (
      <p class="document-preparation" role="status">
        {PREPARING_TEXT}
      </p>
    ) : null;
  }
  return (
    <DocumentViewer
      document={open.document}
      operationStatus={controls.preparing ? PREPARING_TEXT : controls.status}
      onChangerOrientation={onChangerOrientation ?? ((orientation) => void controls.reorient(orientation))}
      onImprimer={controls.print}
      onTelechargerPdf={() => controls.save('enregistrer')}
      onPartagerPdf={() => controls.save('partager')}
      onOuvrirExterne={() => void controls.save('ouvrir')}
      onPartager={onPartager}
      onFermer={controls.close}
    />
  );
}
