import type { Country } from '../host/types';

// The code of the country any unknown code resolves to (République du Congo).
const FALLBACK_CODE = 'CG';

// The country with this code in the host's list, else République du Congo.
export function countryByCode(countries: readonly Country[], code: string): Country {
  const found = countries.find((country) => country.code === code)
    ?? countries.find((country) => country.code === FALLBACK_CODE);
  if (found === undefined) throw new Error('La liste des pays ne contient pas le pays par défaut.');
  return found;
}

// "Gabon (+241 — FCFA)": how a country shows in drop-downs.
export function countryOptionLabel(country: Country): string {
  return `${country.nom} (${country.indicatif} — ${country.deviseAffichee})`;
}
