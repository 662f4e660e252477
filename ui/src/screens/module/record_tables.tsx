import type { ComponentChildren, Ref } from 'preact';
import { useMemo } from 'preact/hooks';
import type { Fiche, FieldDefinition, PhoneColumnModel } from '../../host/types';
import { displayValue, formatAmount, isAmountField } from '../../lib/amounts';
import { columnTotal } from '../../lib/indicators';
import { isExample, recordLabel } from '../../lib/records';
import type { ListRow } from '../../lib/search';
import type { SortDirection } from '../../lib/sorting';
import { cellStyle, resolveAlignment } from '../../lib/table_alignment';
import { useElementWidth } from '../../shell/element_width';
import {
  ALIGN_COLUMN_TITLE,
  type AlignmentTarget,
  headingTarget,
  SORT_TITLE,
  sameTarget,
} from './alignment_editing';
import { PencilIcon, StatusBadge } from './status_badge';
import { ACTIONS_COLUMN, fittingColumns, SELECTION_COLUMN, tableMinWidth } from './wide_columns';
import { type RowWindow, useWindowedRows } from './windowed_rows';
import type { TableAlignment } from './use_table_alignment';
import { recordId } from './workspace_model';

// Shares of the phone table's width: the reference first, then room for an
// amount or a status badge, dates the narrowest.
function phoneColumnWidths(colonnes: readonly PhoneColumnModel[], fieldOf: (cle: string) => FieldDefinition | undefined): string[] {
  const weights = colonnes.map((column, index) => {
    const field = fieldOf(column.cle);
    if (index === 0) return 40;
    if (field?.type === 'date') return 27;
    if (field?.type === 'statut' || (field !== undefined && isAmountField(field.cle, field.type))) return 33;
    return 30;
  });
  const total = weights.reduce((sum, weight) => sum + weight, 0);
  return weights.map((weight) => `${((weight / total) * 100).toFixed(2)}%`);
}

// A cell's text on at most two lines; an example's first cell shows its tag
// on the first line and the value, cut to one line, on the second.
function CellText({ text, tag }: { text: string; tag?: 'EXEMPLE' | 'EX' | undefined }) {
  if (tag === undefined) return <span class="texte-cellule">{text}</span>;
  return (
    <>
      {tag === 'EXEMPLE' ? (
        <span class="badge-exemple">EXEMPLE</span>
      ) : (
        <span class="etiquette-exemple" title="Exemple pré-rempli">
          EX
        </span>
      )}
      <span class="texte-cellule texte-une-ligne">{text}</span>
    </>
  );
}

function cellText(field: FieldDefinition | undefined, value: unknown, currency: string): string {
  return field === undefined ? String(value ?? '') : displayValue(field, value, currency);
}

interface CellContentProps {
  field: FieldDefinition | undefined;
  record: Fiche;
  value: unknown;
  currency: string;
  first: boolean;
  // The phone table's short badge label and example tag.
  compact: boolean;
}

// What a cell of either table shows of a record's value: a status badge, or
// the text, after the example's tag in the first column.
function CellContent({ field, record, value, currency, first, compact }: CellContentProps) {
  if (field?.type === 'statut') return <StatusBadge status={typeof value === 'string' ? value : ''} court={compact} />;
  const tag = first && isExample(record) ? (compact ? 'EX' : 'EXEMPLE') : undefined;
  return <CellText text={cellText(field, value, currency)} tag={tag} />;
}

// The cell classes of the alignments the host gives each column.
const ALIGNMENT_CLASSES = { left: 'cellule-gauche', right: 'cellule-droite', center: 'cellule-centre' } as const;

// Heights set by the style sheet for one row of each table.
const WIDE_ROW_HEIGHT = 56;
const PHONE_ROW_HEIGHT = 52;

interface TableProps {
  rows: readonly ListRow[];
  selection: ReadonlySet<string>;
  tri: { colonne: string; sens: SortDirection };
  currency: string;
  onToggle(id: string): void;
  onToggleAll(): void;
  onSort(colonne: string): void;
  onOpen(record: Fiche): void;
}

function ariaSort(colonne: string, tri: TableProps['tri']): 'ascending' | 'descending' | undefined {
  if (tri.colonne !== colonne) return undefined;
  return tri.sens === 'asc' ? 'ascending' : 'descending';
}

function SelectAll({ rows, selection, onToggleAll }: Pick<TableProps, 'rows' | 'selection' | 'onToggleAll'>) {
  return (
    <input
      type="checkbox"
      aria-label="Tout sélectionner"
      title="Tout sélectionner"
      checked={rows.length > 0 && selection.size === rows.length}
      onChange={onToggleAll}
    />
  );
}

function SelectRow({ record, selection, onToggle }: { record: Fiche } & Pick<TableProps, 'selection' | 'onToggle'>) {
  const id = recordId(record);
  return (
    <input
      type="checkbox"
      aria-label={`Sélectionner ${recordLabel(record)}`}
      checked={selection.has(id)}
      onChange={() => onToggle(id)}
    />
  );
}

// Blank rows standing for the rows out of sight.
function Spacer({ height, span }: { height: number; span: number }) {
  if (height <= 0) return null;
  return (
    <tr class="ligne-vide" aria-hidden="true">
      <td colSpan={span} style={{ height: `${height}px` }} />
    </tr>
  );
}

interface WindowedBodyProps extends Pick<TableProps, 'rows' | 'selection' | 'onToggle'> {
  body: Ref<HTMLTableSectionElement>;
  visible: RowWindow;
  span: number;
  // The row's cells after its selection box.
  cells(record: Fiche): ComponentChildren;
}

// The drawn slice of a long list between its two blank rows; every row starts
// with its selection box.
function WindowedBody({ body, visible, span, rows, cells, ...selection }: WindowedBodyProps) {
  return (
    <tbody ref={body}>
      <Spacer height={visible.before} span={span} />
      {rows.slice(visible.start, visible.end).map(({ record }, offset) => (
        <tr
          key={recordId(record)}
          data-ligne
          class={(visible.start + offset) % 2 === 1 ? 'ligne-paire' : undefined}
        >
          <td class="colonne-selection">
            <SelectRow record={record} {...selection} />
          </td>
          {cells(record)}
        </tr>
      ))}
      <Spacer height={visible.after} span={span} />
    </tbody>
  );
}

interface WideTableProps extends TableProps {
  colonnes: readonly FieldDefinition[];
  peutEcrire: boolean;
  alignment: TableAlignment;
  onEdit(record: Fiche): void;
}

// A cell's resolved alignment as its style; while the mode is on a cell is a
// target, the selected one highlighted.
function alignedCell(alignment: TableAlignment, target: AlignmentTarget, fieldType: string) {
  const resolved = resolveAlignment(alignment.settings, target.rowId, target.fieldKey, fieldType);
  const classes = [
    ALIGNMENT_CLASSES[resolved.h],
    alignment.mode ? 'cellule-alignable' : '',
    alignment.mode && sameTarget(alignment.target, target) ? 'cellule-ciblee' : '',
  ].filter((name) => name !== '');
  return { class: classes.join(' '), style: cellStyle(resolved) };
}

// The list at 640 pixels and more, or while its alignment is edited:
// selection, the first six columns, actions; a frame too narrow for them all
// drops columns rather than the actions. A click on a heading sorts, or with
// the alignment mode on selects the heading; a double-click selects it and
// turns the mode on.
export function WideTable(props: WideTableProps) {
  const { rows, tri, currency, alignment } = props;
  const { body, rows: visible } = useWindowedRows(rows.length, WIDE_ROW_HEIGHT);
  const { element: frame, width } = useElementWidth<HTMLDivElement>();
  const shown = fittingColumns(props.colonnes, width);
  const colonnes = shown.map((column) => column.field);
  const span = colonnes.length + 2;
  return (
    <div class="tableau-cadre tableau-defilant" ref={frame}>
      <table class="tableau-fiches" style={{ minWidth: `${tableMinWidth(shown)}px` }}>
        <colgroup>
          <col style={{ width: `${SELECTION_COLUMN}px` }} />
          {shown.map(({ field, width: columnWidth }) => (
            <col key={field.cle} style={{ width: columnWidth === undefined ? undefined : `${columnWidth}px` }} />
          ))}
          <col style={{ width: `${ACTIONS_COLUMN}px` }} />
        </colgroup>
        <thead>
          <tr>
            <th class="colonne-selection" scope="col">
              <SelectAll {...props} />
            </th>
            {colonnes.map((field) => (
              <th
                key={field.cle}
                scope="col"
                aria-sort={ariaSort(field.cle, tri)}
                {...alignedCell(alignment, headingTarget(field.cle), field.type)}
              >
                <button
                  type="button"
                  class="entete-tri"
                  title={alignment.mode ? ALIGN_COLUMN_TITLE : SORT_TITLE}
                  onClick={() =>
                    alignment.mode ? alignment.select(headingTarget(field.cle), false) : props.onSort(field.cle)
                  }
                  onDblClick={() => alignment.select(headingTarget(field.cle), true)}
                >
                  {field.libelle}
                  {tri.colonne === field.cle && (
                    <>
                      {' '}
                      <span class="marque-tri">{tri.sens === 'asc' ? '[A-Z]' : '[Z-A]'}</span>
                    </>
                  )}
                </button>
              </th>
            ))}
            <th class="colonne-actions" scope="col">
              Actions
            </th>
          </tr>
        </thead>
        <WindowedBody
          body={body}
          visible={visible}
          span={span}
          rows={rows}
          selection={props.selection}
          onToggle={props.onToggle}
          cells={(record) => (
            <>
              {colonnes.map((field, column) => (
                <WideCell
                  key={field.cle}
                  field={field}
                  record={record}
                  currency={currency}
                  first={column === 0}
                  alignment={alignment}
                />
              ))}
              <td class="colonne-actions">
                <button type="button" class="bouton-ligne" onClick={() => props.onOpen(record)}>
                  Ouvrir
                </button>
                {props.peutEcrire && (
                  <button
                    type="button"
                    class="bouton-ligne bouton-crayon"
                    aria-label="Modifier"
                    title="Modifier"
                    onClick={() => props.onEdit(record)}
                  >
                    <PencilIcon />
                  </button>
                )}
              </td>
            </>
          )}
        />
      </table>
    </div>
  );
}

interface WideCellProps {
  field: FieldDefinition;
  record: Fiche;
  currency: string;
  first: boolean;
  alignment: TableAlignment;
}

function WideCell({ field, record, currency, first, alignment }: WideCellProps) {
  const value = record[field.cle];
  const target: AlignmentTarget = { rowId: recordId(record), fieldKey: field.cle };
  const cell = {
    ...alignedCell(alignment, target, field.type),
    onClick: () => alignment.select(target, false),
    onDblClick: () => alignment.select(target, true),
  };
  return (
    <td {...cell} title={field.type === 'statut' ? undefined : cellText(field, value, currency)}>
      <CellContent field={field} record={record} value={value} currency={currency} first={first} compact={false} />
    </td>
  );
}

interface PhoneTableProps extends TableProps {
  colonnes: readonly PhoneColumnModel[];
  champs: readonly FieldDefinition[];
  onActions(record: Fiche): void;
}

// The compact list below 640 pixels: at most three columns, a tap opens the
// record sheet, "⋮" its action sheet, and the amounts add up in a last row.
export function PhoneTable(props: PhoneTableProps) {
  const { rows, colonnes, tri, currency } = props;
  const { body, rows: visible } = useWindowedRows(rows.length, PHONE_ROW_HEIGHT);
  const fieldOf = (cle: string) => props.champs.find((field) => field.cle === cle);
  // Recomputed when the listed records change, not on every scroll step.
  const totals = useMemo(() => {
    const sums = new Map<string, number>();
    if (rows.length === 0) return sums;
    const records = rows.map((row) => row.record);
    for (const column of colonnes) {
      const field = fieldOf(column.cle);
      if (field !== undefined && isAmountField(field.cle, field.type)) sums.set(column.cle, columnTotal(records, column.cle));
    }
    return sums;
  }, [rows, colonnes, props.champs]);
  const span = colonnes.length + 2;
  return (
    <div class="tableau-cadre">
      <table class="tableau-fiches tableau-telephone">
        <colgroup>
          <col class="colonne-selection" />
          {phoneColumnWidths(colonnes, fieldOf).map((width, index) => (
            <col key={colonnes[index]?.cle} style={{ width }} />
          ))}
          <col class="colonne-menu" />
        </colgroup>
        <thead>
          <tr>
            <th class="colonne-selection" scope="col">
              <SelectAll {...props} />
            </th>
            {colonnes.map((column) => (
              <th
                key={column.cle}
                scope="col"
                class={ALIGNMENT_CLASSES[column.alignement]}
                aria-sort={ariaSort(column.cle, tri)}
              >
                <button type="button" class="entete-tri" onClick={() => props.onSort(column.cle)}>
                  {column.libelleCourt}
                  {tri.colonne === column.cle && (tri.sens === 'asc' ? ' ▲' : ' ▼')}
                </button>
              </th>
            ))}
            <th class="colonne-menu" scope="col">
              <span class="visuellement-cache">Actions</span>
            </th>
          </tr>
        </thead>
        <WindowedBody
          body={body}
          visible={visible}
          span={span}
          rows={rows}
          selection={props.selection}
          onToggle={props.onToggle}
          cells={(record) => (
            <>
              {colonnes.map((column, position) => (
                <PhoneCell
                  key={column.cle}
                  column={column}
                  field={fieldOf(column.cle)}
                  record={record}
                  currency={currency}
                  first={position === 0}
                  onOpen={props.onOpen}
                />
              ))}
              <td class="colonne-menu">
                <button
                  type="button"
                  class="bouton-menu-ligne"
                  aria-label={`Actions : ${recordLabel(record)}`}
                  onClick={() => props.onActions(record)}
                >
                  ⋮
                </button>
              </td>
            </>
          )}
        />
        {totals.size > 0 && (
          <tfoot>
            <tr>
              <td class="colonne-selection" />
              {colonnes.map((column, position) => (
                <td key={column.cle} class={ALIGNMENT_CLASSES[column.alignement]}>
                  {totals.has(column.cle)
                    ? formatAmount(totals.get(column.cle), currency)
                    : position === 0 && `Total (${rows.length})`}
                </td>
              ))}
              <td class="colonne-menu" />
            </tr>
          </tfoot>
        )}
      </table>
    </div>
  );
}

interface PhoneCellProps {
  column: PhoneColumnModel;
  field: FieldDefinition | undefined;
  record: Fiche;
  currency: string;
  first: boolean;
  onOpen(record: Fiche): void;
}

function PhoneCell({ column, field, record, currency, first, onOpen }: PhoneCellProps) {
  const content = (
    <CellContent field={field} record={record} value={record[column.cle]} currency={currency} first={first} compact />
  );
  const alignment = ALIGNMENT_CLASSES[column.alignement];
  // The first cell holds a real button so that the sheet opens from the keyboard too.
  if (first) {
    return (
      <td class={alignment}>
        <button type="button" class="cellule-bouton" onClick={() => onOpen(record)}>
          {content}
        </button>
      </td>
    );
  }
  return (
    <td class={`${alignment} cellule-active`} onClick={() => onOpen(record)}>
      {content}
    </td>
  );
}
