import { useContext, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import { Icon } from '../shell/icon';
import { Modal } from '../shell/modal';
import { ShellContext } from '../shell/shell_context';
import type { A4Document } from './a4_document';
import { A4Sheet } from './a4_sheet';
import { type Orientation, orientationShortLabel } from './orientation';
import { OrientationSwitch } from './orientation_switch';
import {
  fitZoom,
  nextZoom,
  paginate,
  scaledFrame,
  sheetSize,
  stepZoom,
  type ZoomMode,
  zoomLabel,
} from './viewer_layout';
import './document_viewer.css';

export interface DocumentViewerProps {
  document: A4Document;
  // The caller's last result message; the viewer's own progress text wins.
  operationStatus: string | null;
  onChangerOrientation(orientation: Orientation): void;
  onImprimer(): Promise<void>;
  onTelechargerPdf(): Promise<void>;
  // Saves the PDF under its share name without opening it.
  onPartagerPdf(): Promise<void>;
  onOuvrirExterne?(): void;
  // Replaces the PDF share (a one-record document shares its summary).
  onPartager?(): void;
  onFermer(): void;
}

const SHARE_FAILED = 'Partage PDF impossible.';

// The proportional A4 preview of a document before it is printed or saved.
export function DocumentViewer(props: DocumentViewerProps) {
  const { document } = props;
  const shell = useContext(ShellContext);
  const pages = useMemo(() => paginate(document), [document]);
  const size = sheetSize(document.orientation);
  const [pageIndex, setPageIndex] = useState(0);
  const [mode, setMode] = useState<ZoomMode>('width');
  const [zoom, setZoom] = useState(1);
  const [contentHeight, setContentHeight] = useState(size.height);
  const [fullScreen, setFullScreen] = useState(false);
  const [menuOpen, setMenuOpen] = useState(false);
  const [progress, setProgress] = useState<string | null>(null);
  const stage = useRef<HTMLDivElement>(null);
  const sheet = useRef<HTMLDivElement>(null);
  const short = orientationShortLabel(document.orientation);
  const page = pages[Math.min(pageIndex, pages.length - 1)] ?? { start: 0, end: 0 };

  // Escape and the back action close the menu first, then the viewer.
  const closeStep = useRef<() => boolean>(() => false);
  closeStep.current = () => {
    if (menuOpen) setMenuOpen(false);
    else props.onFermer();
    return true;
  };
  const setDocumentBack = shell?.setDocumentBack;
  useEffect(() => {
    if (setDocumentBack === undefined) return undefined;
    setDocumentBack(() => closeStep.current());
    return () => setDocumentBack(null);
  }, [setDocumentBack]);

  // A new orientation or title is a new sheet: its first page, fitted to the width.
  useEffect(() => {
    setPageIndex(0);
    setMode('width');
  }, [document.orientation, document.titre]);

  const refit = useRef<() => void>(() => undefined);
  refit.current = () => {
    const stageElement = stage.current;
    const sheetElement = sheet.current;
    if (stageElement === null || sheetElement === null) return;
    const height = Math.max(size.height, sheetElement.offsetHeight);
    setContentHeight(height);
    const fit = fitZoom(mode, { width: stageElement.clientWidth, height: stageElement.clientHeight }, size.width, height);
    setZoom((current) => nextZoom(current, fit));
  };
  useLayoutEffect(() => refit.current(), [mode, zoom, pageIndex, fullScreen, document]);
  useEffect(() => {
    const frame = requestAnimationFrame(() => refit.current());
    const onResize = () => refit.current();
    window.addEventListener('resize', onResize);
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(onResize);
    if (stage.current !== null) observer?.observe(stage.current);
    return () => {
      cancelAnimationFrame(frame);
      window.removeEventListener('resize', onResize);
      observer?.disconnect();
    };
  }, []);

  const runWith = async (text: string, action: () => Promise<void>) => {
    setMenuOpen(false);
    setProgress(text);
    try {
      await action();
    } finally {
      setProgress(null);
    }
  };
  const share = async () => {
    setMenuOpen(false);
    if (props.onPartager !== undefined) {
      props.onPartager();
      return;
    }
    setProgress('Préparation du partage PDF…');
    try {
      await props.onPartagerPdf();
      setProgress(null);
    } catch {
      setProgress(SHARE_FAILED);
    }
  };
  const zoomBy = (direction: 1 | -1) => {
    setMode('manual');
    setZoom((current) => stepZoom(current, direction));
  };
  const frame = scaledFrame(size.width, contentHeight, zoom);
  const status = progress ?? props.operationStatus;

  return (
    <Modal
      labelledBy="visualiseur-nom"
      panelClass={fullScreen ? 'visualiseur plein-ecran' : 'visualiseur'}
      focusSelector=".visualiseur-fermer"
      onClose={() => closeStep.current()}
    >
      <span id="visualiseur-nom" class="visuellement-cache">
        Visualiseur PDF A4 : {document.titre}
      </span>
      <div class="visualiseur-barre">
        <button type="button" class="bouton-barre" onClick={props.onFermer}>
          <Icon name="retour" />
          Retour
        </button>
        <h2 class="visualiseur-titre" title={document.titre}>
          {document.titre}
        </h2>
        <button type="button" class="bouton-barre visualiseur-fermer" onClick={props.onFermer}>
          <Icon name="fermer" />
          Fermer
        </button>
      </div>
      <div class="visualiseur-outils">
        <OrientationSwitch
          kind={document.typeDocument}
          valeur={document.orientation}
          compact
          onChange={props.onChangerOrientation}
        />
        <div class="visualiseur-groupe" role="group" aria-label="Zoom">
          <button type="button" class="bouton-outil" aria-label="Réduire le zoom" onClick={() => zoomBy(-1)}>
            −
          </button>
          <span class="visualiseur-zoom">{zoomLabel(zoom)}</span>
          <button type="button" class="bouton-outil" aria-label="Agrandir le zoom" onClick={() => zoomBy(1)}>
            +
          </button>
          <button
            type="button"
            class="bouton-outil"
            title="Ajuster à la largeur"
            aria-pressed={mode === 'width'}
            onClick={() => setMode('width')}
          >
            Largeur
          </button>
          <button
            type="button"
            class="bouton-outil"
            title="Ajuster à la page entière"
            aria-pressed={mode === 'page'}
            onClick={() => setMode('page')}
          >
            Page
          </button>
          <button type="button" class="bouton-outil" onClick={() => setFullScreen((current) => !current)}>
            {fullScreen ? 'Réduire' : 'Plein écran'}
          </button>
        </div>
        <div class="visualiseur-groupe" role="group" aria-label="Pages">
          <button
            type="button"
            class="bouton-outil"
            disabled={pageIndex === 0}
            onClick={() => setPageIndex((current) => Math.max(0, current - 1))}
          >
            Préc.
          </button>
          <span class="visualiseur-page">
            Page {pageIndex + 1} sur {pages.length}
          </span>
          <button
            type="button"
            class="bouton-outil"
            disabled={pageIndex >= pages.length - 1}
            onClick={() => setPageIndex((current) => Math.min(pages.length - 1, current + 1))}
          >
            Suiv.
          </button>
        </div>
      </div>
      <div ref={stage} class="visualiseur-scene">
        <div class="visualiseur-cadre" style={{ width: `${frame.width}px`, height: `${frame.height}px` }}>
          <A4Sheet
            document={document}
            page={page}
            pageNumber={pageIndex + 1}
            pageCount={pages.length}
            sheetRef={sheet}
            zoom={zoom}
          />
        </div>
      </div>
      <div class="visualiseur-pied">
        <p class="visualiseur-statut" role="status">
          {status ?? ''}
        </p>
        <div class="visualiseur-actions">
          <button
            type="button"
            class="bouton"
            onClick={() => void runWith(`Préparation de l'impression A4 ${short}…`, props.onImprimer)}
          >
            Imprimer
          </button>
          <button
            type="button"
            class="bouton bouton-principal"
            onClick={() => void runWith(`Enregistrement du PDF A4 ${short}…`, props.onTelechargerPdf)}
          >
            Enregistrer PDF
          </button>
          <button type="button" class="bouton" onClick={() => void share()}>
            Partager
          </button>
          {props.onOuvrirExterne !== undefined && (
            <div class="visualiseur-menu">
              <button
                type="button"
                class="bouton"
                aria-label="Autres options PDF"
                title="Autres options PDF"
                aria-haspopup="menu"
                aria-expanded={menuOpen}
                onClick={() => setMenuOpen((current) => !current)}
              >
                ⋯
              </button>
              {menuOpen && (
                <div class="visualiseur-menu-liste" role="menu">
                  <button
                    type="button"
                    role="menuitem"
                    onClick={() => {
                      setMenuOpen(false);
                      props.onOuvrirExterne?.();
                    }}
                  >
                    Ouvrir dans lecteur externe
                  </button>
                </div>
              )}
            </div>
          )}
        </div>
      </div>
    </Modal>
  );
}
