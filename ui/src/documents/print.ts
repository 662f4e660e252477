// Printing through an invisible frame: the rendition is written into it, the
// frame's own print dialog opens a moment later, and the frame goes away once
// the dialog has taken its copy. Every path ends in a print dialog.
import type { A4Document } from './a4_document';
import { printRendition } from './print_rendition';

export const PRINT_SENT = "Aperçu d'impression A4 envoyé vers l'imprimante.";
export const PRINT_WINDOW = "Fenêtre d'impression ouverte.";

// Lets the frame lay its page out before the dialog asks for it.
const PRINT_DELAY_MS = 180;
const REMOVAL_DELAY_MS = 3000;

export const PRINT_FRAME_CLASS = 'cadre-impression';

export function printDocument(document: A4Document, host: Window = window): string {
  const page = host.document;
  const frame = page.createElement('iframe');
  frame.className = PRINT_FRAME_CLASS;
  frame.setAttribute('aria-hidden', 'true');
  frame.tabIndex = -1;
  frame.style.cssText = 'position:fixed;right:0;bottom:0;width:0;height:0;border:0;';
  page.body.appendChild(frame);
  const target = frame.contentWindow;
  const framed = target?.document ?? null;
  if (target === null || framed === null) {
    frame.remove();
    host.print();
    return PRINT_WINDOW;
  }
  try {
    framed.open();
    framed.write(printRendition(document));
    framed.close();
  } catch {
    frame.remove();
    host.print();
    return PRINT_WINDOW;
  }
  host.setTimeout(() => {
    try {
      target.focus();
      target.print();
    } catch {
      host.print();
    }
    host.setTimeout(() => frame.remove(), REMOVAL_DELAY_MS);
  }, PRINT_DELAY_MS);
  return PRINT_SENT;
}
