import { vi } from 'vitest';

export interface HostCall {
  commande: string;
  body: Record<string, unknown>;
}

export type HostAnswer = (body: Record<string, unknown>) => { status: number; body: unknown };

// A host behind fetch: each command answers what `answers` holds for it at
// the time of the call (404 otherwise); every call is recorded in order. A
// file sent as raw bytes is recorded as the body's `fichier`.
export function stubHost(answers: Record<string, HostAnswer>): HostCall[] {
  const calls: HostCall[] = [];
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string, init: RequestInit) => {
      const commande = url.replace('/api/hote/', '');
      const body =
        typeof init.body === 'string' ? (JSON.parse(init.body) as Record<string, unknown>) : { fichier: init.body };
      calls.push({ commande, body });
      const answer = answers[commande]?.(body) ?? { status: 404, body: { ok: false, erreur: 'Commande inconnue.' } };
      return new Response(JSON.stringify(answer.body), { status: answer.status });
    }),
  );
  return calls;
}
