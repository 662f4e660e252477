// Shapes exchanged with the local-network team server (/api/wifi/*).
import type { PublicAccount, Structure } from '../host/types';

// The successful sign-in reply of /api/wifi/login.
export interface TeamSignIn {
  token: string;
  compte: PublicAccount;
  structure: Partial<Structure>;
}

export type RoleDetection =
  | { secondaire: false }
  | {
      secondaire: true;
      app_nom: string;
      app_version: string;
      structure_nom: string;
      revision: number;
      // The six digits (or fewer) of the page's `invite` parameter, '' when absent.
      invite: string;
    };
