import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import { RecordForm, type RecordFormControls } from '../../form/record_form';
import { savedMessage } from '../../form/form_values';
import { lireModeleFormulaire, lireTable, supprimerFiches } from '../../host/commands';
import type { Fiche, FormModel, HostResult } from '../../host/types';
import { indicatorBase } from '../../lib/indicators';
import { isExample, recordLabel, statusField } from '../../lib/records';
import { ALL_STATUSES, type FilteredRows, filterRowsFrom, type ListRow, prepareRows } from '../../lib/search';
import { sortByField, type SortDirection } from '../../lib/sorting';
import { Icon } from '../../shell/icon';
import { useShell } from '../../shell/shell_context';
import { DeletionDialog, RowActionSheet } from './dialogs';
import { type ListContext, readListContext, writeListContext } from './list_context';
import { ListHeader, ListView } from './list_view';
import { RecordSheet } from './record_sheet';
import {
  countLine,
  defaultListContext,
  deletedMessage,
  LOADING_TEXT,
  nextSort,
  recordId,
  REFUSED,
  selectionNaming,
  sheetNaming,
  shellTitle,
  subViewTitle,
  toggleAllListed,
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

  const [rows, setRows] = useState<ListRow[]>([]);
  const [loading, setLoading] = useState(true);
  const [formModel, setFormModel] = useState<FormModel | null>(null);
  const [recherche, setRecherche] = useState(saved.recherche);
  const [filtreStatut, setFiltreStatut] = useState(saved.filtreStatut);
  const [tri, setTri] = useState<{ colonne: string; sens: SortDirection }>({
    colonne: saved.triColonne,
    sens: saved.triSens,
  });
  const [selection, setSelection] = useState<ReadonlySet<string>>(new Set());
  const [view, setView] = useState<WorkspaceView>('liste');
  const [sheetRecord, setSheetRecord] = useState<Fiche | null>(null);
  // The record the form edits; null for a new one.
  const [formRecord, setFormRecord] = useState<Fiche | null>(null);
  const [info, setInfo] = useState<string | null>(null);
  const [rowActions, setRowActions] = useState<Fiche | null>(null);
  const [deletion, setDeletion] = useState<DeletionRequest | null>(null);
  const [deleting, setDeleting] = useState(false);
  const formControls = useRef<RecordFormControls | null>(null);

  // A host answer that failed: a lost session goes to the shell, anything
  // else becomes the info message. Reads the shell through a ref so that the
  // loads depending on it run once per opening, not once per shell update.
  const latestShell = useRef(shell);
  latestShell.current = shell;
  const reportFailure = useCallback((answer: Extract<HostResult<unknown>, { ok: false }>) => {
    if (answer.statut === 401) latestShell.current.sessionLost();
    else setInfo(answer.erreur);
  }, []);

  // Only the latest read may fill the list: a slow answer to an earlier
  // read never overwrites a newer one.
  const readCount = useRef(0);
  const loadList = useCallback(async () => {
    const current = ++readCount.current;
    setLoading(true);
    const answer = await lireTable(module.id, formation);
    if (current !== readCount.current) return;
    if (answer.ok) setRows(prepareRows(answer.resultat));
    else reportFailure(answer);
    setLoading(false);
  }, [module.id, formation, reportFailure]);

  useEffect(() => {
    void loadList();
    // Leaving the screen drops any answer still on its way.
    return () => {
      readCount.current += 1;
    };
  }, [loadList]);

  useEffect(() => {
    let current = true;
    void lireModeleFormulaire(module.id, currency).then((answer) => {
      if (!current) return;
      if (answer.ok) setFormModel(answer.resultat);
      else reportFailure(answer);
    });
    return () => {
      current = false;
    };
  }, [module.id, currency, reportFailure]);

  // Search, filter and sort. The whole list is sorted only when it or the
  // sort changes; a keystroke filters the sorted list, which gives the same
  // order as sorting the filtered records since the sort is stable.
  const statut = statusField(module.champs);
  const sortField = module.champs.find((field) => field.cle === tri.colonne);
  const sorted = useMemo(
    () => (sortField === undefined ? rows : sortByField(rows, (row) => row.record, sortField, tri.sens)),
    [rows, sortField, tri.sens],
  );
  // The last filter's outcome: a character typed at the end of the search
  // only tests the rows it kept.
  const lastFilter = useRef<FilteredRows | null>(null);
  const listed = useMemo(() => {
    lastFilter.current = filterRowsFrom(lastFilter.current, sorted, recherche, statut?.cle ?? null, filtreStatut);
    return lastFilter.current.rows;
  }, [sorted, recherche, statut, filtreStatut]);
  const listedRecords = useMemo(() => listed.map((row) => row.record), [listed]);
  const indicatorRecords = useMemo(() => indicatorBase(listedRecords), [listedRecords]);
  const allExamples = listedRecords.length > 0 && listedRecords.every(isExample);

  // The list context and the scroll position. The position is followed while
  // the list is on screen; leaving the list for a sub-view keeps it for the
  // way back, and the module keeps it for its next opening.
  const viewRef = useRef(view);
  viewRef.current = view;
  const loadingRef = useRef(loading);
  loadingRef.current = loading;
  const scrollY = useRef(saved.scrollY);
  // The position to restore once the list is drawn again, or null.
  const pendingScroll = useRef<number | null>(saved.scrollY > 0 ? saved.scrollY : null);
  const contextNow = (): ListContext => ({
    recherche,
    filtreStatut,
    triColonne: tri.colonne,
    triSens: tri.sens,
    scrollY: scrollY.current,
  });
  const latestContext = useRef(contextNow);
  latestContext.current = contextNow;

  useEffect(() => {
    const follow = () => {
      if (viewRef.current === 'liste' && !loadingRef.current && pendingScroll.current === null) {
        scrollY.current = window.scrollY;
      }
    };
    window.addEventListener('scroll', follow, { passive: true });
    return () => {
      window.removeEventListener('scroll', follow);
      writeListContext(module.id, latestContext.current());
    };
  }, [module.id]);

  useEffect(() => {
    writeListContext(module.id, latestContext.current());
  }, [recherche, filtreStatut, tri]);

  useLayoutEffect(() => {
    if (view !== 'liste' || loading || pendingScroll.current === null) return;
    window.scrollTo(0, pendingScroll.current);
    scrollY.current = pendingScroll.current;
    pendingScroll.current = null;
  }, [view, loading]);

  // The shell follows the view, its title and the form's unsaved changes.
  const { reportModuleView, reportUnsavedChanges } = shell;
  useEffect(() => {
    reportModuleView(view, shellTitle(view, formRecord !== null, module));
  }, [view, formRecord, module, reportModuleView]);

  const leaveList = () => {
    if (viewRef.current !== 'liste') return;
    scrollY.current = window.scrollY;
    writeListContext(module.id, contextNow());
    pendingScroll.current = scrollY.current;
  };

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
    const answer = await supprimerFiches(module.id, ids);
    setDeleting(false);
    setDeletion(null);
    if (!answer.ok) {
      reportFailure(answer);
      return;
    }
    setSelection((current) => new Set([...current].filter((id) => !ids.includes(id))));
    if (view === 'fiche' && sheetRecord !== null && ids.includes(recordId(sheetRecord))) backToList();
    setInfo(deletedMessage(ids.length));
    void loadList();
    void shell.refreshCounts();
  };

  const onSaved = (record: Fiche) => {
    setInfo(savedMessage(formRecord !== null));
    setSheetRecord(record);
    backToList();
    void loadList();
    void shell.refreshCounts();
  };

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

  const toggle = (id: string) =>
    setSelection((current) => {
      const next = new Set(current);
      if (!next.delete(id)) next.add(id);
      return next;
    });

  const phoneColumns =
    shell.viewport.width < PHONE_TABLE_WIDTH && formModel !== null ? formModel.colonnesTelephone : null;
  const waitingForPhoneColumns = shell.viewport.width < PHONE_TABLE_WIDTH && formModel === null;

  return (
    <div class="module-ecran">
      {view === 'liste' ? (
        <ListHeader module={module} countLine={countLine(listedRecords, allExamples, permissions)} />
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
          listed={listed}
          indicatorRecords={indicatorRecords}
          statut={statut}
          recherche={recherche}
          filtreStatut={filtreStatut}
          tri={tri}
          selection={selection}
          onSearch={setRecherche}
          onFilter={setFiltreStatut}
          onSort={(colonne) => setTri((current) => nextSort(current, colonne))}
          onClearFilters={() => {
            setRecherche('');
            setFiltreStatut(ALL_STATUSES);
          }}
          onToggle={toggle}
          onToggleAll={() =>
            setSelection((current) => toggleAllListed(current, listedRecords.map(recordId)))
          }
          onDeleteSelection={() => askDeletion([...selection], selectionNaming(selection.size))}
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
    </div>
  );
}
