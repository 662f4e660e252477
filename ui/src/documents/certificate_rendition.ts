// A certificate or diploma as an A4 document of its own layout: on the
// viewer's sheet (certificate mode) and as the printed page.
import type { CertificateView } from '../host/training_commands';
import type { A4Document, DocumentIdentity } from './a4_document';
import { BRAND_LOGO, BRAND_SIGNATURE, BRAND_STAMP } from './brand_images';
import { escapeHtml } from './html_escape';

export function certificateDocument(view: CertificateView, structure: DocumentIdentity): A4Document {
  return {
    titre: view.titre,
    reference: view.reference,
    dateDocument: view.dateDelivrance,
    structure,
    orientation: view.orientation,
    typeDocument: 'fiche',
    entetes: [],
    lignes: [],
    densiteTableau: 'normal',
    signable: false,
    certificat: view,
  };
}

const POLICY = "default-src 'none'; img-src data:; style-src 'unsafe-inline'";

function styles(view: CertificateView): string {
  return `@page{size:A4 ${view.orientation};margin:12mm}
*{box-sizing:border-box;-webkit-print-color-adjust:exact;print-color-adjust:exact}
body{margin:0;font-family:Inter,Arial,sans-serif;color:#111318;background:#fff}
.bande{height:6px;margin-bottom:12px;background:linear-gradient(to right,#1D3F91 74%,#E8A808 74%)}
.entete{display:grid;grid-template-columns:1fr auto 1fr;gap:14px;padding-bottom:12px;border-bottom:2px solid #1D3F91;margin-bottom:22px;align-items:start}
.marque{font-size:16px;font-weight:800;color:#1D3F91}
.slogan{font-size:11px;font-style:italic;color:#475569}
.contact{font-size:11px;color:#334155}
.logo{height:52px;width:auto;max-width:112px}
.mentions{font-size:11.5px;color:#334155;text-align:right}
.mentions strong{color:#111318}
h1{text-align:center;font-size:18px;color:#1D3F91;margin:0 0 16px}
.apprenant{text-align:center;font-size:20px;font-weight:800;margin:0 0 12px}
.corps{text-align:center;font-size:13px;line-height:1.55;max-width:620px;margin:0 auto 26px}
.signature{break-inside:avoid;width:300px;margin:0 0 0 auto;border:1px solid #CBD5E1;border-radius:8px;padding:10px;text-align:center;font-size:12px}
.lieu{color:#475569}
.pour{font-weight:700;color:#1D3F91;font-size:11px;margin-top:4px}
.titre{font-weight:700;font-size:14px}
.images{display:flex;gap:10px;justify-content:center;align-items:center;margin:6px 0}
.images .sig{height:68px;width:auto;max-width:132px}
.images .cachet{width:82px;height:82px}
.filet{width:80%;margin:4px auto 6px;border-top:1.5px solid #E8A808}
.manager{font-weight:800;color:#1D3F91}`;
}

// What the signature box holds, in the viewer and on paper.
export interface SignatureLines {
  lieu: string;
  pour: string;
  titre: string;
  nom: string;
}

export function signatureLines(view: CertificateView): SignatureLines {
  return {
    lieu: `Fait à ${view.marque.ville}, le ${view.dateDelivrance}`,
    pour: `POUR ${view.marque.nom}`,
    titre: view.marque.titreManager,
    nom: view.marque.manager,
  };
}

// The printed page: neither "Décerné à", nor the table, nor a footer.
export function certificatePrintRendition(view: CertificateView): string {
  const signature = signatureLines(view);
  const parts = [
    '<div class="bande"></div>',
    `<header class="entete"><div><div class="marque">${escapeHtml(view.marque.nom)}</div>` +
      `<div class="slogan">${escapeHtml(view.marque.slogan)}</div><div class="contact">${escapeHtml(view.marque.whatsapp)}</div></div>` +
      `<div><img class="logo" src="${escapeHtml(BRAND_LOGO)}" alt=""></div>` +
      `<div class="mentions"><strong>Réf. : ${escapeHtml(view.reference)}</strong><br>Réussite : ${escapeHtml(view.dateReussite)}` +
      `<br>Délivré le : ${escapeHtml(view.dateDelivrance)}</div></header>`,
    `<h1>${escapeHtml(view.titre)}</h1>`,
    `<p class="apprenant">${escapeHtml(view.apprenant)}</p>`,
    `<p class="corps">${escapeHtml(view.corps.impression)}</p>`,
    `<div class="signature"><div class="lieu">${escapeHtml(signature.lieu)}</div><div class="pour">${escapeHtml(signature.pour)}</div>` +
      `<div class="titre">${escapeHtml(signature.titre)}</div>` +
      `<div class="images"><img class="sig" src="${escapeHtml(BRAND_SIGNATURE)}" alt=""><img class="cachet" src="${escapeHtml(BRAND_STAMP)}" alt=""></div>` +
      `<div class="filet"></div><div class="manager">${escapeHtml(signature.nom)}</div></div>`,
  ];
  return `<!doctype html><html lang="fr"><head><meta charset="utf-8"><meta http-equiv="Content-Security-Policy" content="${POLICY}"><title>${escapeHtml(view.titre)}</title><style>${styles(view)}</style></head><body>${parts.join('')}</body></html>`;
}
