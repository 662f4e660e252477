import { useEffect, useRef, useState } from 'preact/hooks';
import { calculerDelai, type DelayResult, type DelayUnit, lireReglagesEcheances } from '../host/agenda_commands';
import type { FieldDefinition } from '../host/types';
import { isoToBusinessDate, localBusinessDate, maskTypedDate, validateDate } from '../lib/dates';
import { useCalendarBack } from '../shell/calendar_back';
import type { FormValues } from './form_values';
import { useCloseOnOutsideClick } from './outside_click';

export const DELAY_UNITS: readonly { unite: DelayUnit; libelle: string }[] = [
  { unite: 'jours', libelle: 'jours' },
  { unite: 'semaines', libelle: 'semaines' },
  { unite: 'mois', libelle: 'mois' },
];

// The panel's width in the style sheet, to keep it inside the window.
const PANEL_WIDTH_PX = 340;

// A whole number of units; which delays are allowed is the host's rule.
export const QUANTITY_MESSAGE = 'Indiquez le délai en nombre entier.';

// Where the delay runs from: the record's other date when it holds a valid
// one (the hearing for its deadline), else today.
export function calculatorStart(
  champs: readonly FieldDefinition[],
  values: FormValues,
  champ: string,
  now: Date,
): string {
  for (const field of champs) {
    if (field.type !== 'date' || field.cle === champ) continue;
    const value = values[field.cle];
    if (typeof value === 'string' && validateDate(value).valid) return value;
  }
  return localBusinessDate(now);
}

export function readQuantity(text: string): number | null {
  const digits = text.trim();
  return /^\d{1,4}$/.test(digits) ? Number(digits) : null;
}

// The module's followed date fields, which get the calculator; none where the
// settings cannot be read (a collaborator's device).
export function useFollowedDates(moduleId: string): readonly string[] {
  const [champs, setChamps] = useState<readonly string[]>([]);
  useEffect(() => {
    let current = true;
    void lireReglagesEcheances().then((answer) => {
      if (current && answer.ok) setChamps(answer.resultat.champsSuivis[moduleId] ?? []);
    });
    return () => {
      current = false;
    };
  }, [moduleId]);
  return champs;
}

interface DelayCalculatorProps {
  // The date field's id and label, naming the panel.
  id: string;
  label: string;
  start: () => string;
  onApply(text: string): void;
}

// "Calculer…" beside a followed date field: a start date, a delay, and the
// date the host computes with its holidays and its rule for weekends.
export function DelayCalculator({ id, label, start, onApply }: DelayCalculatorProps) {
  const [open, setOpen] = useState(false);
  const [alignRight, setAlignRight] = useState(false);
  const wrapper = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  const panelId = `${id}-calcul`;

  const close = () => {
    setOpen(false);
    button.current?.focus();
  };
  useCalendarBack(open, () => setOpen(false));

  useCloseOnOutsideClick(open, wrapper, () => setOpen(false));

  return (
    <div
      class="calcul-delai"
      ref={wrapper}
      onKeyDown={(event) => {
        if (event.key === 'Escape' && open) {
          event.stopPropagation();
          close();
        }
      }}
    >
      <button
        ref={button}
        type="button"
        class="calcul-bouton"
        aria-expanded={open}
        aria-controls={open ? panelId : undefined}
        title={`Calculer ${label} à partir d'une date et d'un délai`}
        onClick={() => {
          if (!open) {
            const left = wrapper.current?.getBoundingClientRect().left ?? 0;
            setAlignRight(left + PANEL_WIDTH_PX > window.innerWidth - 8);
          }
          setOpen(!open);
        }}
      >
        Calculer…
      </button>
      {open && (
        <DelayPanel
          id={panelId}
          alignRight={alignRight}
          label={label}
          start={start()}
          onApply={(text) => {
            onApply(text);
            close();
          }}
          onClose={close}
        />
      )}
    </div>
  );
}

interface DelayPanelProps {
  id: string;
  alignRight: boolean;
  label: string;
  start: string;
  onApply(text: string): void;
  onClose(): void;
}

function DelayPanel({ id, alignRight, label, start, onApply, onClose }: DelayPanelProps) {
  const [depart, setDepart] = useState(start);
  const [quantite, setQuantite] = useState('1');
  const [unite, setUnite] = useState<DelayUnit>('mois');
  const [result, setResult] = useState<DelayResult | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const first = useRef<HTMLInputElement>(null);

  useEffect(() => {
    first.current?.focus();
  }, []);

  const edited = () => {
    setResult(null);
    setError(null);
  };

  const calculate = async () => {
    const check = validateDate(depart);
    if (!check.valid) {
      setError(check.message);
      return;
    }
    const quantity = readQuantity(quantite);
    if (quantity === null) {
      setError(QUANTITY_MESSAGE);
      return;
    }
    setBusy(true);
    const answer = await calculerDelai(check.iso, quantity, unite);
    setBusy(false);
    if (answer.ok) {
      setResult(answer.resultat);
      setError(null);
    } else {
      setResult(null);
      setError(answer.erreur);
    }
  };

  return (
    <div
      id={id}
      class={alignRight ? 'calcul-panneau calcul-panneau-droite' : 'calcul-panneau'}
      role="dialog"
      aria-label={`Calcul de délai : ${label}`}
      onKeyDown={(event) => {
        // Enter computes here; it must not save the record around the panel.
        if (event.key === 'Enter' && event.target instanceof HTMLInputElement) {
          event.preventDefault();
          void calculate();
        }
      }}
    >
      <div class="calcul-ligne">
        <label for={`${id}-depart`}>Date de départ</label>
        <input
          ref={first}
          id={`${id}-depart`}
          class="champ-saisie"
          type="text"
          inputMode="numeric"
          maxLength={10}
          placeholder="JJ/MM/AAAA"
          autoComplete="off"
          value={depart}
          onInput={(event) => {
            const masked = maskTypedDate(event.currentTarget.value);
            event.currentTarget.value = masked;
            setDepart(masked);
            edited();
          }}
        />
      </div>
      <div class="calcul-ligne calcul-delai-ligne">
        <label for={`${id}-quantite`}>Délai</label>
        <div class="calcul-quantite">
          <input
            id={`${id}-quantite`}
            class="champ-saisie"
            type="text"
            inputMode="numeric"
            maxLength={4}
            autoComplete="off"
            value={quantite}
            onInput={(event) => {
              setQuantite(event.currentTarget.value);
              edited();
            }}
          />
          <select
            class="champ-saisie"
            aria-label="Unité du délai"
            value={unite}
            onChange={(event) => {
              setUnite(event.currentTarget.value as DelayUnit);
              edited();
            }}
          >
            {DELAY_UNITS.map((entry) => (
              <option key={entry.unite} value={entry.unite}>
                {entry.libelle}
              </option>
            ))}
          </select>
        </div>
      </div>
      <div class="calcul-resultat" aria-live="polite">
        {error !== null && <p class="champ-erreur">{error}</p>}
        {result !== null && (
          <>
            <p class="calcul-date">{isoToBusinessDate(result.date)}</p>
            <p class="calcul-explication">{result.explication}</p>
          </>
        )}
      </div>
      <div class="calcul-actions">
        <button type="button" class="bouton" onClick={onClose}>
          Fermer
        </button>
        <button type="button" class="bouton" disabled={busy} onClick={() => void calculate()}>
          Calculer
        </button>
        <button
          type="button"
          class="bouton bouton-principal"
          disabled={result === null}
          onClick={() => result !== null && onApply(isoToBusinessDate(result.date))}
        >
          Reporter la date
        </button>
      </div>
    </div>
  );
}
