import type { FieldDefinition, ModuleDefinition } from '../../src/host/types';

// Field definitions as the host serves them, for the modules form tests use.
function field(
  cle: string,
  libelle: string,
  type: FieldDefinition['type'],
  more: Partial<FieldDefinition> = {},
): FieldDefinition {
  return { cle, libelle, type, obligatoire: true, court: true, options: [], auto: null, alignement: 'left', ...more };
}

function module(id: string, champs: FieldDefinition[]): ModuleDefinition {
  return {
    id,
    nom: id,
    nomCourt: id,
    icone: 'dossier',
    table: id,
    objetCentral: id,
    champs,
    colonnes: champs.slice(0, 6).map((f) => f.cle),
    triDefaut: { colonne: champs[1]?.cle ?? '', sens: 'desc' },
    indicateurs: [],
    documents: [],
  };
}

const observations = (libelle: string) => field('observations', libelle, 'textarea', { obligatoire: false, court: false });

export const litigationFiles = module('module1', [
  field('code_dossier', 'Réf. dossier', 'texte', { auto: { code: 'DOS' } }),
  field('date_ouverture', 'Date ouverture', 'date', { auto: 'aujourdhui' }),
  field('client_nom', 'Client / Justiciable', 'texte', { court: false }),
  field('telephone_client', 'Tél. WhatsApp', 'texte'),
  field('matiere_droit', 'Domaine du droit', 'select', {
    options: ['Droit de la famille', 'Droit foncier & domanial', 'Droit pénal'],
  }),
  field('partie_adverse', 'Partie adverse', 'texte', { court: false }),
  field('juridiction_saisie', 'Juridiction saisie', 'select', {
    options: ['Tribunal de Grande Instance', "Tribunal d'Instance"],
  }),
  field('statut', 'Statut', 'statut', { options: ['En instruction', 'Mise en état', 'Archivé'] }),
  observations('Faits & prétentions'),
]);

export const hearings = module('module2', [
  field('code_audience', 'Réf. audience', 'texte', { auto: { code: 'AUD' } }),
  field('date_audience', 'Date audience', 'date', { auto: 'aujourdhui' }),
  field('dossier_ref', 'Dossier & Client', 'texte', { court: false }),
  field('juridiction_chambre', 'Chambre / Salle', 'texte'),
  field('nature_audience', 'Objet audience', 'select', { options: ['Mise en état', 'Plaidoirie au fond'] }),
  field('date_echeance_delai', 'Échéance / Renvoi', 'date', { auto: 'aujourdhui' }),
  field('frais_deplacement', 'Frais palais', 'montant'),
  field('statut', 'Statut', 'statut', { options: ['Inscrite au rôle', 'Plaidée', 'Renvoyée'] }),
  observations("Notes d'audience"),
]);

export const feeAgreements = module('module4', [
  field('code_convention', 'N° convention', 'texte', { auto: { code: 'CON' } }),
  field('date_convention', 'Date signature', 'date', { auto: 'aujourdhui' }),
  field('client_dossier', 'Client & Dossier', 'texte', { court: false }),
  field('mode_reglement', 'Mode règlement', 'select', { options: ['Espèces contre reçu', 'Mobile Money'] }),
  field('frais_actes', 'Frais greffe/huissier', 'montant'),
  field('montant_attendu', 'Honoraires convenus', 'montant'),
  field('montant_verse', 'Provisions versées', 'montant'),
  field('reste_a_payer', "Reste d'honoraires", 'calcule', {
    obligatoire: false,
    calcule: { minuend: 'montant_attendu', subtrahend: 'montant_verse' },
  }),
  field('statut', 'Statut', 'statut', { options: ['Provision reçue', 'En cours d\'apurement', 'Soldée'] }),
  observations('Échéancier convenu'),
]);

export const deeds = module('module5', [
  field('code_acte', 'Cote / Réf. acte', 'texte', { auto: { code: 'ACT' } }),
  field('date_acte', 'Date dépôt/signif.', 'date', { auto: 'aujourdhui' }),
  field('dossier_concerne', 'Dossier rattaché', 'texte', { court: false }),
  field('nature_acte', "Nature de l'acte", 'select', { options: ['Assignation', 'Conclusions écrites'] }),
  field('destinataire_greffe', 'Greffe / Huissier', 'texte'),
  field('nombre_pieces', 'Nb pièces cotées', 'entier'),
  field('statut', 'Statut', 'statut', { options: ['Rédigé', 'Classé'] }),
  observations('Liste des pièces jointes'),
]);
