import { useEffect, useState } from 'preact/hooks';
import { type DatedItem, type Radar, type RadarBucket, radarEcheances } from '../../host/agenda_commands';
import { localDay } from '../../lib/calendar_days';
import { Icon } from '../../shell/icon';
import { useShell } from '../../shell/shell_context';
import { DatedItemEntry } from '../calendrier/dated_item';
import './deadline_radar.css';

// Items shown under each count.
export const RADAR_ITEMS_SHOWN = 4;

type BucketKey = keyof Radar;

export const RADAR_BUCKETS: readonly { cle: BucketKey; titre: string; vide: string }[] = [
  { cle: 'enRetard', titre: 'En retard', vide: 'Rien en retard.' },
  { cle: 'aujourdhui', titre: "Aujourd'hui", vide: "Rien aujourd'hui." },
  { cle: 'septJours', titre: '7 jours', vide: 'Rien dans les 7 jours.' },
  { cle: 'trenteJours', titre: '30 jours', vide: 'Rien dans les 30 jours.' },
];

function moreText(bucket: RadarBucket): string | null {
  const rest = bucket.nombre - bucket.premiers.length;
  if (rest <= 0) return null;
  return rest === 1 ? '+ 1 autre' : `+ ${rest} autres`;
}

type RadarState = { kind: 'loading' } | { kind: 'ready'; radar: Radar } | { kind: 'error'; message: string };

// The deadlines of every module at a glance, counted by the host from this
// device's day; each item opens its record.
export function DeadlineRadar() {
  const shell = useShell();
  const { contexte, viewport, sessionLost, comptages } = shell;
  const [state, setState] = useState<RadarState>({ kind: 'loading' });

  // Read again whenever the records are recounted (examples loaded, changes settled).
  useEffect(() => {
    let current = true;
    void radarEcheances(localDay(new Date()), RADAR_ITEMS_SHOWN).then((answer) => {
      if (!current) return;
      if (answer.ok) setState({ kind: 'ready', radar: answer.resultat });
      else if (answer.statut === 401) sessionLost();
      else setState({ kind: 'error', message: answer.erreur });
    });
    return () => {
      current = false;
    };
  }, [sessionLost, comptages]);

  const open = (item: DatedItem) => shell.openRecord(item.moduleId, item.id);

  return (
    <section class="radar" aria-labelledby="radar-titre">
      <div class="radar-entete">
        <h2 id="radar-titre">Échéances</h2>
        <button type="button" class="bouton" onClick={() => shell.goToScreen('calendrier')}>
          <Icon name="calendrier" />
          Calendrier
        </button>
      </div>
      {state.kind === 'loading' && <p class="radar-etat">Lecture des échéances…</p>}
      {state.kind === 'error' && (
        <p class="radar-etat" role="status">
          {state.message}
        </p>
      )}
      {state.kind === 'ready' && (
        <div class="radar-colonnes">
          {RADAR_BUCKETS.map(({ cle, titre, vide }) => {
            const bucket = state.radar[cle];
            const more = moreText(bucket);
            return (
              <section key={cle} class={`radar-colonne radar-${cle}`} aria-labelledby={`radar-${cle}`}>
                <h3 id={`radar-${cle}`}>
                  <span class="radar-titre">{titre}</span>
                  <span class={bucket.nombre > 0 ? 'radar-nombre radar-nombre-actif' : 'radar-nombre'}>{bucket.nombre}</span>
                </h3>
                {bucket.nombre === 0 ? (
                  <p class="radar-vide">{vide}</p>
                ) : (
                  <ul>
                    {bucket.premiers.map((item) => (
                      <li key={`${item.table}/${item.id}/${item.champ}/${item.preEcheance}`}>
                        <DatedItemEntry item={item} modules={contexte.modules} court={viewport.phone} onOpen={open} />
                      </li>
                    ))}
                  </ul>
                )}
                {more !== null && <p class="radar-plus">{more}</p>}
              </section>
            );
          })}
        </div>
      )}
    </section>
  );
}
