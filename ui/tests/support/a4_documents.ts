import type { A4Document } from '../../src/documents/a4_document';

// A document as documentToJson writes it, with only the members every document has.
export function a4Document(overrides: Partial<A4Document> = {}): A4Document {
  return {
    titre: 'État — Dossiers juridiques & Contentieux',
    dateDocument: '13/12/2026',
    structure: {
      nomOrganisme: 'Cabinet Okemba',
      niveaux: ['Barreau de Brazzaville'],
      mentionsDroite: 'République du Congo\nUnité * Travail * Progrès',
      afficherLogo: false,
      apposerSignature: false,
      apposerCachet: false,
      villeSignature: 'Brazzaville',
      signataireFonction: 'Avocat au Barreau',
      signataireTitre: 'Maître',
      signataireNom: 'Jean Okemba',
      devise: 'FCFA',
    },
    orientation: 'portrait',
    typeDocument: 'liste',
    entetes: ['Référence', 'Client', 'Montant'],
    lignes: [],
    densiteTableau: 'normal',
    signable: true,
    ...overrides,
  };
}

export function rows(count: number): string[][] {
  return Array.from({ length: count }, (_, index) => [`DOS-${index + 1}`, `Client ${index + 1}`, '1 000 FCFA']);
}
