import { useEffect, useMemo, useState } from 'preact/hooks';
import { type DatedItem, exporterCalendrierIcs, lireEcheances } from '../../host/agenda_commands';
import { dayParts, localDay, sameMonth } from '../../lib/calendar_days';
import { Icon } from '../../shell/icon';
import { MessageArea, type ScreenMessage } from '../../shell/message_area';
import { useShell } from '../../shell/shell_context';
import {
  type CalendarView,
  dayTitle,
  exportedMessage,
  itemCount,
  itemsByDay,
  monthTitle,
  movedFocus,
  shiftedPage,
  visibleDays,
  weekTitle,
} from './calendar_model';
import { CalendarGrid } from './calendar_grid';
import { DatedItemEntry } from './dated_item';
import './calendar_screen.css';

type Items = { kind: 'loading' } | { kind: 'ready'; parJour: Map<string, DatedItem[]> } | { kind: 'error' };

// The dated items of every module on a month or a week, or as a list of days
// on a phone. A day chosen lists its items; an item opens its record.
export function CalendarScreen() {
  const shell = useShell();
  const { contexte, viewport, sessionLost } = shell;
  const phone = viewport.phone;
  const [today] = useState(() => localDay(new Date()));
  const [view, setView] = useState<CalendarView>('mois');
  const [focus, setFocus] = useState(today);
  const [chosen, setChosen] = useState<string | null>(null);
  const [items, setItems] = useState<Items>({ kind: 'loading' });
  const [message, setMessage] = useState<ScreenMessage | null>(null);
  const [exporting, setExporting] = useState(false);

  // Phones list the month whatever view was chosen on a wider window.
  const shownView: CalendarView = phone ? 'mois' : view;
  const days = useMemo(() => visibleDays(shownView, focus), [shownView, focus]);
  const du = days[0] ?? focus;
  const au = days[days.length - 1] ?? focus;

  useEffect(() => {
    let current = true;
    setItems({ kind: 'loading' });
    void lireEcheances(du, au).then((answer) => {
      if (!current) return;
      if (answer.ok) {
        setItems({ kind: 'ready', parJour: itemsByDay(answer.resultat) });
      } else if (answer.statut === 401) {
        sessionLost();
      } else {
        setItems({ kind: 'error' });
        setMessage({ texte: answer.erreur, erreur: true });
      }
    });
    return () => {
      current = false;
    };
  }, [du, au, sessionLost]);

  const parJour = items.kind === 'ready' ? items.parJour : new Map<string, DatedItem[]>();
  const open = (item: DatedItem) => shell.openRecord(item.moduleId, item.id);

  const choose = (day: string) => {
    setFocus(day);
    setChosen(day);
  };

  const onGridKey = (key: string): boolean => {
    if (key === 'Enter') {
      setChosen(focus);
      return true;
    }
    const next = movedFocus(key, focus, today);
    if (next === null) return false;
    setFocus(next);
    return true;
  };

  const exportCalendar = async () => {
    setExporting(true);
    const answer = await exporterCalendrierIcs(today);
    setExporting(false);
    if (answer.ok) setMessage({ texte: exportedMessage(answer.resultat), erreur: false });
    else if (answer.statut === 401) sessionLost();
    else setMessage({ texte: answer.erreur, erreur: true });
  };

  const title = shownView === 'mois' ? monthTitle(focus) : weekTitle(focus);
  const chosenItems = chosen === null ? [] : (parJour.get(chosen) ?? []);

  return (
    <div class="planning">
      <div class="planning-barre">
        <div class="planning-navigation">
          <button
            type="button"
            class="bouton bouton-icone"
            aria-label={shownView === 'mois' ? 'Mois précédent' : 'Semaine précédente'}
            onClick={() => setFocus(shiftedPage(shownView, focus, -1))}
          >
            <Icon name="retour" />
          </button>
          <h2 class="planning-titre" aria-live="polite">
            {title}
          </h2>
          <button
            type="button"
            class="bouton bouton-icone planning-suivant"
            aria-label={shownView === 'mois' ? 'Mois suivant' : 'Semaine suivante'}
            onClick={() => setFocus(shiftedPage(shownView, focus, 1))}
          >
            <Icon name="retour" />
          </button>
          <button type="button" class="bouton" onClick={() => choose(today)}>
            Aujourd'hui
          </button>
        </div>
        <div class="planning-actions">
          {!phone && (
            <div class="planning-vues" role="group" aria-label="Vue du calendrier">
              <button type="button" class="bouton" aria-pressed={view === 'mois'} onClick={() => setView('mois')}>
                Mois
              </button>
              <button type="button" class="bouton" aria-pressed={view === 'semaine'} onClick={() => setView('semaine')}>
                Semaine
              </button>
            </div>
          )}
          <button type="button" class="bouton" disabled={exporting} onClick={() => void exportCalendar()}>
            <Icon name="calendrier" />
            Exporter le calendrier (.ics)
          </button>
        </div>
      </div>

      <MessageArea message={message} onDismiss={() => setMessage(null)} />

      {items.kind === 'loading' && <p class="planning-etat">Lecture des échéances…</p>}

      {phone ? (
        <AgendaList
          month={focus}
          today={today}
          parJour={parJour}
          ready={items.kind === 'ready'}
          onOpen={open}
        />
      ) : (
        <CalendarGrid
          view={shownView}
          days={days}
          focus={focus}
          today={today}
          chosen={chosen}
          parJour={parJour}
          modules={contexte.modules}
          title={title}
          onChoose={choose}
          onKey={onGridKey}
          onOpen={open}
        />
      )}

      {!phone && chosen !== null && (
        <section class="planning-jour" aria-labelledby="planning-jour-titre">
          <h3 id="planning-jour-titre">
            {dayTitle(chosen)} — {itemCount(chosenItems.length)}
          </h3>
          {chosenItems.length > 0 && (
            <ul>
              {chosenItems.map((item) => (
                <li key={`${item.table}/${item.id}/${item.champ}/${item.preEcheance}`}>
                  <DatedItemEntry item={item} modules={contexte.modules} sansDate onOpen={open} />
                </li>
              ))}
            </ul>
          )}
        </section>
      )}
    </div>
  );
}

interface AgendaListProps {
  month: string;
  today: string;
  parJour: Map<string, DatedItem[]>;
  ready: boolean;
  onOpen(item: DatedItem): void;
}

// The phone's agenda: the month's days that hold items, in order.
function AgendaList({ month, today, parJour, ready, onOpen }: AgendaListProps) {
  const shell = useShell();
  const daysWithItems = [...parJour.keys()].filter((day) => sameMonth(day, month)).sort();
  if (!ready) return null;
  if (daysWithItems.length === 0) {
    return <p class="planning-etat">Aucune échéance en {monthTitle(month).toLowerCase()}.</p>;
  }
  return (
    <ol class="agenda" aria-label={`Échéances de ${monthTitle(month).toLowerCase()}`}>
      {daysWithItems.map((day) => (
        <li key={day} class={day === today ? 'agenda-jour aujourdhui' : 'agenda-jour'}>
          <h3>
            <span class="agenda-numero">{dayParts(day).day}</span>
            <span>{dayTitle(day)}</span>
            {day === today && <span class="agenda-marque">Aujourd'hui</span>}
          </h3>
          <ul>
            {(parJour.get(day) ?? []).map((item) => (
              <li key={`${item.table}/${item.id}/${item.champ}/${item.preEcheance}`}>
                <DatedItemEntry item={item} modules={shell.contexte.modules} court sansDate onOpen={onOpen} />
              </li>
            ))}
          </ul>
        </li>
      ))}
    </ol>
  );
}
