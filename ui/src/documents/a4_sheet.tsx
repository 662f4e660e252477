import type { Ref } from 'preact';
import { cellStyle, VIEWER_PADDING } from '../lib/table_alignment';
import type { A4Document, DocumentSection } from './a4_document';
import { CertificateSheet } from './certificate_sheet';
import { orientationFooterLabel } from './orientation';
import { inlineImage } from './print_rendition';
import {
  bodyAlignment,
  headingAlignment,
  pairColumns,
  sheetSize,
  subtitleText,
  totalsAlignment,
  type ViewerPage,
} from './viewer_layout';

function Picture({ url, className }: { url: string | undefined; className: string }) {
  const source = inlineImage(url);
  return source === null ? null : <img class={className} src={source} alt="" />;
}

function Section({ section }: { section: DocumentSection }) {
  return (
    <section class={section.encadre === undefined ? 'a4-section' : `a4-section ${section.encadre}`}>
      <h3>{section.titre}</h3>
      {section.paragraphes.map((paragraph, index) => (
        <p key={index}>{paragraph}</p>
      ))}
      {section.points !== undefined && section.points.length > 0 && (
        <ul>
          {section.points.map((point, index) => (
            <li key={index}>{point}</li>
          ))}
        </ul>
      )}
      {section.tableau !== undefined && (
        <table class="a4-section-tableau">
          <thead>
            <tr>
              {section.tableau.entetes.map((title, index) => (
                <th key={index}>{title}</th>
              ))}
            </tr>
          </thead>
          <tbody>
            {section.tableau.lignes.map((row, index) => (
              <tr key={index}>
                {row.map((cell, column) => (
                  <td key={column}>{cell}</td>
                ))}
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </section>
  );
}

function Signature({ document }: { document: A4Document }) {
  const { structure } = document;
  const signature = structure.apposerSignature ? inlineImage(structure.signatureDataUrl) : null;
  const stamp = structure.apposerCachet ? inlineImage(structure.cachetDataUrl) : null;
  const town = structure.villeSignature.trim() === '' ? '________' : structure.villeSignature;
  const name = structure.signataireNom.trim() === '' ? '' : [structure.signataireTitre, structure.signataireNom].filter((part) => part.trim() !== '').join(' ');
  return (
    <div class="a4-signature">
      <p class="a4-signature-lieu">
        Fait à {town}, le {document.dateDocument}
      </p>
      <p class="a4-signature-fonction">
        {structure.signataireFonction.trim() === '' ? 'Le Responsable' : structure.signataireFonction}
      </p>
      {signature !== null || stamp !== null ? (
        <>
          <div class="a4-signature-images">
            {signature !== null && <img class="a4-signature-image" src={signature} alt="" />}
            {stamp !== null && <img class="a4-cachet-image" src={stamp} alt="" />}
          </div>
          <p class="a4-signature-importee">Signature importée</p>
        </>
      ) : (
        <p class="a4-signature-place">Signature et cachet</p>
      )}
      {name !== '' && <p class="a4-signature-nom">{name}</p>}
    </div>
  );
}

interface A4SheetProps {
  document: A4Document;
  page: ViewerPage;
  pageNumber: number;
  pageCount: number;
  sheetRef?: Ref<HTMLDivElement>;
  zoom: number;
}

// One viewer page of the document on a white sheet of A4 proportions, drawn
// at 100 % and scaled by the zoom. Totals, amount in words and signature
// close the last page only.
export function A4Sheet({ document, page, pageNumber, pageCount, sheetRef, zoom }: A4SheetProps) {
  if (document.certificat !== undefined) {
    return <CertificateSheet document={document} view={document.certificat} sheetRef={sheetRef} zoom={zoom} />;
  }
  const { structure, orientation } = document;
  const size = sheetSize(orientation);
  const last = pageNumber === pageCount;
  const pairs = document.pairesFiche ?? [];
  const rows = document.lignes.slice(page.start, page.end);
  const right = [
    structure.mentionsDroite,
    document.reference === undefined ? '' : `Réf. : ${document.reference}`,
    `Date : ${document.dateDocument}`,
    `Format : ${orientationFooterLabel(orientation)}`,
  ].filter((line) => line.trim() !== '');
  return (
    <div
      ref={sheetRef}
      class={`a4-feuille ${orientation}`}
      style={{ width: `${size.width}px`, minHeight: `${size.height}px`, transform: `scale(${zoom})` }}
    >
      <div class="a4-bande" />
      <header class="a4-entete">
        <div class="a4-organisme">
          <p class="a4-organisme-nom">{structure.nomOrganisme}</p>
          {structure.niveaux
            .filter((line) => line.trim() !== '')
            .map((line, index) => (
              <p key={index} class="a4-niveau">
                {line}
              </p>
            ))}
        </div>
        <div class="a4-logo">{structure.afficherLogo && <Picture url={structure.logoDataUrl} className="a4-logo-image" />}</div>
        <p class="a4-mentions">{right.join('\n')}</p>
      </header>
      <h2 class="a4-titre">{document.titre}</h2>
      <p class="a4-sous-titre">{subtitleText(document)}</p>
      {pairs.length > 0 && (
        <div class="a4-paires" style={{ gridTemplateColumns: `repeat(${pairColumns(orientation)}, 1fr)` }}>
          {pairs.map((pair, index) => (
            <div
              key={index}
              class={`a4-paire${pair.estMontant ? ' montant' : ''}${pair.pleineLargeur ? ' pleine' : ''}`}
            >
              <span class="a4-paire-libelle">{pair.libelle}</span>
              <span class="a4-paire-valeur">{pair.valeur}</span>
            </div>
          ))}
        </div>
      )}
      {document.entetes.length > 0 && (
        <table class="a4-tableau">
          <thead>
            <tr>
              {document.entetes.map((title, column) => (
                <th key={column} style={cellStyle(headingAlignment(document, column))}>
                  {title}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {rows.map((row, offset) => {
              const index = page.start + offset;
              return (
                <tr key={index} class={index % 2 === 1 ? 'pair' : undefined}>
                  {row.map((cell, column) => (
                    <td key={column} style={cellStyle(bodyAlignment(document, index, column))}>
                      {cell}
                    </td>
                  ))}
                </tr>
              );
            })}
            {last && document.ligneTotaux !== undefined && (
              <tr class="a4-totaux">
                {document.ligneTotaux.map((cell, column) => (
                  <td
                    key={column}
                    style={{ textAlign: totalsAlignment(document, column), padding: VIEWER_PADDING[document.densiteTableau] }}
                  >
                    {cell}
                  </td>
                ))}
              </tr>
            )}
          </tbody>
        </table>
      )}
      {(document.sections ?? []).map((section, index) => (
        <Section key={index} section={section} />
      ))}
      {last && document.mentionSommeEnLettres !== undefined && (
        <p class="a4-somme">
          <strong>Arrêté le présent document à la somme de :</strong> {document.mentionSommeEnLettres}.
        </p>
      )}
      {last && document.signable && <Signature document={document} />}
      <footer class="a4-pied">
        <span>{structure.nomOrganisme}</span>
        <strong>
          {orientationFooterLabel(orientation)} · Page {pageNumber} sur {pageCount}
        </strong>
      </footer>
    </div>
  );
}
