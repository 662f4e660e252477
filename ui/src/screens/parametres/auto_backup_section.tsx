import { useState } from 'preact/hooks';
import {
  type AutoBackupSettings,
  type BackupFrequency,
  enregistrerSauvegardeAutomatique,
  lireSauvegardeAutomatique,
} from '../../host/backup_schedule_commands';
import { useShell } from '../../shell/shell_context';
import { useSectionRead } from './use_section_read';

interface AutoBackupSectionProps {
  say(message: string): void;
  showError(message: string): void;
}

const FREQUENCY_CHOICES: readonly { value: BackupFrequency; libelle: string }[] = [
  { value: 'fermeture', libelle: 'À chaque fermeture' },
  { value: 'quotidienne', libelle: 'Chaque jour' },
  { value: 'hebdomadaire', libelle: 'Chaque semaine' },
];

const KEPT_FIELDS: readonly { key: 'jours' | 'semaines' | 'mois'; libelle: string }[] = [
  { key: 'jours', libelle: 'Derniers jours' },
  { key: 'semaines', libelle: 'Dernières semaines' },
  { key: 'mois', libelle: 'Derniers mois' },
];

const PHRASE_PLACES = {
  memoire:
    "Aucun trousseau de secrets du bureau n'est utilisé : la phrase secrète est demandée une fois après chaque démarrage et gardée en mémoire seulement, jamais enregistrée.",
  service_secrets: 'La phrase secrète est protégée par le trousseau de secrets du bureau.',
} as const;

// Where automatic backups go, how often they are made, and how many are kept.
export function AutoBackupSection({ say, showError }: AutoBackupSectionProps) {
  const { sessionLost } = useShell();
  const [draft, setDraft] = useState<AutoBackupSettings | null>(null);
  const [place, setPlace] = useState<keyof typeof PHRASE_PLACES>('memoire');
  const [saving, setSaving] = useState(false);
  const readError = useSectionRead(lireSauvegardeAutomatique, (values) => {
    setDraft(values.reglages);
    setPlace(values.gardePhrase);
  });

  const update = (change: Partial<AutoBackupSettings>) =>
    setDraft((current) => (current === null ? null : { ...current, ...change }));

  const save = async () => {
    if (draft === null) return;
    setSaving(true);
    const answer = await enregistrerSauvegardeAutomatique(draft);
    setSaving(false);
    if (answer.ok) {
      setDraft(answer.resultat.reglages);
      say('Réglages de sauvegarde automatique enregistrés.');
    } else if (answer.statut === 401) {
      sessionLost();
    } else {
      showError(answer.erreur);
    }
  };

  return (
    <section class="panneau parametres-section" aria-labelledby="parametres-sauvegarde-titre">
      <h2 id="parametres-sauvegarde-titre">Sauvegarde automatique</h2>
      <p class="parametres-explication">
        Chaque sauvegarde est chiffrée, relue et vérifiée avant que les plus anciennes ne soient supprimées ; la plus
        récente est toujours gardée.
      </p>
      {readError !== null && <p class="champ-erreur">{readError}</p>}
      {draft === null && readError === null && <p class="parametres-explication">Lecture des réglages…</p>}
      {draft !== null && (
        <div class="sauvegarde-reglages">
          <label class="sauvegarde-champ">
            Dossier de destination (clé USB, dossier synchronisé)
            <input
              type="text"
              value={draft.dossier}
              placeholder="/media/cle-usb/Sauvegardes"
              onInput={(event) => update({ dossier: event.currentTarget.value })}
            />
          </label>
          <label class="sauvegarde-champ">
            Fréquence
            <select
              value={draft.frequence}
              onChange={(event) => update({ frequence: event.currentTarget.value as BackupFrequency })}
            >
              {FREQUENCY_CHOICES.map((choice) => (
                <option key={choice.value} value={choice.value}>
                  {choice.libelle}
                </option>
              ))}
            </select>
          </label>
          <fieldset class="sauvegarde-historique">
            <legend>Historique gardé (la plus récente de chaque période)</legend>
            {KEPT_FIELDS.map((field) => (
              <label key={field.key} class="sauvegarde-champ">
                {field.libelle}
                <input
                  type="number"
                  min={0}
                  max={1000}
                  value={draft[field.key]}
                  onInput={(event) => {
                    const value = event.currentTarget.valueAsNumber;
                    if (Number.isSafeInteger(value)) update({ [field.key]: value });
                  }}
                />
              </label>
            ))}
          </fieldset>
          <p class="parametres-explication">{PHRASE_PLACES[place]}</p>
          <button type="button" class="bouton bouton-principal" disabled={saving} onClick={() => void save()}>
            Enregistrer
          </button>
        </div>
      )}
    </section>
  );
}
