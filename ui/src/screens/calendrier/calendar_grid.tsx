import { useEffect, useRef } from 'preact/hooks';
import type { DatedItem } from '../../host/agenda_commands';
import type { ModuleDefinition } from '../../host/types';
import { dayParts, sameMonth } from '../../lib/calendar_days';
import { type CalendarView, dayTitle, itemCount, WEEKDAY_LONG_NAMES, WEEKDAY_SHORT_NAMES } from './calendar_model';
import { itemHint, moduleColourClass } from './dated_item';

// A month cell shows this many items, then how many more.
export const MONTH_CELL_ITEMS = 3;

interface CalendarGridProps {
  view: CalendarView;
  // The days shown, Monday first, a whole number of weeks.
  days: readonly string[];
  focus: string;
  today: string;
  chosen: string | null;
  parJour: Map<string, DatedItem[]>;
  modules: readonly ModuleDefinition[];
  // The month or week shown, naming the grid.
  title: string;
  onChoose(day: string): void;
  // A key pressed on a day; true when it was used.
  onKey(key: string): boolean;
  onOpen(item: DatedItem): void;
}

function weeksOf(days: readonly string[]): string[][] {
  const weeks: string[][] = [];
  for (let index = 0; index < days.length; index += 7) weeks.push(days.slice(index, index + 7));
  return weeks;
}

// The month or week as an ARIA grid: one day takes the Tab stop, the arrow
// keys move it (PageUp/PageDown a month, Home today) and Enter lists its items.
export function CalendarGrid(props: CalendarGridProps) {
  const { view, focus, today, chosen, parJour, modules } = props;
  const grid = useRef<HTMLDivElement>(null);
  // Set by a key on the grid, so that only the keyboard moves the page's focus.
  const followFocus = useRef(false);

  useEffect(() => {
    if (!followFocus.current) return;
    followFocus.current = false;
    grid.current?.querySelector<HTMLElement>(`[data-jour="${focus}"]`)?.focus();
  }, [focus, props.days]);

  return (
    <div
      ref={grid}
      class={`planning-grille planning-${view}`}
      role="grid"
      aria-label={`Échéances — ${props.title}`}
      onKeyDown={(event) => {
        const target = event.target;
        if (!(target instanceof HTMLElement) || target.getAttribute('role') !== 'gridcell') return;
        if (event.altKey || event.ctrlKey || event.metaKey) return;
        if (props.onKey(event.key)) {
          event.preventDefault();
          followFocus.current = true;
        }
      }}
    >
      <div role="row" class="planning-entetes">
        {WEEKDAY_SHORT_NAMES.map((name, index) => (
          <div key={name} role="columnheader" class="planning-entete" title={WEEKDAY_LONG_NAMES[index]}>
            {name}
          </div>
        ))}
      </div>
      {weeksOf(props.days).map((week) => (
        <div key={week[0]} role="row" class="planning-rangee">
          {week.map((day) => {
            const dayItems = parJour.get(day) ?? [];
            const shown = view === 'mois' ? dayItems.slice(0, MONTH_CELL_ITEMS) : dayItems;
            const rest = dayItems.length - shown.length;
            const classes = [
              'planning-jour-case',
              view === 'mois' && !sameMonth(day, focus) ? 'hors-mois' : '',
              day === today ? 'aujourdhui' : '',
              day === chosen ? 'choisi' : '',
            ].filter((name) => name !== '');
            return (
              <div
                key={day}
                role="gridcell"
                data-jour={day}
                tabIndex={day === focus ? 0 : -1}
                class={classes.join(' ')}
                aria-selected={day === chosen}
                aria-current={day === today ? 'date' : undefined}
                aria-label={`${dayTitle(day)}${day === today ? " (aujourd'hui)" : ''} — ${itemCount(dayItems.length)}`}
                onClick={() => props.onChoose(day)}
              >
                <span class="planning-numero" aria-hidden="true">
                  {dayParts(day).day}
                </span>
                {shown.length > 0 && (
                  <ul class="planning-items">
                    {shown.map((item) => (
                      <li key={`${item.table}/${item.id}/${item.champ}/${item.preEcheance}`}>
                        <button
                          type="button"
                          tabIndex={-1}
                          class={`planning-item ${moduleColourClass(modules, item.moduleId)}`}
                          title={itemHint(item)}
                          onClick={(event) => {
                            event.stopPropagation();
                            props.onOpen(item);
                          }}
                        >
                          {item.heure !== null && <span class="planning-heure">{item.heure}</span>}
                          <span class="planning-genre">{item.genre}</span> {item.titre}
                        </button>
                      </li>
                    ))}
                  </ul>
                )}
                {rest > 0 && <span class="planning-plus">+ {rest}</span>}
              </div>
            );
          })}
        </div>
      ))}
    </div>
  );
}
