// The screens the shell can show and what it reads from each entry.

export type ScreenKey =
  | 'accueil'
  | 'module'
  | 'parametres'
  | 'equipe'
  | 'journal'
  | 'mises_a_jour'
  | 'formation'
  | 'aide'
  | 'apropos'
  | 'calendrier'
  | 'modeles';

export interface ScreenEntry {
  titreDefaut: string;
  afficherBarreContextuelle: boolean;
  afficherBarreInferieure: boolean;
  afficherBoutonAccueil: boolean;
}

export const SCREENS: Readonly<Record<ScreenKey, ScreenEntry>> = {
  accueil: {
    titreDefaut: 'Tableau de bord',
    afficherBarreContextuelle: false,
    afficherBarreInferieure: true,
    afficherBoutonAccueil: false,
  },
  module: {
    titreDefaut: 'Module métier',
    afficherBarreContextuelle: false,
    afficherBarreInferieure: true,
    afficherBoutonAccueil: true,
  },
  parametres: {
    titreDefaut: 'Paramètres',
    afficherBarreContextuelle: true,
    afficherBarreInferieure: false,
    afficherBoutonAccueil: true,
  },
  equipe: {
    titreDefaut: 'Équipe & Wi-Fi local',
    afficherBarreContextuelle: true,
    afficherBarreInferieure: false,
    afficherBoutonAccueil: true,
  },
  journal: {
    titreDefaut: "Journal d'audit SHA-256",
    afficherBarreContextuelle: true,
    afficherBarreInferieure: false,
    afficherBoutonAccueil: true,
  },
  mises_a_jour: {
    titreDefaut: 'Mises à jour & Nouveautés',
    afficherBarreContextuelle: true,
    afficherBarreInferieure: false,
    afficherBoutonAccueil: true,
  },
  formation: {
    titreDefaut: 'Formation hors ligne',
    afficherBarreContextuelle: true,
    afficherBarreInferieure: false,
    afficherBoutonAccueil: true,
  },
  aide: {
    titreDefaut: 'Aide interactive',
    afficherBarreContextuelle: true,
    afficherBarreInferieure: false,
    afficherBoutonAccueil: true,
  },
  apropos: {
    titreDefaut: 'À propos',
    afficherBarreContextuelle: true,
    afficherBarreInferieure: false,
    afficherBoutonAccueil: true,
  },
  calendrier: {
    titreDefaut: 'Calendrier des échéances',
    afficherBarreContextuelle: true,
    afficherBarreInferieure: false,
    afficherBoutonAccueil: true,
  },
  modeles: {
    titreDefaut: 'Modèles de documents',
    afficherBarreContextuelle: true,
    afficherBarreInferieure: false,
    afficherBoutonAccueil: true,
  },
};
