import { useRef, useState } from 'preact/hooks';
import { enregistrerPdf } from '../host/commands';
import type { DocumentRequest, PdfAction } from '../host/types';
import type { A4Document } from './a4_document';
import { composeDocument, namesSavedFile, pdfMessage, printFailureMessage, type ResultFallbacks } from './document_actions';
import type { Orientation } from './orientation';
import { printDocument } from './print';

export interface OpenDocument {
  request: DocumentRequest;
  document: A4Document;
}

export interface DocumentFailure {
  erreur: string;
  statut: number;
}

export interface DocumentViewerOptions {
  fallbacks(orientation: Orientation): ResultFallbacks;
  // How a result message reads on this screen (the workspace names the orientation).
  decorate(message: string, orientation: Orientation): string;
  // A failure with no viewer to show it: the screen's banner, or the lock on a lost session.
  onFailure(failure: DocumentFailure): void;
}

// What the viewer of a screen's open document needs, whatever composed it.
export interface ShownDocumentControls {
  open: { document: A4Document } | null;
  status: string | null;
  // True while a document is being composed: a long list takes a moment.
  preparing: boolean;
  reorient(orientation: Orientation): Promise<void>;
  print(): Promise<void>;
  save(action: PdfAction): Promise<void>;
  close(): void;
}

export interface DocumentViewerControls extends ShownDocumentControls {
  open: OpenDocument | null;
  preview(request: DocumentRequest): Promise<void>;
  // Prints without the viewer and answers the message to show.
  printDirect(request: DocumentRequest): Promise<string | null>;
}

// The document a screen previews, prints and saves. Answers that arrive
// after a newer request (a quick second orientation switch) are dropped.
export function useDocumentViewer(options: DocumentViewerOptions): DocumentViewerControls {
  const [open, setOpen] = useState<OpenDocument | null>(null);
  const [status, setStatus] = useState<string | null>(null);
  const [preparing, setPreparing] = useState(false);
  const latest = useRef(0);
  const current = useRef<OpenDocument | null>(null);
  current.current = open;

  const show = async (request: DocumentRequest, clearStatus: boolean) => {
    const ticket = ++latest.current;
    setPreparing(true);
    const composed = await composeDocument(request);
    if (ticket !== latest.current) return;
    setPreparing(false);
    if (!composed.ok) {
      if (composed.statut === 401 || current.current === null) options.onFailure(composed);
      else setStatus(composed.erreur);
      return;
    }
    if (clearStatus) setStatus(null);
    setOpen({ request, document: composed.document });
  };

  return {
    open,
    status,
    preparing,
    preview: (request) => show(request, true),
    reorient: async (orientation) => {
      const shown = current.current;
      if (shown === null || shown.request.orientation === orientation) return;
      await show({ ...shown.request, orientation }, false);
    },
    printDirect: async (request) => {
      setPreparing(true);
      const composed = await composeDocument(request);
      setPreparing(false);
      if (!composed.ok) {
        if (composed.statut === 401) {
          options.onFailure(composed);
          return null;
        }
        return printFailureMessage(composed.erreur);
      }
      return options.decorate(printDocument(composed.document), request.orientation);
    },
    print: async () => {
      const shown = current.current;
      if (shown === null) return;
      const message = printDocument(shown.document);
      setStatus(options.decorate(message, shown.request.orientation));
    },
    save: async (action) => {
      const shown = current.current;
      if (shown === null) return;
      const answer = await enregistrerPdf(shown.request, action);
      if (!answer.ok && answer.statut === 401) {
        options.onFailure(answer);
        return;
      }
      const message = pdfMessage(action, answer, options.fallbacks(shown.request.orientation));
      // A fallback already says its orientation; failures say none.
      setStatus(namesSavedFile(answer) ? options.decorate(message, shown.request.orientation) : message);
    },
    close: () => {
      latest.current += 1;
      setPreparing(false);
      setOpen(null);
      setStatus(null);
    },
  };
}
