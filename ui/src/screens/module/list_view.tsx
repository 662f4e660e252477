import type { ComponentChildren } from 'preact';
import { useMemo } from 'preact/hooks';
import type { Fiche, ModuleDefinition, PhoneColumnModel, RolePermissions } from '../../host/types';
import { formatAmount } from '../../lib/amounts';
import { evaluateIndicator } from '../../lib/indicators';
import { ALL_STATUSES } from '../../lib/search';
import { Icon } from '../../shell/icon';
import { shownTarget } from './alignment_editing';
import { AlignmentToolbar } from './alignment_toolbar';
import { PhoneTable, WideTable } from './record_tables';
import { wideTableFields } from './wide_columns';
import type { TableAlignment } from './use_table_alignment';
import type { ListPipeline } from './use_list_pipeline';
import { emptyModuleText, LOADING_TEXT, NO_MATCH_TEXT, recordId } from './workspace_model';

interface ListHeaderProps {
  module: ModuleDefinition;
  countLine: string;
}

export function ListHeader({ module, countLine }: ListHeaderProps) {
  return (
    <header class="module-entete">
      <span class="module-icone">
        <Icon name={module.icone} />
      </span>
      <div>
        <h1>{module.nom}</h1>
        <p class="module-compte">{countLine}</p>
      </div>
    </header>
  );
}

export interface ListViewProps {
  module: ModuleDefinition;
  permissions: RolePermissions;
  currency: string;
  // The compact table's columns below 640 pixels, else null for the wide table.
  colonnesTelephone: readonly PhoneColumnModel[] | null;
  loading: boolean;
  // Records loaded, before search and filter.
  total: number;
  list: ListPipeline;
  alignment: TableAlignment;
  // The selection's document buttons, after its deletion.
  selectionActions: ComponentChildren;
  onDeleteSelection(): void;
  onNew(): void;
  onOpen(record: Fiche): void;
  onEdit(record: Fiche): void;
  onActions(record: Fiche): void;
}

// The list view below its header: indicator cards, the search and filter
// bar, the selection bar and the table or its empty state.
export function ListView(props: ListViewProps) {
  const { module, permissions, currency, list, alignment } = props;
  const statusOptions = list.statut?.options ?? [];
  // Each card runs over every listed record: computed again only when they
  // change, not on each keystroke that keeps the same list.
  const indicatorValues = useMemo(
    () => module.indicateurs.map((indicator) => evaluateIndicator(indicator, list.indicatorRecords)),
    [module.indicateurs, list.indicatorRecords],
  );
  return (
    <>
      {module.indicateurs.length > 0 && (
        <section class="module-indicateurs" aria-label="Indicateurs">
          {module.indicateurs.map((indicator, index) => {
            const value = indicatorValues[index];
            return (
              <div class="carte-indicateur" key={indicator.libelle}>
                <span class="carte-libelle">{indicator.libelle}</span>
                <span class="carte-valeur">{indicator.estMontant ? formatAmount(value, currency) : String(value)}</span>
              </div>
            );
          })}
        </section>
      )}

      <div class="barre-liste">
        <input
          type="search"
          class="champ-recherche"
          placeholder="Rechercher…"
          aria-label={`Rechercher dans ${module.nom}`}
          value={list.recherche}
          onInput={(event) => list.search(event.currentTarget.value)}
        />
        {statusOptions.length > 0 && (
          <select
            class="filtre-statut"
            aria-label="Filtrer par statut"
            value={list.filtreStatut}
            onChange={(event) => list.filter(event.currentTarget.value)}
          >
            <option value={ALL_STATUSES}>Tous</option>
            {statusOptions.map((option) => (
              <option key={option} value={option}>
                {option}
              </option>
            ))}
          </select>
        )}
        {permissions.peutEcrire && (
          <button
            type="button"
            class="bouton bouton-principal bouton-ajouter"
            aria-label={`Ajouter ${module.objetCentral}`}
            title={`Ajouter ${module.objetCentral}`}
            onClick={props.onNew}
          >
            +
          </button>
        )}
      </div>

      {alignment.mode && (
        <AlignmentToolbar
          alignment={alignment}
          shown={shownTarget(alignment.target, module.champs, (rowId) =>
            list.listed.findIndex(({ record }) => recordId(record) === rowId),
          )}
        />
      )}

      {list.selection.size > 0 && (
        <div class="barre-selection">
          {permissions.peutSupprimer && (
            <button type="button" class="bouton bouton-danger-discret" onClick={props.onDeleteSelection}>
              Supprimer ({list.selection.size})
            </button>
          )}
          {props.selectionActions}
        </div>
      )}

      <ListBody {...props} />
    </>
  );
}

function ListBody(props: ListViewProps) {
  const { module, permissions, list } = props;
  if (props.loading) {
    return <p class="etat-liste">{LOADING_TEXT}</p>;
  }
  if (props.total === 0) {
    return (
      <div class="etat-liste">
        <p>{emptyModuleText(module)}</p>
        {permissions.peutEcrire && (
          <button type="button" class="bouton bouton-principal" onClick={props.onNew}>
            Créer le premier élément
          </button>
        )}
      </div>
    );
  }
  if (list.listed.length === 0) {
    return (
      <div class="etat-liste">
        <p>{NO_MATCH_TEXT}</p>
        <button type="button" class="bouton" onClick={list.clearFilters}>
          Effacer les filtres
        </button>
      </div>
    );
  }
  const common = {
    rows: list.listed,
    selection: list.selection,
    tri: list.tri,
    currency: props.currency,
    onToggle: list.toggle,
    onToggleAll: list.toggleAll,
    onSort: list.sortBy,
    onOpen: props.onOpen,
  };
  if (props.colonnesTelephone !== null) {
    return (
      <PhoneTable
        {...common}
        colonnes={props.colonnesTelephone}
        champs={module.champs}
        onActions={props.onActions}
      />
    );
  }
  return (
    <WideTable
      {...common}
      colonnes={wideTableFields(module)}
      peutEcrire={permissions.peutEcrire}
      alignment={props.alignment}
      onEdit={props.onEdit}
    />
  );
}
