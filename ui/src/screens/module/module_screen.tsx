import { useCallback, useEffect, useRef, useState } from 'preact/hooks';
import { OrientationSwitch } from '../../documents/orientation_switch';
import { RecordForm, type RecordFormControls } from '../../form/record_form';
import { savedMessage } from '../../form/form_values';
import { supprimerFiches } from '../../host/commands';
import type { Fiche } from '../../host/types';
import { recordLabel } from '../../lib/records';
import { Icon } from '../../shell/icon';
import { useShell } from '../../shell/shell_context';
import { firstCell } from './alignment_editing';
import { DeletionDialog, RowActionSheet } from './dialogs';
import { type ListContext, readListContext } from './list_context';
import { ListTools, SelectionDocuments } from './list_tools';
import { ListHeader, ListView } from './list_view';
import { RecordSheet } from './record_sheet';
import { useListMemory } from './use_list_memory';
import { useListPipeline } from './use_list_pipeline';
import { useCsvExchange } from './use_csv_exchange';
import { useModuleDocuments } from './use_module_documents';
import { useTableAlignment } from './use_table_alignment';
import { wideTableFields } from './wide_columns';
import { type HostFailure, useModuleData } from './use_module_data';
import {
  countLine,
  defaultListContext,
  deletedMessage,
  LOADING_TEXT,
  RECORD_NOT_FOUND,
  recordId,
  REFUSED,
  selectionNaming,
  sheetNaming,
  shellTitle,
  subViewTitle,
  type WorkspaceView,
} from './workspace_model';
import './module_screen.css';

// Below this width the list is the compact phone table.
const PHONE_TABLE_WIDTH = 640;

interface DeletionRequest {
  ids: string[];
  naming: string;
}

// The module workspace: the list of the selected module's records with its
// indicators, search, filter, sort and selection, the record sheet and the
// record form. The shell mounts it afresh for each opening of a module and
// each switch of training mode.
export function ModuleScreen() {
  const shell = useShell();
  const { moduleSelectionne: module, permissions, formation } = shell;
  const currency = shell.contexte.structure.devise;
  const [saved] = useState<ListContext>(() => readListContext(module.id) ?? defaultListContext(module));

  const [view, setView] = useState<WorkspaceView>('liste');
  const [sheetRecord, setSheetRecord] = useState<Fiche | null>(null);
  // The record the form edits; null for a new one.
  const [formRecord, setFormRecord] = useState<Fiche | null>(null);
  const [info, setInfoState] = useState<string | null>(null);
  const [rowActions, setRowActions] = useState<Fiche | null>(null);
  const [deletion, setDeletion] = useState<DeletionRequest | null>(null);
  const [deleting, setDeleting] = useState(false);
  const formControls = useRef<RecordFormControls | null>(null);

  // The shell through a ref, so that the loads depending on what reads it
  // run once per opening, not once per shell update.
  const latestShell = useRef(shell);
  latestShell.current = shell;
  // The page shows one message, the newest: the workspace's own replaces the
  // shell's (a resolved conflict, a team event), and the reverse.
  const setInfo = useCallback((text: string | null) => {
    setInfoState(text);
    if (text !== null) latestShell.current.setMessageEquipe(null);
  }, []);
  useEffect(() => {
    if (shell.messageEquipe !== null) setInfoState(null);
  }, [shell.messageEquipe]);
  // A host answer that failed: a lost session goes to the shell, anything
  // else becomes the info message.
  const reportFailure = useCallback((answer: HostFailure) => {
    if (answer.statut === 401) latestShell.current.sessionLost();
    else setInfo(answer.erreur);
  }, []);

  // On a collaborator's device the banner above tells the connection: what
  // was said before the principal answered again ("Hors ligne : …") is stale.
  const enLigne = shell.secondaire?.enLigne ?? true;
  useEffect(() => {
    if (enLigne) setInfo(null);
  }, [enLigne]);

  const { rows, loading, formModel, reload: loadList } = useModuleData(module.id, formation, currency, reportFailure);
  const documents = useModuleDocuments(module, formation, setInfo, (failure) =>
    reportFailure({ ok: false, ...failure }),
  );
  const csv = useCsvExchange(module, formation, permissions.peutEcrire, setInfo, reportFailure, () => {
    void loadList();
    void shell.refreshCounts();
  });
  const list = useListPipeline(module, rows, saved);
  const { leaveList } = useListMemory(module.id, saved, view, loading, list);
  const alignment = useTableAlignment(module.id);

  // The shell follows the view, its title and the form's unsaved changes.
  const { reportModuleView, reportUnsavedChanges } = shell;
  useEffect(() => {
    reportModuleView(view, shellTitle(view, formRecord !== null, module));
  }, [view, formRecord, module, reportModuleView]);

  const showView = (next: WorkspaceView) => {
    setRowActions(null);
    setView(next);
    if (next !== 'liste') {
      setInfo(null);
      window.scrollTo(0, 0);
    }
  };

  const backToList = () => {
    reportUnsavedChanges(false);
    showView('liste');
  };

  const openSheet = (record: Fiche) => {
    leaveList();
    setSheetRecord(record);
    showView('fiche');
  };

  const openForm = (record: Fiche | null) => {
    if (!permissions.peutEcrire) {
      setInfo(record === null ? REFUSED.creation : REFUSED.modification);
      return;
    }
    leaveList();
    setFormRecord(record);
    showView('formulaire');
  };

  // The sub-view bar, the form's "Annuler" and the back action all leave
  // through the form's leave check.
  const leaveSubView = () => {
    if (view === 'formulaire' && formControls.current !== null) formControls.current.requestLeave();
    else backToList();
  };

  const askDeletion = (ids: string[], naming: string) => {
    setRowActions(null);
    if (!permissions.peutSupprimer) {
      setInfo(REFUSED.suppression);
      return;
    }
    setDeletion({ ids, naming });
  };

  const confirmDeletion = async () => {
    if (deletion === null) return;
    const { ids } = deletion;
    setDeleting(true);
    const answer = await supprimerFiches(module.id, ids, formation);
    setDeleting(false);
    setDeletion(null);
    if (!answer.ok) {
      reportFailure(answer);
      return;
    }
    list.unselect(ids);
    if (view === 'fiche' && sheetRecord !== null && ids.includes(recordId(sheetRecord))) backToList();
    setInfo(deletedMessage(ids.length));
    void loadList();
    void shell.refreshCounts();
  };

  const onSaved = (record: Fiche, avis?: string) => {
    setInfo(avis ?? savedMessage(formRecord !== null));
    setSheetRecord(record);
    backToList();
    void loadList();
    void shell.refreshCounts();
  };

  // Arriving for one record (from the deadlines): its sheet opens once the
  // list is read.
  const ficheDemandee = useRef(shell.ficheDemandee);
  useEffect(() => {
    const id = ficheDemandee.current;
    if (loading || id === null) return;
    ficheDemandee.current = null;
    const row = rows.find((candidate) => recordId(candidate.record) === id);
    if (row === undefined) setInfo(RECORD_NOT_FOUND);
    else openSheet(row.record);
  }, [loading, rows]);

  // Module back: the first open thing closes, then a sub-view returns to the
  // list; in the list with nothing open the shell pops its stack.
  const moduleBack = useRef<() => boolean>(() => false);
  moduleBack.current = () => {
    if (rowActions !== null) {
      setRowActions(null);
      return true;
    }
    if (deletion !== null) {
      if (!deleting) setDeletion(null);
      return true;
    }
    if (documents.isOpen) {
      documents.close();
      return true;
    }
    if (view !== 'liste') {
      leaveSubView();
      return true;
    }
    return false;
  };
  const { setModuleBack } = shell;
  useEffect(() => {
    setModuleBack(() => moduleBack.current());
    return () => setModuleBack(null);
  }, [setModuleBack]);

  const phone = shell.viewport.width < PHONE_TABLE_WIDTH;
  const selectedListed = list.listedRecords.filter((record) => list.selection.has(recordId(record)));
  // Editing the alignments shows the full table whatever the width; the
  // compact table keeps its own alignments.
  const compact = phone && !alignment.mode;
  const phoneColumns = compact && formModel !== null ? formModel.colonnesTelephone : null;
  const waitingForPhoneColumns = compact && formModel === null;

  return (
    <div class="module-ecran">
      {view === 'liste' ? (
        <>
          <ListHeader module={module} countLine={countLine(list.listedRecords, list.allExamples, permissions)} />
          <ListTools
            module={module}
            listed={list.listedRecords}
            phone={phone}
            documents={documents}
            alignment={alignment}
            csv={csv}
            onToggleAlignment={() => {
              const first = list.listedRecords[0];
              alignment.toggle(firstCell(wideTableFields(module)[0], first === undefined ? undefined : recordId(first)));
            }}
          />
        </>
      ) : (
        <div class="barre-sous-vue">
          <button type="button" class="bouton-barre" onClick={leaveSubView}>
            <Icon name="retour" />
            Retour
          </button>
          <h1>{subViewTitle(view, formRecord !== null, module)}</h1>
          <button type="button" class="bouton-barre" onClick={leaveSubView}>
            <Icon name="fermer" />
            {view === 'formulaire' ? 'Annuler' : 'Fermer'}
          </button>
        </div>
      )}

      {info !== null && (
        <div class="message-info" role="status">
          <Icon name="info" />
          <p>{info}</p>
          <button type="button" class="bouton-barre" onClick={() => setInfo(null)}>
            Fermer
          </button>
        </div>
      )}

      {view === 'liste' && (
        <ListView
          module={module}
          permissions={permissions}
          currency={currency}
          colonnesTelephone={phoneColumns}
          loading={loading || waitingForPhoneColumns}
          total={rows.length}
          list={list}
          alignment={alignment}
          selectionActions={
            <SelectionDocuments
              module={module}
              count={list.selection.size}
              records={selectedListed}
              documents={documents}
            />
          }
          onDeleteSelection={() => askDeletion([...list.selection], selectionNaming(list.selection.size))}
          onNew={() => openForm(null)}
          onOpen={openSheet}
          onEdit={openForm}
          onActions={setRowActions}
        />
      )}

      {view === 'fiche' && sheetRecord !== null && (
        <RecordSheet
          module={module}
          record={sheetRecord}
          formFields={formModel?.champs ?? null}
          currency={currency}
          peutEcrire={permissions.peutEcrire}
          peutSupprimer={permissions.peutSupprimer}
          onEdit={() => openForm(sheetRecord)}
          onDelete={() => askDeletion([recordId(sheetRecord)], sheetNaming(module))}
          documentActions={
            <>
              <OrientationSwitch
                kind="fiche"
                valeur={documents.orientations.fiche}
                compact
                onChange={(orientation) => documents.chooseOrientation('fiche', orientation)}
              />
              <button type="button" class="bouton" onClick={() => documents.whatsApp(sheetRecord)}>
                WhatsApp
              </button>
              <button
                type="button"
                class="bouton"
                onClick={() => documents.print('fiche', [sheetRecord], module.objetCentral)}
              >
                Imprimer
              </button>
              <button
                type="button"
                class="bouton bouton-principal"
                onClick={() => documents.preview('fiche', [sheetRecord], module.objetCentral)}
              >
                Aperçu &amp; PDF A4
              </button>
            </>
          }
        />
      )}

      {view === 'formulaire' &&
        (formModel === null ? (
          <p class="etat-liste">{LOADING_TEXT}</p>
        ) : (
          <RecordForm
            key={formRecord === null ? 'nouveau' : recordId(formRecord)}
            module={module}
            formModel={formModel}
            record={formRecord}
            currency={currency}
            training={formation}
            canWrite={permissions.peutEcrire}
            controls={formControls}
            onSaved={onSaved}
            onConflict={(message) => {
              setInfo(message);
              backToList();
            }}
            onCancel={backToList}
            onDirtyChange={reportUnsavedChanges}
            onTrain={() => {
              // The typed values stay in the kept entry; the workspace reopens in training mode.
              reportUnsavedChanges(false);
              shell.startTraining(module.id);
            }}
          />
        ))}

      {rowActions !== null && (
        <RowActionSheet
          label={recordLabel(rowActions)}
          peutEcrire={permissions.peutEcrire}
          peutSupprimer={permissions.peutSupprimer}
          onClose={() => setRowActions(null)}
          onOpen={() => openSheet(rowActions)}
          onEdit={() => openForm(rowActions)}
          onPreview={() => {
            setRowActions(null);
            documents.preview('fiche', [rowActions], module.objetCentral);
          }}
          onPrint={() => {
            setRowActions(null);
            documents.print('fiche', [rowActions], module.objetCentral);
          }}
          onDelete={() => askDeletion([recordId(rowActions)], recordLabel(rowActions))}
        />
      )}

      {deletion !== null && (
        <DeletionDialog
          naming={deletion.naming}
          busy={deleting}
          onCancel={() => {
            if (!deleting) setDeletion(null);
          }}
          onConfirm={() => void confirmDeletion()}
        />
      )}

      {documents.viewer}
    </div>
  );
}
