import { useState } from 'preact/hooks';
import {
  type DateField,
  type DeadlineSettings,
  enregistrerReglagesEcheances,
  lireReglagesEcheances,
} from '../../host/agenda_commands';
import { useShell } from '../../shell/shell_context';
import {
  DEADLINES_SAVED_MESSAGE,
  holidaysText,
  leadTimeChoices,
  leadTimeLabel,
  parseHolidays,
  PRE_DAYS_MESSAGE,
  readPreDays,
  toggled,
} from './deadline_settings_model';
import { useSectionRead } from './use_section_read';

interface DeadlineSectionProps {
  say(message: string): void;
  showError(message: string): void;
}

interface Draft {
  reglages: DeadlineSettings;
  champsDate: DateField[];
  feries: string;
  preActif: boolean;
  preJours: string;
}

// Which dates the radar, the calendar and the reminders follow, how long
// ahead reminders come, and the holidays the delay calculator skips.
export function DeadlineSection({ say, showError }: DeadlineSectionProps) {
  const shell = useShell();
  const { modules } = shell.contexte;
  const { sessionLost } = shell;
  const [draft, setDraft] = useState<Draft | null>(null);
  const [saving, setSaving] = useState(false);
  const readError = useSectionRead(lireReglagesEcheances, ({ champsDate, ...reglages }) =>
    setDraft({
      reglages,
      champsDate,
      feries: holidaysText(reglages.feriesUtilisateur),
      preActif: reglages.preEcheanceJours !== null,
      preJours: String(reglages.preEcheanceJours ?? 3),
    }),
  );

  const update = (change: Partial<Draft>) => setDraft((current) => (current === null ? null : { ...current, ...change }));
  const updateSettings = (change: Partial<DeadlineSettings>) =>
    setDraft((current) => (current === null ? null : { ...current, reglages: { ...current.reglages, ...change } }));

  const save = async () => {
    if (draft === null) return;
    const feries = parseHolidays(draft.feries);
    if (!feries.ok) {
      showError(feries.erreur);
      return;
    }
    const preEcheanceJours = draft.preActif ? readPreDays(draft.preJours) : null;
    if (draft.preActif && preEcheanceJours === null) {
      showError(PRE_DAYS_MESSAGE);
      return;
    }
    setSaving(true);
    const answer = await enregistrerReglagesEcheances({
      ...draft.reglages,
      preEcheanceJours,
      feriesUtilisateur: feries.jours,
    });
    setSaving(false);
    if (answer.ok) {
      update({ reglages: answer.resultat, feries: holidaysText(answer.resultat.feriesUtilisateur) });
      say(DEADLINES_SAVED_MESSAGE);
    } else if (answer.statut === 401) {
      sessionLost();
    } else {
      showError(answer.erreur);
    }
  };

  return (
    <section class="panneau parametres-section" aria-labelledby="parametres-echeances-titre">
      <h2 id="parametres-echeances-titre">Échéances & rappels</h2>
      <p class="parametres-explication">
        Les dates suivies alimentent le radar du tableau de bord, le calendrier, l'export .ics et les rappels de cet
        appareil. Les fiches de formation n'y figurent jamais ; les fiches d'exemple d'un module n'y figurent que tant
        qu'il ne contient aucune autre fiche, comme pour ses indicateurs.
      </p>
      {readError !== null && <p class="champ-erreur">{readError}</p>}
      {draft === null && readError === null && <p class="parametres-explication">Lecture des réglages…</p>}
      {draft !== null && (
        <div class="echeances-reglages">
          <fieldset class="echeances-groupe">
            <legend>Dates suivies</legend>
            <div class="echeances-modules">
              {modules.map((module) => {
                const fields = draft.champsDate.filter((field) => field.moduleId === module.id);
                if (fields.length === 0) return null;
                const followed = draft.reglages.champsSuivis[module.id] ?? [];
                return (
                  <fieldset key={module.id} class="echeances-module">
                    <legend>{module.nom}</legend>
                    {fields.map((field) => (
                      <label key={field.champ} class="echeances-case">
                        <input
                          type="checkbox"
                          checked={followed.includes(field.champ)}
                          onChange={(event) => {
                            const on = event.currentTarget.checked;
                            const next = fields
                              .map((each) => each.champ)
                              .filter((champ) => (champ === field.champ ? on : followed.includes(champ)));
                            updateSettings({ champsSuivis: { ...draft.reglages.champsSuivis, [module.id]: next } });
                          }}
                        />
                        {field.libelle}
                      </label>
                    ))}
                  </fieldset>
                );
              })}
            </div>
          </fieldset>

          <fieldset class="echeances-groupe">
            <legend>Rappels avant l'échéance</legend>
            <div class="echeances-rappels">
              {leadTimeChoices(draft.reglages.rappelsMinutes).map((minutes) => (
                <label key={minutes} class="echeances-case">
                  <input
                    type="checkbox"
                    checked={draft.reglages.rappelsMinutes.includes(minutes)}
                    onChange={(event) =>
                      updateSettings({
                        rappelsMinutes: toggled(draft.reglages.rappelsMinutes, minutes, event.currentTarget.checked),
                      })
                    }
                  />
                  {leadTimeLabel(minutes)} avant
                </label>
              ))}
            </div>
            <div class="echeances-pre">
              <label class="echeances-case">
                <input
                  type="checkbox"
                  checked={draft.preActif}
                  onChange={(event) => update({ preActif: event.currentTarget.checked })}
                />
                Pré-échéance : signaler aussi chaque date
              </label>
              <input
                id="parametres-pre-echeance"
                class="echeances-jours"
                type="text"
                inputMode="numeric"
                maxLength={3}
                aria-label="Nombre de jours avant l'échéance"
                disabled={!draft.preActif}
                value={draft.preJours}
                onInput={(event) => update({ preJours: event.currentTarget.value })}
              />
              <span>jours avant</span>
            </div>
          </fieldset>

          <div class="echeances-groupe">
            <label for="parametres-feries" class="echeances-titre">
              Jours fériés mobiles (Pâques, Ascension, Pentecôte, Aïd…)
            </label>
            <p class="parametres-explication echeances-aide" id="parametres-feries-aide">
              Une date JJ/MM/AAAA par ligne. Les fériés à date fixe du pays choisi sont déjà connus.
            </p>
            <textarea
              id="parametres-feries"
              class="echeances-feries"
              rows={5}
              aria-describedby="parametres-feries-aide"
              placeholder="06/04/2026"
              value={draft.feries}
              onInput={(event) => update({ feries: event.currentTarget.value })}
            />
          </div>

          <div>
            <button type="button" class="bouton bouton-principal" disabled={saving} onClick={() => void save()}>
              Enregistrer les échéances
            </button>
          </div>
        </div>
      )}
    </section>
  );
}
