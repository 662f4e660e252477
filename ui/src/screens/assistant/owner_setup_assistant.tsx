import type { TargetedInputEvent } from 'preact';
import { useRef, useState } from 'preact/hooks';
import type { Country, Structure } from '../../host/types';
import { countryByCode, countryOptionLabel } from '../../lib/countries';
import { isSixDigitPin } from '../lock/pin';
import { PinInput } from '../lock/pin_input';
import { type AssistantDraft, type AssistantStep, loadDraft, removeDraft, saveDraft } from './draft';
import { buildStructure } from './structure';
import './owner_setup_assistant.css';

export interface OwnerSetupAssistantProps {
  appName: string;
  countries: Country[];
  // Resolves null once the owner exists, else the message to show.
  onSubmit(identifiant: string, pin: string, structure: Structure): Promise<string | null>;
}

type TextField = Exclude<keyof AssistantDraft, 'etape' | 'paysCode'>;

export function OwnerSetupAssistant({ appName, countries, onSubmit }: OwnerSetupAssistantProps) {
  const [draft, setDraft] = useState<AssistantDraft>(() => loadDraft(countries.map((c) => c.code)));
  const [pin, setPin] = useState('');
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  const pending = useRef(false);

  // Every visible change except the PIN goes to storage at once, so a reload
  // brings the assistant back where it was.
  const update = (patch: Partial<AssistantDraft>) => {
    setDraft((current) => {
      const next = { ...current, ...patch };
      saveDraft(next);
      return next;
    });
  };

  const goToStep = (etape: AssistantStep) => update({ etape });

  const textInput = (field: TextField) => ({
    id: `assistant-${field}`,
    type: 'text' as const,
    value: draft[field],
    disabled: busy,
    onInput: (event: TargetedInputEvent<HTMLInputElement>) => update({ [field]: event.currentTarget.value }),
  });

  const submit = async (event: Event) => {
    event.preventDefault();
    // A ref, not the state: a second Enter can come before the re-render.
    if (pending.current) return;
    const identifiant = draft.identifiant.trim();
    if (!identifiant) {
      setError("L'identifiant Propriétaire est obligatoire.");
      return;
    }
    if (!isSixDigitPin(pin)) {
      setError('Le code PIN doit comporter exactement 6 chiffres.');
      return;
    }
    setError('');
    pending.current = true;
    setBusy(true);
    let failure: string | null;
    try {
      failure = await onSubmit(identifiant, pin, buildStructure(draft, countryByCode(countries, draft.paysCode)));
    } catch (thrown) {
      failure = thrown instanceof Error ? thrown.message : String(thrown);
    }
    pending.current = false;
    setBusy(false);
    if (failure) {
      setError(failure);
      return;
    }
    removeDraft();
  };

  return (
    <div class="assistant">
      <form class="assistant-card" onSubmit={submit} noValidate aria-busy={busy}>
        <header class="assistant-head">
          <img class="assistant-logo" src="logos/lexora.svg" alt="" width={48} height={48} />
          <div>
            <h1 class="assistant-title">{appName}</h1>
            <p class="assistant-subtitle">Initialisation de l'appareil maître</p>
          </div>
        </header>
        <div class="assistant-steps" aria-hidden="true">
          <span class="assistant-step is-done" />
          <span class={`assistant-step${draft.etape === 2 ? ' is-done' : ''}`} />
        </div>

        {draft.etape === 1 ? (
          <div class="assistant-fields">
            <div class="champ-libelle">
              <label for="assistant-identifiant">Identifiant du Propriétaire *</label>
              <input {...textInput('identifiant')} autoComplete="username" spellcheck={false} />
            </div>
            <div class="champ-libelle">
              <label for="assistant-pin">Code PIN personnel (6 chiffres) *</label>
              <PinInput id="assistant-pin" value={pin} onChange={setPin} disabled={busy} />
            </div>
            <div class="champ-libelle">
              <label for="assistant-pays">Pays et devise (CFA / RDC hors ligne) *</label>
              <select
                id="assistant-pays"
                value={draft.paysCode}
                disabled={busy}
                onChange={(event) => update({ paysCode: event.currentTarget.value })}
              >
                {countries.map((country) => (
                  <option key={country.code} value={country.code}>
                    {countryOptionLabel(country)}
                  </option>
                ))}
              </select>
            </div>
          </div>
        ) : (
          <div class="assistant-fields">
            <div class="champ-libelle">
              <label for="assistant-nomOrganisme">Nom de votre structure</label>
              <input {...textInput('nomOrganisme')} autoComplete="organization" />
            </div>
            <div class="champ-libelle">
              <label for="assistant-villeSignature">Ville de signature</label>
              <input {...textInput('villeSignature')} autoComplete="address-level2" />
            </div>
            <div class="champ-libelle">
              <label for="assistant-signataireNom">Nom complet du signataire</label>
              <input {...textInput('signataireNom')} autoComplete="name" />
            </div>
            <div class="champ-libelle">
              <label for="assistant-signataireFonction">Fonction du signataire</label>
              <input {...textInput('signataireFonction')} autoComplete="organization-title" />
            </div>
          </div>
        )}

        {error && (
          <p class="assistant-error" role="alert">
            {error}
          </p>
        )}

        <div class={`assistant-actions is-step-${draft.etape}`}>
          {draft.etape === 1 ? (
            <button type="button" class="bouton assistant-secondary" disabled={busy} onClick={() => goToStep(2)}>
              Configurer ma structure
            </button>
          ) : (
            <button type="button" class="bouton assistant-secondary" disabled={busy} onClick={() => goToStep(1)}>
              Précédent
            </button>
          )}
          <button type="submit" class="bouton bouton-principal assistant-primary" disabled={busy}>
            {busy && <span class="assistant-spinner" aria-hidden="true" />}
            Créer le compte et démarrer
          </button>
        </div>
      </form>
    </div>
  );
}
