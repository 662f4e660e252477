// What the conflict dialog shows of a conflict: pure, so that the texts and
// the comparison can be checked without drawing anything.
import type { Fiche, ModuleDefinition, SyncConflict, SyncSource } from '../host/types';

// Record system fields: never compared on screen.
export const SYSTEM_FIELDS: ReadonlySet<string> = new Set([
  'id',
  'op_uuid',
  'cree_le',
  'modifie_le',
  'version_enregistrement',
  'est_exemple',
  'est_formation',
]);

export const SOURCE_BADGES: Readonly<Record<SyncSource, string>> = {
  wifi: 'Conflit Wi-Fi (HTTP 409)',
  paquet: 'Conflit paquet local (.json)',
};

const MISSING = '—';
// The dialog shows the start of the id, enough to tell records apart.
const ID_SHOWN = 12;

export function conflictHeading(restants: number): string {
  return `Conflit de synchronisation (${restants} restant${restants > 1 ? 's' : ''})`;
}

export function moduleOfTable(modules: readonly ModuleDefinition[], table: string): ModuleDefinition | undefined {
  return modules.find((module) => module.table === table);
}

export function conflictSubject(conflict: SyncConflict, module: ModuleDefinition | undefined): string {
  return `Module : ${module?.nom ?? conflict.table} · Fiche ${conflict.id.slice(0, ID_SHOWN)}`;
}

// A row's version; a missing or unreadable one counts as 1.
export function recordVersion(row: Fiche): number {
  const version = row['version_enregistrement'];
  return typeof version === 'number' && Number.isFinite(version) ? version : 1;
}

export function valueText(value: unknown): string {
  if (value === undefined || value === null) return MISSING;
  if (typeof value === 'string') return value;
  if (typeof value === 'number' || typeof value === 'boolean') return String(value);
  return JSON.stringify(value);
}

export interface ComparisonLine {
  cle: string;
  libelle: string;
  local: string;
  distant: string;
  differe: boolean;
}

// One line per member of either row, the local row's first, then those only
// the remote row has; system fields left out.
export function comparisonLines(conflict: SyncConflict, module: ModuleDefinition | undefined): ComparisonLine[] {
  const { local, distant } = conflict;
  const keys = [...Object.keys(local), ...Object.keys(distant).filter((key) => !Object.hasOwn(local, key))];
  return keys
    .filter((key) => !SYSTEM_FIELDS.has(key))
    .map((cle) => {
      const texteLocal = valueText(local[cle]);
      const texteDistant = valueText(distant[cle]);
      return {
        cle,
        libelle: module?.champs.find((champ) => champ.cle === cle)?.libelle ?? cle,
        local: texteLocal,
        distant: texteDistant,
        differe: texteLocal !== texteDistant,
      };
    });
}
