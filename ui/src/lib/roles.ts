import type { Role } from '../host/types';

// The label every screen shows for a role; an unknown role reads "Lecteur".
export function roleLabel(role: Role): string {
  switch (role) {
    case 'proprietaire':
      return 'Propriétaire';
    case 'gestionnaire':
      return 'Gestionnaire';
    case 'operateur':
      return 'Opérateur';
    default:
      return 'Lecteur';
  }
}
