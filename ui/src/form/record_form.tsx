import type { RefObject } from 'preact';
import { useContext, useEffect, useRef, useState } from 'preact/hooks';
import { enregistrerFiche } from '../host/commands';
import type { Fiche, FormModel, ModuleDefinition } from '../host/types';
import { displayValue } from '../lib/amounts';
import { preferencesStore } from '../lib/preferences';
import { useElementWidth } from '../shell/element_width';
import { Icon } from '../shell/icon';
import { useCollaboratorDraft } from '../secondary/form_draft_offer';
import { ShellContext } from '../shell/shell_context';
import { DateInput } from './date_input';
import { calculatorStart, useFollowedDates } from './delay_calculator';
import { controlKind, formBand, type FormEntry, formEntries, labelParts, wideRows } from './form_fields';
import {
  editValues,
  type FieldErrors,
  type FormValues,
  keptEntryKey,
  newerVersionMessage,
  newRecordValues,
  readKeptEntry,
  recordToSave,
  removeKeptEntry,
  ROLE_REFUSAL,
  SAVE_NOT_APPLIED,
  validateValues,
  valueText,
  withComputedFields,
  writeKeptEntry,
} from './form_values';
import { DeletedRecordDialog } from './deleted_record_dialog';
import { LeaveFormDialog } from './leave_form_dialog';
import { NumberInput } from './number_input';
import { TemplateDocumentDialog } from './template_document_dialog';
import './record_form.css';

// What the workspace may ask of an open form.
export interface RecordFormControls {
  // The form's leave check: closes the leave dialog when it is open, asks
  // through it when there are unsaved changes, else leaves at once.
  requestLeave(): void;
}

export interface RecordFormProps {
  module: ModuleDefinition;
  formModel: FormModel;
  // The record to edit, or null for a new one.
  record: Fiche | null;
  currency: string;
  training: boolean;
  canWrite: boolean;
  // `avis`: a message to show instead of the usual one (a change kept offline).
  onSaved(record: Fiche, avis?: string): void;
  // The principal holds a newer version: the conflict dialog takes over.
  onConflict(message: string): void;
  onCancel(): void;
  onDirtyChange(dirty: boolean): void;
  onTrain(): void;
  controls?: RefObject<RecordFormControls | null>;
}

function withoutKey(errors: FieldErrors, key: string): FieldErrors {
  if (!(key in errors)) return errors;
  const { [key]: _dropped, ...rest } = errors;
  return rest;
}

// One form for every module: creates or edits a record from the module's
// field definitions, laid out as the host computed for the current currency.
export function RecordForm(props: RecordFormProps) {
  const { module, record, training } = props;
  const shell = useContext(ShellContext);
  const editedId = record === null ? null : valueText(record['id']);
  const keptKey = keptEntryKey(module.id, training);
  const [values, setValues] = useState<FormValues>(() =>
    record === null
      ? newRecordValues(module, readKeptEntry(preferencesStore(), keptKey), new Date())
      : editValues(module, record),
  );
  const [errors, setErrors] = useState<FieldErrors>({});
  const [dirty, setDirty] = useState(false);
  const [leaveDialog, setLeaveDialog] = useState(false);
  const [templateDialog, setTemplateDialog] = useState(false);
  const [saving, setSaving] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  // Who deleted the record being saved, and when: the form asks before restoring.
  const [deletedMeanwhile, setDeletedMeanwhile] = useState<string | null>(null);
  // The record was saved elsewhere since the form opened, and the user was
  // told: the next save replaces that version.
  const [replaceNewer, setReplaceNewer] = useState(false);
  const [openHints, setOpenHints] = useState<ReadonlySet<string>>(new Set());
  const { element: fieldsArea, width: fieldsWidth } = useElementWidth<HTMLDivElement>();
  const band = formBand(fieldsWidth);
  const followedDates = useFollowedDates(module.id);
  const draft = useCollaboratorDraft({
    module,
    ficheId: editedId,
    training,
    values,
    dirty,
    onResume: (kept) => {
      setValues(kept);
      setDirty(true);
    },
  });

  const reportDirty = useRef(props.onDirtyChange);
  reportDirty.current = props.onDirtyChange;
  useEffect(() => {
    reportDirty.current(dirty);
  }, [dirty]);
  // A form that goes away holds no unsaved changes any more.
  useEffect(
    () => () => {
      reportDirty.current(false);
    },
    [],
  );

  // Everything typed into a new record is kept until that record is saved.
  useEffect(() => {
    if (dirty && record === null) writeKeptEntry(preferencesStore(), keptKey, values);
  }, [values]);

  const fieldId = (key: string) => `champ-${module.id}-${key}`;

  const change = (key: string, value: unknown) => {
    setValues((current) => withComputedFields(module, { ...current, [key]: value }));
    setErrors((current) => withoutKey(current, key));
    setDirty(true);
  };

  const save = async (restore = false): Promise<void> => {
    setLeaveDialog(false);
    setDeletedMeanwhile(null);
    if (!props.canWrite) {
      setFailure(ROLE_REFUSAL);
      return;
    }
    const complete = withComputedFields(module, values);
    setValues(complete);
    const found = validateValues(module.champs, complete);
    setErrors(found);
    setFailure(null);
    const firstInvalid = module.champs.find((field) => field.cle in found);
    if (firstInvalid !== undefined) {
      document.getElementById(fieldId(firstInvalid.cle))?.focus();
      return;
    }
    setSaving(true);
    const readVersion = record?.['version_enregistrement'];
    const answer = await enregistrerFiche(
      module.id,
      recordToSave(module, complete, editedId),
      training,
      typeof readVersion === 'number' && !replaceNewer ? readVersion : undefined,
      restore,
    );
    setSaving(false);
    if (!answer.ok && answer.statut === 410) {
      setDeletedMeanwhile(answer.erreur);
      return;
    }
    if (!answer.ok && answer.conflit === true) {
      draft.forget();
      setDirty(false);
      props.onConflict(answer.erreur);
      return;
    }
    if (!answer.ok && answer.statut === 409) {
      setReplaceNewer(true);
      setFailure(newerVersionMessage(answer.erreur));
      return;
    }
    if (!answer.ok) {
      if (answer.statut === 401) shell?.sessionLost();
      setFailure(answer.erreur === '' ? SAVE_NOT_APPLIED : answer.erreur);
      return;
    }
    if (record === null) removeKeptEntry(preferencesStore(), keptKey);
    draft.forget();
    setDirty(false);
    props.onSaved(answer.resultat, answer.avis);
  };

  const requestLeave = () => {
    if (leaveDialog) setLeaveDialog(false);
    else if (dirty) setLeaveDialog(true);
    else props.onCancel();
  };
  if (props.controls !== undefined) props.controls.current = { requestLeave };
  const controls = props.controls;
  useEffect(
    () => () => {
      if (controls !== undefined) controls.current = null;
    },
    [controls],
  );

  const toggleHint = (key: string) =>
    setOpenHints((current) => {
      const next = new Set(current);
      if (!next.delete(key)) next.add(key);
      return next;
    });

  const renderControl = ({ field, model }: FormEntry, describedBy: string) => {
    const id = fieldId(field.cle);
    const error = errors[field.cle];
    const inputClass = [
      'champ-saisie',
      field.auto !== null ? 'champ-auto' : '',
      error !== undefined ? 'champ-invalide' : '',
    ]
      .filter((name) => name !== '')
      .join(' ');
    const common = {
      id,
      class: inputClass,
      title: model.hint,
      'aria-describedby': describedBy,
      'aria-invalid': error !== undefined,
    };
    const text = valueText(values[field.cle]);
    switch (controlKind(field)) {
      case 'date':
        return (
          <DateInput
            id={id}
            value={text}
            label={field.libelle}
            required={field.obligatoire}
            saveMessage={error ?? null}
            title={model.hint}
            class={inputClass}
            describedBy={describedBy}
            calculStart={
              followedDates.includes(field.cle)
                ? () => calculatorStart(module.champs, values, field.cle, new Date())
                : undefined
            }
            onChange={(next) => change(field.cle, next)}
          />
        );
      case 'liste':
        return (
          <select {...common} value={text} onChange={(event) => change(field.cle, event.currentTarget.value)}>
            <option value="">Sélectionner...</option>
            {field.options.map((option) => (
              <option key={option} value={option}>
                {option}
              </option>
            ))}
            {/* A value from elsewhere (an import) stays visible and kept. */}
            {text !== '' && !field.options.includes(text) && <option value={text}>{text}</option>}
          </select>
        );
      case 'texte-long':
        return (
          <textarea
            {...common}
            rows={4}
            placeholder={model.placeholder}
            value={text}
            onInput={(event) => change(field.cle, event.currentTarget.value)}
          />
        );
      case 'calcule':
        return (
          <input
            {...common}
            class={`${inputClass} champ-calcule`}
            type="text"
            readOnly
            value={displayValue(field, values[field.cle], props.currency)}
          />
        );
      case 'nombre':
        return (
          <NumberInput
            id={id}
            value={values[field.cle]}
            placeholder={model.placeholder}
            title={model.hint}
            class={inputClass}
            describedBy={describedBy}
            invalid={error !== undefined}
            onChange={(next) => change(field.cle, next)}
          />
        );
      case 'telephone':
        return (
          <input
            {...common}
            type="tel"
            inputMode="tel"
            autoComplete="off"
            placeholder={model.placeholder}
            value={text}
            onInput={(event) => change(field.cle, event.currentTarget.value)}
          />
        );
      case 'texte':
        return (
          <input
            {...common}
            type="text"
            autoComplete="off"
            placeholder={model.placeholder}
            value={text}
            onInput={(event) => change(field.cle, event.currentTarget.value)}
          />
        );
    }
  };

  const renderField = (entry: FormEntry) => {
    const { field, model } = entry;
    const id = fieldId(field.cle);
    const label = labelParts(model.label);
    const error = errors[field.cle];
    const hintId = `${id}-indice`;
    const errorId = `${id}-erreur`;
    const hintOpen = openHints.has(field.cle);
    // Dates show their own message, inside the date entry.
    const ownError = error !== undefined && field.type !== 'date';
    return (
      <div key={field.cle} class={`champ champ-tel-${model.largeurTelephone}`}>
        <div class="champ-entete">
          <label for={id} title={model.tooltip}>
            {label.text}
            {label.required && <span class="champ-etoile"> *</span>}
          </label>
          <button
            type="button"
            class="champ-aide"
            title={model.hint}
            aria-label={`Aide : ${model.hint}`}
            aria-expanded={hintOpen}
            onClick={() => toggleHint(field.cle)}
          >
            ?
          </button>
        </div>
        <div class="champ-corps">
          {renderControl(entry, ownError ? `${hintId} ${errorId}` : hintId)}
          {ownError && (
            <p id={errorId} class="champ-erreur">
              {error}
            </p>
          )}
          <p id={hintId} class={hintOpen ? 'champ-indice champ-indice-ouvert' : 'champ-indice'}>
            {model.hint}
          </p>
        </div>
      </div>
    );
  };

  const entries = formEntries(module.champs, props.formModel.champs);

  return (
    <form
      class={`fiche-formulaire formulaire-${band}`}
      noValidate
      onSubmit={(event) => {
        event.preventDefault();
        void save();
      }}
    >
      {draft.offer}
      <div class="formulaire-champs" ref={fieldsArea}>
        {wideRows(entries).map((row) => (
          <div
            key={row[0]?.field.cle}
            class="formulaire-ligne"
            style={{ gridTemplateColumns: row.map((entry) => `minmax(0, ${entry.model.pourcentage}fr)`).join(' ') }}
          >
            {row.map(renderField)}
          </div>
        ))}
      </div>
      {failure !== null && (
        <p class="formulaire-echec" role="alert">
          {failure}
        </p>
      )}
      <div class="formulaire-actions">
        {record === null && !training && (
          <button type="button" class="bouton formulaire-entrainement" onClick={props.onTrain}>
            <Icon name="formation" />
            S'entraîner sur ce formulaire
          </button>
        )}
        {editedId !== null && shell !== null && shell.secondaire === null && (
          <button type="button" class="bouton formulaire-modele" onClick={() => setTemplateDialog(true)}>
            Document depuis un modèle
          </button>
        )}
        <div class="formulaire-boutons">
          <button type="button" class="bouton" onClick={requestLeave}>
            Annuler
          </button>
          <button type="submit" class="bouton bouton-principal" disabled={saving}>
            Enregistrer
          </button>
        </div>
      </div>
      {templateDialog && editedId !== null && (
        <TemplateDocumentDialog
          moduleId={module.id}
          ficheId={editedId}
          training={training}
          onSessionLost={() => shell?.sessionLost()}
          onClose={() => setTemplateDialog(false)}
        />
      )}
      {leaveDialog && (
        <LeaveFormDialog
          onContinue={() => setLeaveDialog(false)}
          onAbandon={() => {
            setLeaveDialog(false);
            draft.forget();
            setDirty(false);
            props.onCancel();
          }}
          onSave={() => void save()}
        />
      )}
      {deletedMeanwhile !== null && (
        <DeletedRecordDialog
          message={deletedMeanwhile}
          onRestore={() => void save(true)}
          onAbandon={() => {
            setDeletedMeanwhile(null);
            setDirty(false);
            props.onCancel();
          }}
          onClose={() => setDeletedMeanwhile(null)}
        />
      )}
    </form>
  );
}
