import { useEffect, useState } from 'preact/hooks';
import { preferencesStore } from '../lib/preferences';
import { useShell } from '../shell/shell_context';
import {
  DRAFT_FORM_EVENT,
  type DraftFormDetail,
  draftMoment,
  type FormDraft,
  forgetFormDraft,
  markDraftResumed,
  placeKey,
  readFormDraft,
} from './form_drafts';
import './form_drafts.css';

interface DraftNoticeProps {
  // The account's drafts found at the sign-in, still to choose about.
  brouillons: readonly FormDraft[];
  onChosen(draft: FormDraft): void;
}

// After a sign-in, under the banner: each record form left unsaved at the
// last sign-out, to take up again or abandon. A draft whose form is open is
// offered there instead, and one changed since (taken up, abandoned) is gone.
export function DraftNotice({ brouillons, onChosen }: DraftNoticeProps) {
  const shell = useShell();
  const [openForms, setOpenForms] = useState<ReadonlySet<string>>(new Set());
  useEffect(() => {
    const follow = (event: Event) => {
      const { place, ouvert } = (event as CustomEvent<DraftFormDetail>).detail;
      setOpenForms((open) => {
        const next = new Set(open);
        if (ouvert) next.add(placeKey(place));
        else next.delete(placeKey(place));
        return next;
      });
    };
    window.addEventListener(DRAFT_FORM_EVENT, follow);
    return () => window.removeEventListener(DRAFT_FORM_EVENT, follow);
  }, []);
  const store = preferencesStore();
  const shown = brouillons.filter(
    (draft) =>
      !openForms.has(placeKey(draft)) && readFormDraft(store, draft)?.conserve_le === draft.conserve_le,
  );
  if (shown.length === 0) return null;
  return (
    <div class="brouillon-avis" role="region" aria-label="Brouillons non enregistrés">
      {shown.map((draft) => {
        const module = shell.contexte.modules.find((candidate) => candidate.id === draft.moduleId);
        const naming = draft.libelle === '' ? '' : ` — « ${draft.libelle} »`;
        return (
          <div class="brouillon-offre" key={`${draft.moduleId}/${draft.ficheId}`}>
            <p>
              Brouillon non enregistré : {module?.nom ?? draft.moduleId}
              {naming} (conservé le {draftMoment(draft.conserve_le)}).
            </p>
            <div class="brouillon-actions">
              <button
                type="button"
                class="bouton bouton-principal"
                onClick={() => {
                  markDraftResumed(store, draft);
                  onChosen(draft);
                  shell.openRecord(draft.moduleId, draft.ficheId);
                }}
              >
                Reprendre le brouillon
              </button>
              <button
                type="button"
                class="bouton"
                onClick={() => {
                  forgetFormDraft(store, draft);
                  onChosen(draft);
                }}
              >
                Abandonner
              </button>
            </div>
          </div>
        );
      })}
    </div>
  );
}
