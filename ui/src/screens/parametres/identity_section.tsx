import type { TargetedInputEvent } from 'preact';
import type { Country, Structure } from '../../host/types';
import { countryByCode, countryOptionLabel } from '../../lib/countries';
import { withCountry } from './settings_model';

interface IdentitySectionProps {
  structure: Structure;
  countries: Country[];
  // Every keystroke changes the settings in force; only the button stores them.
  onChange(structure: Structure): void;
  onSave(): void;
}

type TextField = 'nomOrganisme' | 'villeSignature' | 'signataireFonction' | 'signataireNom' | 'mentionsDroite';

export function IdentitySection({ structure, countries, onChange, onSave }: IdentitySectionProps) {
  const text = (field: TextField) => ({
    id: `parametres-${field}`,
    value: structure[field],
    onInput: (event: TargetedInputEvent<HTMLInputElement | HTMLTextAreaElement>) =>
      onChange({ ...structure, [field]: event.currentTarget.value }),
  });
  const country = countryByCode(countries, structure.paysCode);

  return (
    <section class="panneau parametres-section" aria-labelledby="parametres-identite-titre">
      <h2 id="parametres-identite-titre">Identité de votre entreprise et documents A4</h2>
      <form
        noValidate
        onSubmit={(event) => {
          event.preventDefault();
          onSave();
        }}
      >
        <div class="parametres-grille">
          <div class="parametres-champ">
            <label for="parametres-nomOrganisme">Entreprise *</label>
            <input type="text" autocomplete="organization" {...text('nomOrganisme')} />
          </div>
          <div class="parametres-champ">
            <label for="parametres-pays">Pays & devise</label>
            <select
              id="parametres-pays"
              value={country.code}
              onChange={(event) => onChange(withCountry(structure, countryByCode(countries, event.currentTarget.value)))}
            >
              {countries.map((option) => (
                <option key={option.code} value={option.code}>
                  {countryOptionLabel(option)}
                </option>
              ))}
            </select>
          </div>
          <div class="parametres-champ">
            <label for="parametres-villeSignature">Ville signature</label>
            <input type="text" autocomplete="address-level2" {...text('villeSignature')} />
          </div>
          <div class="parametres-champ">
            <label for="parametres-signataireFonction">Fonction</label>
            <input type="text" autocomplete="organization-title" {...text('signataireFonction')} />
          </div>
          <div class="parametres-champ">
            <label for="parametres-signataireNom">Signataire</label>
            <input type="text" autocomplete="name" {...text('signataireNom')} />
          </div>
          <div class="parametres-champ pleine-largeur">
            <label for="parametres-mentionsDroite">Mentions en-tête A4</label>
            <textarea rows={3} {...text('mentionsDroite')} />
          </div>
        </div>
        <div class="parametres-actions">
          <button type="submit" class="bouton bouton-principal">
            Enregistrer l'identité
          </button>
        </div>
      </form>
    </section>
  );
}
