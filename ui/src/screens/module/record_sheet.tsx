import type { ComponentChildren } from 'preact';
import type { Fiche, FormFieldModel, ModuleDefinition } from '../../host/types';
import { displayValue } from '../../lib/amounts';
import { statusField } from '../../lib/records';
import { sheetWidths } from '../../lib/sheet_layout';
import { PencilIcon, StatusBadge } from './status_badge';
import { recordVersion, sheetName } from './workspace_model';

interface RecordSheetProps {
  module: ModuleDefinition;
  record: Fiche;
  // The form's labels (currency, required mark) when the form model is known.
  formFields: readonly FormFieldModel[] | null;
  currency: string;
  peutEcrire: boolean;
  peutSupprimer: boolean;
  onEdit(): void;
  onDelete(): void;
  // The record's document actions, after its editing ones.
  documentActions: ComponentChildren;
}

// The form labels a required field with " *"; a sheet is read, not filled in.
function sheetLabel(label: string): string {
  return label.endsWith(' *') ? label.slice(0, -2) : label;
}

// One record read in full: every field with its label and display value.
export function RecordSheet({ module, record, formFields, currency, ...props }: RecordSheetProps) {
  const status = statusField(module.champs);
  const statusValue = status === undefined ? undefined : record[status.cle];
  const widths = sheetWidths(module.champs, record, currency);
  return (
    <article class="fiche" aria-labelledby="fiche-titre">
      <header class="fiche-entete">
        <div>
          <h2 id="fiche-titre">
            Fiche {module.objetCentral} — <span class="insecable">{sheetName(module, record)}</span>
          </h2>
          <p class="fiche-version">{recordVersion(record)}</p>
        </div>
        {status !== undefined && <StatusBadge status={typeof statusValue === 'string' ? statusValue : ''} />}
      </header>
      <dl class="fiche-grille">
        {module.champs.map((field, index) => {
          const label = formFields?.find((candidate) => candidate.cle === field.cle)?.label ?? field.libelle;
          const value = record[field.cle];
          return (
            <div key={field.cle} class={widths[index] === 'half' ? 'fiche-item fiche-demi' : 'fiche-item'}>
              <dt>{sheetLabel(label)}</dt>
              <dd class={field.type === 'textarea' ? 'fiche-texte-long' : undefined}>
                {field.type === 'statut' ? (
                  <StatusBadge status={typeof value === 'string' ? value : ''} />
                ) : (
                  displayValue(field, value, currency)
                )}
              </dd>
            </div>
          );
        })}
      </dl>
      <div class="fiche-actions">
        {props.peutSupprimer && (
          <button type="button" class="bouton bouton-danger-discret" onClick={props.onDelete}>
            Supprimer
          </button>
        )}
        {props.peutEcrire && (
          <button type="button" class="bouton bouton-principal" onClick={props.onEdit}>
            <PencilIcon />
            Modifier
          </button>
        )}
        {props.documentActions}
      </div>
    </article>
  );
}
