// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { PRINT_FRAME_CLASS, PRINT_SENT, PRINT_WINDOW, printDocument } from '../src/documents/print';
import { escapeHtml } from '../src/documents/html_escape';
import { inlineImage, printRendition } from '../src/documents/print_rendition';
import { a4Document } from './support/a4_documents';

const HOSTILE = ['<img src=x onerror=alert(1)>', '"><script>alert(1)</script>'];

// Parses the rendition as the print frame would and lists what could run.
function parse(html: string) {
  const page = new DOMParser().parseFromString(html, 'text/html');
  const scripts = page.querySelectorAll('script').length;
  const handlers = [...page.querySelectorAll('*')].flatMap((element) =>
    [...element.attributes].filter((attribute) => attribute.name.startsWith('on')).map((attribute) => attribute.name),
  );
  return { page, scripts, handlers };
}

describe('print rendition', () => {
  it.each(HOSTILE)('keeps %s as text wherever a record or a setting puts it', (hostile) => {
    const document = a4Document({
      titre: hostile,
      reference: hostile,
      pairesFiche: [{ libelle: hostile, valeur: hostile, estMontant: true, pleineLargeur: false }],
      entetes: [hostile, 'Montant'],
      lignes: [[hostile, '1 000 FCFA']],
      ligneTotaux: [hostile, '1 000 FCFA'],
      mentionSommeEnLettres: hostile,
      sections: [
        {
          titre: hostile,
          encadre: 'juridique',
          paragraphes: [hostile],
          points: [hostile],
          tableau: { entetes: [hostile], lignes: [[hostile]] },
        },
      ],
    });
    document.structure = { ...document.structure, nomOrganisme: hostile, mentionsDroite: hostile, villeSignature: hostile };
    const { page, scripts, handlers } = parse(printRendition(document));
    expect(scripts).toBe(0);
    expect(handlers).toEqual([]);
    expect(page.querySelectorAll('img')).toHaveLength(0);
    expect(page.querySelector('h1')?.textContent).toBe(hostile);
    expect(page.querySelector('.paire .valeur')?.textContent).toBe(hostile);
    expect(page.querySelector('table.donnees td')?.textContent).toBe(hostile);
    expect(page.querySelector('.mentions')?.textContent).toContain(hostile);
    expect(page.querySelector('.bloc p')?.textContent).toBe(hostile);
  });

  it('escapes the five characters that open markup or attributes', () => {
    expect(escapeHtml(`&<>"'`)).toBe('&amp;&lt;&gt;&quot;&#39;');
  });

  it.each([
    ['javascript:alert(1)', null],
    ['data:text/html;base64,PHNjcmlwdD4=', null],
    ['data:image/svg+xml;base64,PHN2Zz4=', null],
    ['data:image/png;base64,iVBO"onerror="x', null],
    ['https://example.com/logo.png', null],
    ['data:image/png;base64,iVBORw0KGgo=', 'data:image/png;base64,iVBORw0KGgo='],
    ['data:image/jpeg;base64,/9j/4AAQ\nSkZJRg==', 'data:image/jpeg;base64,/9j/4AAQSkZJRg=='],
    ['data:image/webp;base64,UklGRg==', 'data:image/webp;base64,UklGRg=='],
  ])('keeps the image %s only as an inline picture', (url, kept) => {
    expect(inlineImage(url)).toBe(kept);
  });

  it('drops a logo, signature or stamp that is not an inline picture', () => {
    const document = a4Document();
    document.structure = {
      ...document.structure,
      afficherLogo: true,
      logoDataUrl: 'javascript:alert(1)',
      apposerSignature: true,
      signatureDataUrl: 'data:text/html,<script>alert(1)</script>',
      apposerCachet: true,
      cachetDataUrl: 'data:image/png;base64,iVBORw0KGgo=',
    };
    const { page, scripts } = parse(printRendition(document));
    expect(scripts).toBe(0);
    expect([...page.querySelectorAll('img')].map((image) => image.getAttribute('src'))).toEqual([
      'data:image/png;base64,iVBORw0KGgo=',
    ]);
  });

  it('lays out the header, the signature and the closing line of the page', () => {
    const document = a4Document({ orientation: 'landscape', reference: 'DOS-1', signable: true });
    const html = printRendition(document);
    const { page } = parse(html);
    expect(html).toContain('@page{size:A4 landscape;margin:10mm}');
    expect(page.querySelector('.mentions')?.innerHTML).toContain('Réf. : DOS-1<br>Date : 13/12/2026');
    expect(page.querySelector('.signature')?.textContent).toBe(
      'Fait à Brazzaville, le 13/12/2026Avocat au BarreauSignature et cachetMaître Jean Okemba',
    );
    expect(page.querySelector('.cloture')?.textContent).toBe('A4 Paysage · Page 1 sur 1');
    expect(parse(printRendition(a4Document({ signable: false }))).page.querySelector('.signature')).toBeNull();
  });

  it('gives every table cell its own alignment and padding', () => {
    const document = a4Document({
      entetes: ['A', 'B'],
      lignes: [['1', '2']],
      alignementsCellules: [[{ h: 'right', v: 'bottom', pad: 'confort' }]],
      densiteTableau: 'compact',
    });
    const cells = parse(printRendition(document)).page.querySelectorAll('table.donnees td');
    expect(cells[0]?.getAttribute('style')).toBe('text-align:right;vertical-align:bottom;padding:14px 16px');
    expect(cells[1]?.getAttribute('style')).toBe('text-align:left;vertical-align:middle;padding:6px 9px');
  });
});

describe('printing through a frame', () => {
  afterEach(() => {
    vi.useRealTimers();
    document.body.innerHTML = '';
  });

  it('writes the rendition into a hidden frame, prints it after 180 ms and removes it 3 s later', () => {
    vi.useFakeTimers();
    expect(printDocument(a4Document({ titre: 'Liste' }))).toBe(PRINT_SENT);
    const frame = document.querySelector<HTMLIFrameElement>(`iframe.${PRINT_FRAME_CLASS}`);
    expect(frame).not.toBeNull();
    expect(frame?.contentDocument?.querySelector('h1')?.textContent).toBe('Liste');
    const print = vi.fn();
    if (frame?.contentWindow) frame.contentWindow.print = print;
    vi.advanceTimersByTime(179);
    expect(print).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(print).toHaveBeenCalledOnce();
    vi.advanceTimersByTime(2999);
    expect(document.querySelector('iframe')).not.toBeNull();
    vi.advanceTimersByTime(1);
    expect(document.querySelector('iframe')).toBeNull();
  });

  it('prints the window when the frame has no document', () => {
    const print = vi.fn();
    const fake = {
      document: {
        createElement: () => ({ style: {}, setAttribute: () => undefined, remove: vi.fn(), contentWindow: null }),
        body: { appendChild: () => undefined },
      },
      print,
    } as unknown as Window;
    expect(printDocument(a4Document(), fake)).toBe(PRINT_WINDOW);
    expect(print).toHaveBeenCalledOnce();
  });
});
