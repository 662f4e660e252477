import type { Ref } from 'preact';
import type { CertificateView } from '../host/training_commands';
import type { A4Document } from './a4_document';
import { BRAND_LOGO, BRAND_SIGNATURE, BRAND_STAMP } from './brand_images';
import { signatureLines } from './certificate_rendition';
import { orientationShortLabel } from './orientation';
import { sheetSize, subtitleText } from './viewer_layout';
import './certificate_sheet.css';

interface CertificateSheetProps {
  document: A4Document;
  view: CertificateView;
  sheetRef?: Ref<HTMLDivElement>;
  zoom: number;
}

// The viewer's certificate mode: the maker's brand, the learner, the body
// text and the manager's signature; no pairs and no table.
export function CertificateSheet({ document, view, sheetRef, zoom }: CertificateSheetProps) {
  const size = sheetSize(document.orientation);
  const signature = signatureLines(view);
  return (
    <div
      ref={sheetRef}
      class={`a4-feuille a4-certificat ${document.orientation}`}
      style={{ width: `${size.width}px`, minHeight: `${size.height}px`, transform: `scale(${zoom})` }}
    >
      <div class="a4-bande" />
      <header class="a4-entete">
        <div>
          <p class="certificat-marque">{view.marque.nom}</p>
          <p class="certificat-slogan">{view.marque.slogan}</p>
          <p class="certificat-contact">{view.marque.whatsapp}</p>
        </div>
        <div class="a4-logo">
          <img class="certificat-logo" src={BRAND_LOGO} alt={`Logo ${view.marque.nom}`} />
        </div>
        <p class="a4-mentions">
          {[`Réf. : ${view.reference}`, `Réussite : ${view.dateReussite}`, `Délivré le : ${view.dateDelivrance}`].join(
            '\n',
          )}
        </p>
      </header>
      <h2 class="a4-titre">{view.titre}</h2>
      <p class="a4-sous-titre">{subtitleText(document)}</p>
      <p class="certificat-decerne">Décerné à</p>
      <p class="certificat-apprenant">{view.apprenant}</p>
      <p class="certificat-corps">{view.corps.visionneuse}</p>
      <div class="certificat-signature">
        <p class="a4-signature-lieu">{signature.lieu}</p>
        <p class="certificat-pour">{signature.pour}</p>
        <p class="a4-signature-fonction">{signature.titre}</p>
        <div class="a4-signature-images">
          <img class="certificat-signature-image" src={BRAND_SIGNATURE} alt={`Signature de ${signature.nom}`} />
          <img class="certificat-cachet" src={BRAND_STAMP} alt={`Cachet ${view.marque.nom}`} />
        </div>
        <div class="certificat-filet" />
        <p class="a4-signature-nom">{signature.nom}</p>
      </div>
      <footer class="a4-pied">
        <span>
          {view.marque.nom} — {view.marque.slogan}
        </span>
        <strong>A4 {orientationShortLabel(document.orientation)} · Page 1 sur 1</strong>
      </footer>
    </div>
  );
}
