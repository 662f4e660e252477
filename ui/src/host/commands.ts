// One typed function per host command the interface uses (docs/host_api.md).
import { callHost } from './client';
import type { ExamplesLoaded, HostContext, HostResult, RecordCounts, SessionInfo, Structure } from './types';

export function lireContexte(): Promise<HostResult<HostContext>> {
  return callHost<HostContext>('lire_contexte');
}

export function creerProprietaire(
  identifiant: string,
  pin: string,
  structure: Structure,
): Promise<HostResult<SessionInfo>> {
  return callHost<SessionInfo>('creer_proprietaire', { identifiant, pin, structure });
}

export function deverrouiller(identifiant: string, pin: string): Promise<HostResult<SessionInfo>> {
  return callHost<SessionInfo>('deverrouiller', { identifiant, pin });
}

export function verrouiller(): Promise<HostResult<null>> {
  return callHost<null>('verrouiller');
}

export function compterEnregistrements(): Promise<HostResult<RecordCounts>> {
  return callHost<RecordCounts>('compter_enregistrements');
}

export function chargerExemples(): Promise<HostResult<ExamplesLoaded>> {
  return callHost<ExamplesLoaded>('charger_exemples');
}
