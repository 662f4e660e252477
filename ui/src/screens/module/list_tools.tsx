import { useRef, useState } from 'preact/hooks';
import { OrientationSwitch } from '../../documents/orientation_switch';
import type { Fiche, ModuleDefinition } from '../../host/types';
import { AlignmentToggle } from './alignment_toolbar';
import type { CsvExchange } from './use_csv_exchange';
import { blankTitle, listTitle, type ModuleDocuments, selectionTitle } from './use_module_documents';
import type { TableAlignment } from './use_table_alignment';
import './list_tools.css';

interface ListToolsProps {
  module: ModuleDefinition;
  // The records the list shows, in its order.
  listed: readonly Fiche[];
  phone: boolean;
  documents: ModuleDocuments;
  alignment: TableAlignment;
  onToggleAlignment(): void;
  csv: CsvExchange;
}

// The list's document tools: in a row on wide screens; on phones a "PDF"
// button and an "Outils" disclosure holding the same tools.
export function ListTools({ module, listed, phone, documents, alignment, onToggleAlignment, csv }: ListToolsProps) {
  const [open, setOpen] = useState(false);
  const chooser = useRef<HTMLInputElement>(null);
  const empty = listed.length === 0;
  const previewList = () => documents.preview('liste', listed, listTitle(module));
  const choose = (action: () => void) => () => {
    setOpen(false);
    action();
  };
  const tools = (
    <div class="outils-liste" id="outils-liste">
      <OrientationSwitch
        kind="liste"
        valeur={documents.orientations.liste}
        compact
        onChange={(orientation) => {
          setOpen(false);
          documents.chooseOrientation('liste', orientation);
        }}
      />
      <AlignmentToggle alignment={alignment} onToggle={choose(onToggleAlignment)} />
      <button type="button" class="bouton" disabled={empty} onClick={choose(previewList)}>
        PDF / Imprimer la liste
      </button>
      <button
        type="button"
        class="bouton"
        onClick={choose(() => documents.preview('vierge', [], blankTitle(module)))}
      >
        Fiche vierge papier
      </button>
      <button type="button" class="bouton" disabled={empty || csv.busy} onClick={choose(() => csv.exportCsv(listed))}>
        CSV
      </button>
      {csv.canImport && (
        <>
          <button type="button" class="bouton" disabled={csv.busy} onClick={() => chooser.current?.click()}>
            Importer CSV
          </button>
          <input
            ref={chooser}
            type="file"
            accept=".csv,text/csv"
            hidden
            data-role="choix-csv"
            onChange={(event) => {
              const input = event.currentTarget;
              const file = input.files?.[0];
              // Reset, so that choosing the same file again imports it again.
              input.value = '';
              if (file !== undefined) {
                setOpen(false);
                csv.importCsv(file);
              }
            }}
          />
        </>
      )}
    </div>
  );
  if (!phone) return tools;
  return (
    <>
      <div class="outils-telephone">
        <button type="button" class="bouton" disabled={empty} onClick={previewList}>
          PDF
        </button>
        <button
          type="button"
          class="bouton"
          aria-expanded={open}
          aria-controls="outils-liste"
          onClick={() => setOpen((current) => !current)}
        >
          Outils {open ? '▴' : '▾'}
        </button>
      </div>
      {open && tools}
    </>
  );
}

interface SelectionDocumentsProps {
  module: ModuleDefinition;
  count: number;
  // The selected records the list shows, in its order.
  records: readonly Fiche[];
  documents: ModuleDocuments;
}

export function SelectionDocuments({ module, count, records, documents }: SelectionDocumentsProps) {
  const titre = selectionTitle(module, count);
  const none = records.length === 0;
  return (
    <>
      <button type="button" class="bouton" disabled={none} onClick={() => documents.preview('liste', records, titre)}>
        PDF / Imprimer la sélection ({count})
      </button>
      <button type="button" class="bouton" disabled={none} onClick={() => documents.print('liste', records, titre)}>
        Imprimer
      </button>
    </>
  );
}
