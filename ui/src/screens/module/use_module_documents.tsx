import type { JSX } from 'preact';
import { useState } from 'preact/hooks';
import type { DocumentKind } from '../../documents/a4_document';
import { openRecordWhatsApp, WHATSAPP_OPENED, withOrientation, workspaceFallbacks } from '../../documents/document_actions';
import { DocumentViewer } from '../../documents/document_viewer';
import { type Orientation, type OrientationMemory, readOrientations, rememberOrientation } from '../../documents/orientation';
import { type DocumentFailure, useDocumentViewer } from '../../documents/use_document_viewer';
import type { DocumentRequest, Fiche, ModuleDefinition } from '../../host/types';
import { preferencesStore } from '../../lib/preferences';
import { loadAlignment } from '../../lib/table_alignment';
import { recordId } from './workspace_model';

export interface ModuleDocuments {
  orientations: OrientationMemory;
  // Choosing an orientation remembers it and switches an open viewer of that kind.
  chooseOrientation(kind: DocumentKind, orientation: Orientation): void;
  preview(kind: DocumentKind, records: readonly Fiche[], titre: string): void;
  print(kind: DocumentKind, records: readonly Fiche[], titre: string): void;
  whatsApp(record: Fiche): void;
  isOpen: boolean;
  close(): void;
  viewer: JSX.Element | null;
}

export const listTitle = (module: ModuleDefinition) => `État — ${module.nom}`;
export const selectionTitle = (module: ModuleDefinition, count: number) => `${module.nom} — Sélection (${count})`;
export const blankTitle = (module: ModuleDefinition) => `Fiche de saisie vierge — ${module.nom}`;

// The workspace's documents: the current orientation of each kind (read
// afresh at each opening of a module), the viewer and the direct prints.
// Results go to the viewer's status line, or to the info banner without one.
export function useModuleDocuments(
  module: ModuleDefinition,
  formation: boolean,
  setInfo: (message: string) => void,
  onFailure: (failure: DocumentFailure) => void,
): ModuleDocuments {
  const [orientations, setOrientations] = useState<OrientationMemory>(() => readOrientations(preferencesStore()));
  const documents = useDocumentViewer({
    fallbacks: workspaceFallbacks,
    decorate: withOrientation,
    onFailure,
  });

  const request = (kind: DocumentKind, records: readonly Fiche[], titre: string): DocumentRequest => ({
    document: 'module',
    orientation: orientations[kind],
    moduleId: module.id,
    typeDocument: kind,
    ids: kind === 'vierge' ? [] : records.map(recordId),
    titre,
    alignement: loadAlignment(preferencesStore(), module.id),
    entrainement: formation,
  });

  const chooseOrientation = (kind: DocumentKind, orientation: Orientation) => {
    setOrientations(rememberOrientation(preferencesStore(), kind, orientation));
    if (documents.open?.request.typeDocument === kind) void documents.reorient(orientation);
  };

  const shareRecord = (id: string) => {
    openRecordWhatsApp(module.id, id, formation);
    setInfo(WHATSAPP_OPENED);
  };

  const open = documents.open;
  const ids = open?.request.ids ?? [];
  const singleRecord = open !== null && open.request.typeDocument !== 'vierge' && ids.length === 1 ? ids[0] : undefined;

  return {
    orientations,
    chooseOrientation,
    preview: (kind, records, titre) => void documents.preview(request(kind, records, titre)),
    print: (kind, records, titre) => {
      void documents.printDirect(request(kind, records, titre)).then((message) => {
        if (message !== null) setInfo(message);
      });
    },
    whatsApp: (record) => shareRecord(recordId(record)),
    isOpen: open !== null,
    close: documents.close,
    viewer:
      open === null ? null : (
        <DocumentViewer
          document={open.document}
          statutOperation={documents.statut}
          onChangerOrientation={(orientation) => chooseOrientation(open.request.typeDocument ?? 'fiche', orientation)}
          onImprimer={documents.print}
          onTelechargerPdf={() => documents.save('enregistrer')}
          onPartagerPdf={() => documents.save('partager')}
          onOuvrirExterne={() => void documents.save('ouvrir')}
          onPartager={singleRecord === undefined ? undefined : () => shareRecord(singleRecord)}
          onFermer={documents.close}
        />
      ),
  };
}
