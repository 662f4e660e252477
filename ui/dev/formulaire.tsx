// A dev page showing the record form alone against a running host (see
// harness.config.ts): ?module=module4 picks the module, &edition=1 edits its
// first record, &formation=1 switches training mode on, &theme=sombre.
// It signs in as "proprietaire" / 123456, creating that owner when needed.
import { render } from 'preact';
import { useEffect, useState } from 'preact/hooks';
import { RecordForm } from '../src/form/record_form';
import { creerProprietaire, deverrouiller, lireContexte, lireModeleFormulaire, lireTable } from '../src/host/commands';
import type { Fiche, FormModel, HostContext } from '../src/host/types';
import { captureLaunchToken, HOST_SESSION_KEY, writeWindowValue } from '../src/host/window_session';
import '../src/styles/base.css';
import '../src/shell/shell.css';

const PIN = '123456';

interface Loaded {
  contexte: HostContext;
  formModel: FormModel;
  record: Fiche | null;
}

async function load(moduleId: string, edition: boolean, formation: boolean): Promise<Loaded | string> {
  const context = await lireContexte();
  if (!context.ok) return context.erreur;
  const session =
    context.resultat.comptes.length === 0
      ? await creerProprietaire('proprietaire', PIN, context.resultat.structure)
      : await deverrouiller('proprietaire', PIN);
  if (!session.ok) return session.erreur;
  writeWindowValue(HOST_SESSION_KEY, session.resultat.session);
  const model = await lireModeleFormulaire(moduleId, context.resultat.structure.devise);
  if (!model.ok) return model.erreur;
  let record: Fiche | null = null;
  if (edition) {
    const table = await lireTable(moduleId, formation);
    if (!table.ok) return table.erreur;
    record = table.resultat[0] ?? null;
  }
  return { contexte: context.resultat, formModel: model.resultat, record };
}

function Harness() {
  const params = new URLSearchParams(window.location.search);
  const moduleId = params.get('module') ?? 'module4';
  const edition = params.get('edition') === '1';
  const formation = params.get('formation') === '1';
  const [loaded, setLoaded] = useState<Loaded | string | null>(null);
  const [journal, setJournal] = useState<string[]>([]);
  const note = (line: string) => setJournal((lines) => [...lines, line]);

  useEffect(() => {
    document.documentElement.dataset['theme'] = params.get('theme') ?? 'clair';
    void load(moduleId, edition, formation).then(setLoaded);
  }, []);

  if (loaded === null) return <p>Chargement...</p>;
  if (typeof loaded === 'string') return <p class="chargement-erreur">{loaded}</p>;
  const module = loaded.contexte.modules.find((candidate) => candidate.id === moduleId);
  if (module === undefined) return <p>Module inconnu : {moduleId}</p>;
  const titre = `${loaded.record === null ? 'Nouveau' : 'Modifier'} — ${module.objetCentral}`;
  return (
    <main class="contenu" style={{ maxWidth: '1180px', margin: '0 auto' }}>
      <h1 style={{ fontSize: '20px', margin: '0 0 16px' }}>{titre}</h1>
      <RecordForm
        module={module}
        formModel={loaded.formModel}
        record={loaded.record}
        currency={loaded.contexte.structure.devise}
        training={formation}
        canWrite={params.get('lecteur') !== '1'}
        onSaved={(record) => note(`Enregistré : ${JSON.stringify(record)}`)}
        onConflict={(message) => note(`Conflit : ${message}`)}
        onCancel={() => note('Retour à la liste')}
        onDirtyChange={(dirty) => note(`Modifications non enregistrées : ${dirty ? 'oui' : 'non'}`)}
        onTrain={() => note("Demande d'entraînement")}
      />
      <ol id="journal" style={{ fontSize: '12px', color: 'var(--texte-discret)' }}>
        {journal.map((line, index) => (
          <li key={index}>{line}</li>
        ))}
      </ol>
    </main>
  );
}

captureLaunchToken();
const root = document.getElementById('app');
if (root !== null) render(<Harness />, root);
