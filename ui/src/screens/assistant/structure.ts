import type { Country, Structure } from '../../host/types';
import type { AssistantDraft } from './draft';

// The organisation record the owner's first session starts with. Emptied
// fields fall back to neutral wording so documents never print a blank.
export function buildStructure(draft: AssistantDraft, country: Country): Structure {
  return {
    nomOrganisme: draft.nomOrganisme.trim() || 'Mon Entreprise',
    niveaux: [],
    paysCode: country.code,
    devise: country.deviseAffichee,
    mentionsDroite: country.mentionsDroite,
    villeSignature: draft.villeSignature.trim() || 'Brazzaville',
    signataireTitre: '',
    signataireNom: draft.signataireNom.trim(),
    signataireFonction: draft.signataireFonction.trim() || 'Le Responsable',
    afficherLogo: false,
    apposerSignature: false,
    apposerCachet: false,
  };
}
