// The print rendition: one self-contained HTML page drawn from the A4
// document, sent to the system print dialog. Every text comes from records
// or settings and is escaped; an image is kept only as a PNG, JPEG or WebP
// data URL, so nothing in a document can run script or load a resource.
import type { CellAlignment } from '../lib/table_alignment';
import { VIEWER_PADDING } from '../lib/table_alignment';
import type { A4Document, DocumentPair, DocumentSection, SectionTable } from './a4_document';
import { certificatePrintRendition } from './certificate_rendition';
import { escapeHtml } from './html_escape';
import { orientationFooterLabel } from './orientation';
import { bodyAlignment, headingAlignment, pairColumns } from './viewer_layout';

const IMAGE_DATA_URL = /^data:image\/(?:png|jpeg|webp);base64,[A-Za-z0-9+/]+={0,2}$/;

// The image when it is an inline PNG, JPEG or WebP picture, else null.
export function inlineImage(url: string | undefined): string | null {
  if (url === undefined) return null;
  const compact = url.replace(/\s+/g, '');
  return IMAGE_DATA_URL.test(compact) ? compact : null;
}

function image(url: string | undefined, className: string): string {
  const source = inlineImage(url);
  return source === null ? '' : `<img class="${className}" src="${escapeHtml(source)}" alt="">`;
}

function lines(parts: readonly string[]): string {
  return parts
    .filter((part) => part.trim() !== '')
    .map(escapeHtml)
    .join('<br>');
}

function cellStyle(alignment: CellAlignment): string {
  return `text-align:${alignment.h};vertical-align:${alignment.v};padding:${VIEWER_PADDING[alignment.pad]}`;
}

function pairBox(pair: DocumentPair): string {
  const classes = ['paire'];
  if (pair.estMontant && !pair.pleineLargeur) classes.push('montant');
  if (pair.pleineLargeur) classes.push('pleine');
  return `<div class="${classes.join(' ')}"><div class="libelle">${escapeHtml(pair.libelle)}</div><div class="valeur">${escapeHtml(pair.valeur)}</div></div>`;
}

function table(document: A4Document): string {
  if (document.entetes.length === 0) return '';
  const heading = document.entetes
    .map((title, column) => `<th style="${cellStyle(headingAlignment(document, column))}">${escapeHtml(title)}</th>`)
    .join('');
  const body = document.lignes
    .map(
      (row, index) =>
        `<tr>${row.map((cell, column) => `<td style="${cellStyle(bodyAlignment(document, index, column))}">${escapeHtml(cell)}</td>`).join('')}</tr>`,
    )
    .join('');
  const totals =
    document.ligneTotaux === undefined
      ? ''
      : `<tr class="totaux">${document.ligneTotaux
          .map(
            (cell, column) =>
              `<td style="${cellStyle({ h: document.alignements?.[column] ?? 'left', v: 'middle', pad: document.densiteTableau })}">${escapeHtml(cell)}</td>`,
          )
          .join('')}</tr>`;
  return `<table class="donnees"><thead><tr>${heading}</tr></thead><tbody>${body}${totals}</tbody></table>`;
}

function sectionTable(tableau: SectionTable): string {
  const heading = tableau.entetes.map((title) => `<th>${escapeHtml(title)}</th>`).join('');
  const body = tableau.lignes.map((row) => `<tr>${row.map((cell) => `<td>${escapeHtml(cell)}</td>`).join('')}</tr>`).join('');
  return `<table class="section-tableau"><thead><tr>${heading}</tr></thead><tbody>${body}</tbody></table>`;
}

function section(block: DocumentSection): string {
  const frame = block.encadre === undefined ? '' : ` ${block.encadre}`;
  const paragraphs = block.paragraphes.map((paragraph) => `<p>${escapeHtml(paragraph)}</p>`).join('');
  const points =
    block.points === undefined || block.points.length === 0
      ? ''
      : `<ul>${block.points.map((point) => `<li>${escapeHtml(point)}</li>`).join('')}</ul>`;
  const tableau = block.tableau === undefined ? '' : sectionTable(block.tableau);
  return `<section class="bloc${frame}"><h2>${escapeHtml(block.titre)}</h2>${paragraphs}${points}${tableau}</section>`;
}

function signature(document: A4Document): string {
  const { structure } = document;
  const town = structure.villeSignature.trim() === '' ? '________' : structure.villeSignature;
  const signatureImage = structure.apposerSignature ? image(structure.signatureDataUrl, 'signature') : '';
  const stampImage = structure.apposerCachet ? image(structure.cachetDataUrl, 'cachet') : '';
  const mark =
    signatureImage !== '' || stampImage !== ''
      ? `<div class="images">${signatureImage}${stampImage}</div><div class="importee">Signature importée</div>`
      : '<div class="espace">Signature et cachet</div>';
  const name = [structure.signataireTitre, structure.signataireNom].filter((part) => part.trim() !== '').join(' ');
  return (
    `<div class="signature"><div>Fait à ${escapeHtml(town)}, le ${escapeHtml(document.dateDocument)}</div>` +
    `<div class="fonction">${escapeHtml(structure.signataireFonction.trim() === '' ? 'Le Responsable' : structure.signataireFonction)}</div>` +
    `${mark}${name === '' ? '' : `<div class="nom">${escapeHtml(name)}</div>`}</div>`
  );
}

function styles(document: A4Document): string {
  const landscape = document.orientation === 'landscape';
  return `@page{size:A4 ${landscape ? 'landscape' : 'portrait'};margin:${landscape ? 10 : 12}mm}
*{box-sizing:border-box;-webkit-print-color-adjust:exact;print-color-adjust:exact}
body{margin:0;font-family:Inter,Arial,sans-serif;color:#111318;background:#fff}
.bande{height:5px;margin-bottom:10px;background:linear-gradient(to right,#1D3F91 74%,#E8A808 74%)}
.entete{display:grid;grid-template-columns:1fr auto 1fr;gap:14px;padding-bottom:12px;border-bottom:2px solid #1D3F91;margin-bottom:16px;align-items:start}
.organisme{font-size:15px;font-weight:800;color:#1D3F91}
.logo{max-height:54px;max-width:110px}
.mentions{font-size:11.5px;color:#334155;text-align:right;white-space:pre-line}
h1{text-align:center;font-size:16px;text-transform:uppercase;color:#1D3F91;margin:0 0 12px}
.paires{display:grid;grid-template-columns:repeat(${pairColumns(document.orientation)},1fr);gap:8px 10px;margin-bottom:12px}
.paire{border:0.75pt solid #CBD5E1;border-radius:5px;padding:6px 9px;background:#F8FAFC;break-inside:avoid}
.paire.pleine{grid-column:1/-1}
.paire.montant{background:#EEF2FF}
.libelle{font-size:9.5px;font-weight:700;text-transform:uppercase;color:#475569}
.valeur{font-size:12px;font-weight:600;white-space:pre-line}
.montant .valeur{font-weight:800;color:#1D3F91;text-align:right}
table.donnees{width:100%;border-collapse:collapse;border:1pt solid #64748B;font-size:${landscape ? 11 : 12}px}
thead{display:table-header-group}
tr{break-inside:avoid}
th,td{overflow-wrap:break-word}
table.donnees th{background:#1D3F91;color:#fff;border:0.75pt solid #93A8D8}
table.donnees td{border:0.75pt solid #94A3B8}
table.donnees tbody tr:nth-child(even) td{background:#F8FAFC}
table.donnees tr.totaux td{background:#E4E7EC;font-weight:700}
.bloc{break-inside:avoid;margin-bottom:10px}
.bloc.simple,.bloc.juridique{border:0.75pt solid #CBD5E1;background:#F8FAFC;border-radius:6px;padding:8px 10px}
.bloc.juridique{border-color:#E8A808;background:#FFFBEB}
.bloc h2{font-size:12.5px;color:#1D3F91;margin:0 0 4px}
.bloc p,.bloc li{font-size:11.5px;line-height:1.45;margin:0 0 4px}
table.section-tableau{width:100%;border-collapse:collapse;font-size:11px;margin:4px 0}
table.section-tableau th{background:#1D3F91;color:#fff;border:0.75pt solid #93A8D8;padding:4px 6px;text-align:left}
table.section-tableau td{border:0.75pt solid #94A3B8;padding:4px 6px}
table.section-tableau tbody tr:nth-child(even) td{background:#F8FAFC}
.somme{border:0.75pt solid #1D3F91;border-radius:5px;background:#EEF2FF;font-size:11.5px;margin:10px 0;padding:6px 9px}
.signature{break-inside:avoid;width:270px;margin:20px 0 0 auto;text-align:center;font-size:12px}
.fonction{font-weight:700;margin-top:4px}
.images{display:flex;gap:12px;justify-content:center;align-items:center;margin-top:6px}
.images .signature{max-height:66px;max-width:130px;width:auto;margin:0}
.images .cachet{max-height:76px;max-width:76px}
.importee{font-size:10px;font-style:italic;color:#64748B}
.espace{font-size:11px;color:#64748B;margin:26px 0 34px}
.nom{font-weight:800;color:#1D3F91;margin-top:6px}
.cloture{margin-top:18px;border-top:1px solid #CBD5E1;font-size:10.5px;color:#5A6070;display:flex;justify-content:space-between;padding-top:4px}`;
}

// A second wall behind the escaping: the page may hold inline styles and
// inline images, nothing else.
const POLICY = "default-src 'none'; img-src data:; style-src 'unsafe-inline'";

export function printRendition(document: A4Document): string {
  if (document.certificat !== undefined) return certificatePrintRendition(document.certificat);
  const { structure } = document;
  const right = lines([
    structure.mentionsDroite,
    document.reference === undefined ? '' : `Réf. : ${document.reference}`,
    `Date : ${document.dateDocument}`,
  ]);
  const pairs = document.pairesFiche ?? [];
  const parts = [
    '<div class="bande"></div>',
    `<header class="entete"><div class="organisme">${escapeHtml(structure.nomOrganisme)}</div>` +
      `<div>${structure.afficherLogo ? image(structure.logoDataUrl, 'logo') : ''}</div>` +
      `<div class="mentions">${right}</div></header>`,
    `<h1>${escapeHtml(document.titre)}</h1>`,
    pairs.length === 0 ? '' : `<div class="paires">${pairs.map(pairBox).join('')}</div>`,
    table(document),
    (document.sections ?? []).map(section).join(''),
    document.mentionSommeEnLettres === undefined
      ? ''
      : `<div class="somme"><strong>Arrêté le présent document à la somme de :</strong> ${escapeHtml(document.mentionSommeEnLettres)}.</div>`,
    document.signable ? signature(document) : '',
    `<div class="cloture"><span></span><span>${orientationFooterLabel(document.orientation)} · Page 1 sur 1</span></div>`,
  ];
  return `<!doctype html><html lang="fr"><head><meta charset="utf-8"><meta http-equiv="Content-Security-Policy" content="${POLICY}"><title>${escapeHtml(document.titre)}</title><style>${styles(document)}</style></head><body>${parts.join('')}</body></html>`;
}
