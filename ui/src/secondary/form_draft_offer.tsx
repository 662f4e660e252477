import type { ComponentChildren } from 'preact';
import { useContext, useEffect, useRef, useState } from 'preact/hooks';
import type { FormValues } from '../form/form_values';
import type { ModuleDefinition } from '../host/types';
import { preferencesStore } from '../lib/preferences';
import { sheetName } from '../screens/module/workspace_model';
import { ShellContext } from '../shell/shell_context';
import {
  DRAFT_FORM_EVENT,
  type DraftFormDetail,
  type DraftPlace,
  draftMoment,
  forgetFormDraft,
  type FormDraft,
  keepFormDraft,
  readFormDraft,
} from './form_drafts';
import './form_drafts.css';

export interface DraftKeeping {
  module: ModuleDefinition;
  // The record edited; null for a new one (its typing is kept by the form itself).
  ficheId: string | null;
  training: boolean;
  values: FormValues;
  dirty: boolean;
  // Puts the kept values back into the form, as unsaved changes.
  onResume(values: FormValues): void;
}

export interface DraftOffer {
  // The choice to show above the fields while a kept draft waits; null otherwise.
  offer: ComponentChildren;
  // The edit is saved or abandoned: nothing is kept any more.
  forget(): void;
}

// On a collaborator's device, keeps every change of a record's form as its
// draft and offers back the draft found when the form opens. Elsewhere (the
// principal, training mode) it keeps nothing.
export function useCollaboratorDraft(keeping: DraftKeeping): DraftOffer {
  const shell = useContext(ShellContext);
  const store = preferencesStore();
  const place: DraftPlace | null =
    shell?.secondaire != null && !keeping.training && keeping.ficheId !== null
      ? { compteId: shell.compte.id, moduleId: keeping.module.id, ficheId: keeping.ficheId }
      : null;
  const [offered, setOffered] = useState<FormDraft | null>(() => (place === null ? null : readFormDraft(store, place)));
  const resume = useRef(keeping.onResume);
  resume.current = keeping.onResume;

  const take = (draft: FormDraft) => {
    setOffered(null);
    resume.current(draft.valeurs);
  };
  // Chosen already from the offer made at the sign-in.
  useEffect(() => {
    if (offered?.repris === true) take(offered);
  }, []);

  useEffect(() => {
    if (place === null) return undefined;
    const tell = (ouvert: boolean) =>
      window.dispatchEvent(new CustomEvent<DraftFormDetail>(DRAFT_FORM_EVENT, { detail: { place, ouvert } }));
    tell(true);
    return () => tell(false);
  }, []);

  // A draft still offered is not written over until the collaborator chooses.
  useEffect(() => {
    if (place === null || !keeping.dirty || offered !== null) return;
    keepFormDraft(store, {
      ...place,
      valeurs: keeping.values,
      libelle: sheetName(keeping.module, keeping.values),
      conserve_le: new Date().toISOString(),
      repris: false,
    });
  }, [keeping.values, keeping.dirty]);

  const forget = () => {
    if (place !== null) forgetFormDraft(store, place);
    setOffered(null);
  };

  const offer =
    offered === null || offered.repris ? null : (
      <div class="brouillon-offre" role="group" aria-label="Brouillon non enregistré">
        <p>Brouillon non enregistré du {draftMoment(offered.conserve_le)} conservé sur cet appareil.</p>
        <div class="brouillon-actions">
          <button type="button" class="bouton bouton-principal" onClick={() => take(offered)}>
            Reprendre le brouillon
          </button>
          <button type="button" class="bouton" onClick={forget}>
            Abandonner
          </button>
        </div>
      </div>
    );
  return { offer, forget };
}
