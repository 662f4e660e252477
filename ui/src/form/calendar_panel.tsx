import { useEffect, useRef, useState } from 'preact/hooks';
import { dayParts, isoDay, MONTH_NAMES, monthGrid } from '../lib/calendar_days';
import { dayOfText, openingMonth, shiftYears, WEEKDAY_NAMES, yearRange } from './calendar';

interface CalendarPanelProps {
  // The field's label, naming the panel for assistive technologies.
  label: string;
  // The field's text: its valid date is highlighted and opens the panel.
  value: string;
  alignRight: boolean;
  // The picked day as AAAA-MM-JJ.
  onPick(iso: string): void;
  onToday(): void;
  onSystem(): void;
  onClose(): void;
}

const YEARS = yearRange();

// A month at a time, with direct access to any month, year and decade.
export function CalendarPanel(props: CalendarPanelProps) {
  const [view, setView] = useState(() => openingMonth(props.value, new Date()));
  const panel = useRef<HTMLDivElement>(null);
  const chosenDay = dayOfText(props.value);
  const chosen = chosenDay === null ? null : isoDay(chosenDay);
  const monthName = MONTH_NAMES[view.month - 1] ?? '';

  // Keyboard users land on the chosen day, else on the first of the month.
  useEffect(() => {
    const target =
      panel.current?.querySelector<HTMLButtonElement>('.calendrier-choisi') ??
      panel.current?.querySelector<HTMLButtonElement>('.calendrier-jour');
    target?.focus();
  }, []);

  return (
    <div
      ref={panel}
      class={props.alignRight ? 'calendrier calendrier-droite' : 'calendrier'}
      role="dialog"
      aria-label={`Calendrier — ${props.label}`}
    >
      <div class="calendrier-haut">
        <button
          type="button"
          class="calendrier-bouton"
          title="Reculer de 10 ans"
          onClick={() => setView({ ...view, year: shiftYears(view.year, -10) })}
        >
          -10a
        </button>
        <select
          class="calendrier-liste"
          aria-label="Mois"
          value={String(view.month)}
          onChange={(event) => setView({ ...view, month: Number(event.currentTarget.value) })}
        >
          {MONTH_NAMES.map((name, index) => (
            <option key={name} value={String(index + 1)}>
              {name}
            </option>
          ))}
        </select>
        <select
          class="calendrier-liste"
          aria-label="Année"
          value={String(view.year)}
          onChange={(event) => setView({ ...view, year: Number(event.currentTarget.value) })}
        >
          {YEARS.map((year) => (
            <option key={year} value={String(year)}>
              {year}
            </option>
          ))}
        </select>
        <button
          type="button"
          class="calendrier-bouton"
          title="Avancer de 10 ans"
          onClick={() => setView({ ...view, year: shiftYears(view.year, 10) })}
        >
          +10a
        </button>
      </div>
      <div class="calendrier-grille">
        {WEEKDAY_NAMES.map((name) => (
          <span key={name} class="calendrier-semaine" aria-hidden="true">
            {name}
          </span>
        ))}
        {monthGrid(view.year, view.month)
          .flat()
          .map((iso) => {
            // The neighbouring months' days stay blank.
            const { month, day } = dayParts(iso);
            if (month !== view.month) return <span key={iso} />;
            return (
              <button
                key={iso}
                type="button"
                class={iso === chosen ? 'calendrier-jour calendrier-choisi' : 'calendrier-jour'}
                aria-label={`${day} ${monthName.toLowerCase()} ${view.year}`}
                aria-pressed={iso === chosen}
                onClick={() => props.onPick(iso)}
              >
                {day}
              </button>
            );
          })}
      </div>
      <div class="calendrier-bas">
        <button type="button" class="calendrier-bouton" onClick={props.onToday}>
          Aujourd'hui
        </button>
        <button type="button" class="calendrier-bouton" title="Sélecteur système" onClick={props.onSystem}>
          Système
        </button>
        <button type="button" class="calendrier-bouton" onClick={props.onClose}>
          Fermer
        </button>
      </div>
    </div>
  );
}
