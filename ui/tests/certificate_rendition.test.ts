// @vitest-environment happy-dom
import { h, render } from 'preact';
import { act } from 'preact/test-utils';
import { describe, expect, it } from 'vitest';
import { A4Sheet } from '../src/documents/a4_sheet';
import type { DocumentIdentity } from '../src/documents/a4_document';
import { certificateDocument } from '../src/documents/certificate_rendition';
import { printRendition } from '../src/documents/print_rendition';
import type { CertificateView } from '../src/host/training_commands';

const VIEW: CertificateView = {
  nature: 'certificat',
  titre: 'CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE',
  apprenant: 'Me <Nkounkou>',
  module: 'Consultations juridiques',
  note: 16,
  dateReussite: '02/03/2026',
  dateDelivrance: '03/03/2026',
  reference: 'CERT-LEX-MODULE3-4821',
  orientation: 'portrait',
  corps: { visionneuse: 'Corps visionneuse.', pdf: 'Corps PDF.', impression: 'Corps impression.' },
  tableau: [['Module validé', 'Consultations juridiques — Note 16/20']],
  marque: {
    nom: 'TALMOR',
    slogan: "La rigueur du métier, la simplicité de l'outil.",
    whatsapp: '242066000000',
    manager: 'Aurélien Mabiala',
    titreManager: 'Le Manager',
    ville: 'Brazzaville',
  },
  fichier: 'Certificat-TALMOR-CERT-LEX-MODULE3-4821.pdf',
};

const document = certificateDocument(VIEW, {} as DocumentIdentity);

describe('certificate renditions', () => {
  it('the viewer sheet shows the viewer body, the brand images and its own footer', () => {
    const root = window.document.createElement('div');
    act(() => render(h(A4Sheet, { document, page: { start: 0, end: 0 }, pageNumber: 1, pageCount: 1, zoom: 1 }), root));
    expect(root.querySelector('.certificat-decerne')?.textContent).toBe('Décerné à');
    expect(root.querySelector('.certificat-apprenant')?.textContent).toBe('Me <Nkounkou>');
    expect(root.querySelector('.certificat-corps')?.textContent).toBe('Corps visionneuse.');
    expect(root.querySelector('.a4-mentions')?.textContent).toBe(
      'Réf. : CERT-LEX-MODULE3-4821\nRéussite : 02/03/2026\nDélivré le : 03/03/2026',
    );
    expect(root.querySelector('.a4-pied')?.textContent).toBe(
      "TALMOR — La rigueur du métier, la simplicité de l'outil.A4 Portrait · Page 1 sur 1",
    );
    const images = Array.from(root.querySelectorAll('img')).map((image) => image.getAttribute('src') ?? '');
    expect(images).toHaveLength(3);
    for (const source of images) expect(source.startsWith('data:image/svg+xml;charset=utf-8,%3Csvg')).toBe(true);
    expect(root.querySelector('table')).toBeNull();
  });

  it('the printed page takes the print body, escapes the learner and has neither "Décerné à" nor table nor footer', () => {
    const html = printRendition(document);
    expect(html).toContain('<p class="corps">Corps impression.</p>');
    expect(html).toContain('Me &lt;Nkounkou&gt;');
    expect(html).not.toContain('Décerné à');
    expect(html).not.toContain('<table');
    expect(html).not.toContain('Page 1 sur 1');
    expect(html).toContain('Fait à Brazzaville, le 03/03/2026');
    expect(html).toContain("default-src 'none'; img-src data:");
  });
});
