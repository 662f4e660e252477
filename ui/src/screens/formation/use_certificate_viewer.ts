import { useRef, useState } from 'preact/hooks';
import { pdfMessage, type ResultFallbacks } from '../../documents/document_actions';
import type { A4Document, DocumentIdentity } from '../../documents/a4_document';
import { certificateDocument } from '../../documents/certificate_rendition';
import type { Orientation } from '../../documents/orientation';
import { printDocument } from '../../documents/print';
import type { ShownDocumentControls } from '../../documents/use_document_viewer';
import {
  type CertificateRequest,
  composerCertificat,
  enregistrerCertificat,
} from '../../host/training_commands';
import type { PdfAction } from '../../host/types';

const CERTIFICATE_FALLBACKS: ResultFallbacks = {
  enregistre: 'Titre PDF enregistré.',
  ouvert: 'Titre PDF ouvert.',
  echec: "Échec de l'export PDF.",
};

export interface CertificateViewerControls extends ShownDocumentControls {
  preview(request: CertificateRequest): Promise<void>;
}

interface Shown {
  request: CertificateRequest;
  document: A4Document;
}

// The certificate or diploma open in the viewer. The PDF is asked with the
// reference shown, so a diploma saves under the number it was opened with.
export function useCertificateViewer(
  structure: DocumentIdentity,
  onFailure: (failure: { erreur: string; statut: number }) => void,
): CertificateViewerControls {
  const [open, setOpen] = useState<Shown | null>(null);
  const [status, setStatus] = useState<string | null>(null);
  const [preparing, setPreparing] = useState(false);
  const current = useRef<Shown | null>(null);
  current.current = open;

  const show = async (request: CertificateRequest) => {
    setPreparing(true);
    const answer = await composerCertificat(request);
    setPreparing(false);
    if (!answer.ok) {
      if (answer.statut === 401 || current.current === null) onFailure(answer);
      else setStatus(answer.erreur);
      return;
    }
    const view = answer.resultat;
    setOpen({ request: { ...request, reference: view.reference }, document: certificateDocument(view, structure) });
  };

  return {
    open,
    status,
    preparing,
    preview: async (request) => {
      setStatus(null);
      await show(request);
    },
    reorient: async (orientation: Orientation) => {
      const shown = current.current;
      if (shown === null || shown.request.orientation === orientation) return;
      await show({ ...shown.request, orientation });
    },
    print: async () => {
      const shown = current.current;
      if (shown === null) return;
      setStatus(printDocument(shown.document));
    },
    save: async (action: PdfAction) => {
      const shown = current.current;
      if (shown === null) return;
      const answer = await enregistrerCertificat(shown.request, action);
      if (!answer.ok && answer.statut === 401) {
        onFailure(answer);
        return;
      }
      setStatus(pdfMessage(action, answer, CERTIFICATE_FALLBACKS));
    },
    close: () => {
      setOpen(null);
      setStatus(null);
    },
  };
}
