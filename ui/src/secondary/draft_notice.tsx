import { preferencesStore } from '../lib/preferences';
import { useShell } from '../shell/shell_context';
import { draftMoment, type FormDraft, forgetFormDraft, markDraftResumed } from './form_drafts';
import './form_drafts.css';

interface DraftNoticeProps {
  // The account's drafts found at the sign-in, still to choose about.
  brouillons: readonly FormDraft[];
  onChosen(draft: FormDraft): void;
}

// After a sign-in, under the banner: each record form left unsaved at the
// last sign-out, to take up again or abandon.
export function DraftNotice({ brouillons, onChosen }: DraftNoticeProps) {
  const shell = useShell();
  if (brouillons.length === 0) return null;
  const store = preferencesStore();
  return (
    <div class="brouillon-avis" role="region" aria-label="Brouillons non enregistrés">
      {brouillons.map((draft) => {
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
