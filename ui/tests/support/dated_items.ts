import type { DatedItem, Radar, RadarBucket } from '../../src/host/agenda_commands';

// A hearing of module 2 as the host lists it; `change` sets what the case needs.
export function datedItem(change: Partial<DatedItem> = {}): DatedItem {
  return {
    moduleId: 'module2',
    table: 'audiences',
    id: 'aud-1',
    libelle: 'AUD-2026-0001',
    icone: 'calendrier',
    statut: 'Inscrite au rôle',
    champ: 'date_audience',
    libelleChamp: "Date d'audience",
    date: '2026-12-14',
    heure: null,
    cloture: false,
    preEcheance: false,
    genre: 'Audience',
    titre: 'DOS-2026-0001 · M. Mabiala',
    details: 'TGI · 2e Chambre civile — Mise en état — AUD-2026-0001',
    resume: 'Audience — DOS-2026-0001 · M. Mabiala — Mise en état',
    ...change,
  };
}

export function bucket(premiers: DatedItem[], nombre = premiers.length): RadarBucket {
  return { nombre, premiers };
}

export function radar(change: Partial<Radar> = {}): Radar {
  return { enRetard: bucket([]), aujourdhui: bucket([]), septJours: bucket([]), trenteJours: bucket([]), ...change };
}
