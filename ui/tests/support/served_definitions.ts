import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { FormModel, HostContext, ModuleDefinition } from '../../src/host/types';

// What the host serves to the interface, as a host test records it in
// tests/vectors/modules.json: the public part of `lire_contexte` and every
// module's form model in both currencies. Tests and the dev mock read the
// module definitions from there, never typing them again.
export interface ServedDefinitions {
  contexte: Pick<HostContext, 'profil' | 'modules' | 'pays'>;
  modelesFormulaire: Record<'FCFA' | 'CDF', Record<string, FormModel>>;
}

export const served: ServedDefinitions = JSON.parse(
  // A path, not a URL: DOM test environments bring their own URL class.
  readFileSync(join(dirname(fileURLToPath(import.meta.url)), '../../../tests/vectors/modules.json'), 'utf8'),
) as ServedDefinitions;

export function servedModule(id: string): ModuleDefinition {
  const found = served.contexte.modules.find((module) => module.id === id);
  if (found === undefined) throw new Error(`module ${id} absent de tests/vectors/modules.json`);
  return found;
}
