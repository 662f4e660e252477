// The account a team server hands back (sign-in, snapshot), in the public
// form every screen uses. The server's JSON is read member by member.
import type { PublicAccount } from '../host/types';

const ROLE_LABELS: Record<string, string> = {
  proprietaire: 'Propriétaire',
  gestionnaire: 'Gestionnaire',
  operateur: 'Opérateur',
};

export function teamRoleLabel(role: string): string {
  return ROLE_LABELS[role] ?? 'Lecteur';
}

// null when the value is not an account object with an identifiant.
export function readTeamAccount(value: unknown): PublicAccount | null {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return null;
  const member = (name: string) => {
    const found = (value as Record<string, unknown>)[name];
    return typeof found === 'string' ? found : '';
  };
  const identifiant = member('identifiant');
  if (identifiant === '') return null;
  const role = member('role');
  return {
    id: member('id'),
    identifiant,
    nom_complet: member('nom_complet') || identifiant,
    role,
    libelle_role: teamRoleLabel(role),
    actif: (value as Record<string, unknown>)['actif'] !== false,
  };
}
