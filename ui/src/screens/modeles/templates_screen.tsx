import { useEffect, useRef, useState } from 'preact/hooks';
import { deposerFichier } from '../../host/commands';
import { ajouterModele, listerModeles, retirerModele, type TemplateList } from '../../host/template_commands';
import './templates_screen.css';

export const TEMPLATE_FILE_TYPES =
  '.docx,.odt,application/vnd.openxmlformats-officedocument.wordprocessingml.document,application/vnd.oasis.opendocument.text';

export interface TemplatesScreenProps {
  // Adding and removing templates: the owner and managers.
  canManage: boolean;
  onSessionLost(): void;
}

function Placeholders({ libelle, names, kind }: { libelle: string; names: string[]; kind: string }) {
  if (names.length === 0) return null;
  return (
    <p class={`modele-reperes modele-reperes-${kind}`}>
      <span class="modele-reperes-libelle">{libelle}</span>
      {names.map((name) => (
        <code key={name}>{`{{${name}}}`}</code>
      ))}
    </p>
  );
}

// The practice's .docx and .odt templates: the list with each one's
// placeholders, known and unknown apart, and adding or removing one.
export function TemplatesScreen({ canManage, onSessionLost }: TemplatesScreenProps) {
  const [list, setList] = useState<TemplateList | null>(null);
  const [message, setMessage] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const input = useRef<HTMLInputElement>(null);

  const fail = (answer: { erreur: string; statut: number }) => {
    if (answer.statut === 401) onSessionLost();
    else setMessage(answer.erreur);
  };
  const reload = async () => {
    const answer = await listerModeles();
    if (answer.ok) setList(answer.resultat);
    else fail(answer);
  };
  useEffect(() => {
    void reload();
  }, []);

  const onFileChosen = async (event: Event) => {
    const target = event.currentTarget as HTMLInputElement;
    const file = target.files?.[0];
    target.value = '';
    if (file === undefined) return;
    setBusy(true);
    const deposit = await deposerFichier(file);
    const added = deposit.ok ? await ajouterModele(deposit.resultat, file.name) : deposit;
    setBusy(false);
    if (!added.ok) {
      fail(added);
      return;
    }
    setMessage(added.resultat.message);
    await reload();
  };

  const remove = async (nom: string) => {
    const answer = await retirerModele(nom);
    if (!answer.ok) {
      fail(answer);
      return;
    }
    setMessage(answer.resultat.message);
    await reload();
  };

  return (
    <section class="modeles-ecran" aria-label="Modèles de documents">
      <header class="modeles-entete">
        <p class="modeles-aide">
          Fichiers .docx ou .odt portant des repères {'{{client_nom}}'}, {'{{cabinet.nom}}'}, {'{{aujourdhui}}'} ou{' '}
          {'{{?Question}}'}, remplis depuis une fiche.
        </p>
        {canManage && (
          <button type="button" class="bouton bouton-principal" disabled={busy} onClick={() => input.current?.click()}>
            Ajouter un modèle
          </button>
        )}
        <input ref={input} type="file" accept={TEMPLATE_FILE_TYPES} hidden onChange={(event) => void onFileChosen(event)} />
      </header>
      {list !== null && <p class="modeles-dossier">Dossier : {list.dossier}</p>}
      {message !== null && (
        <p class="modeles-message" role="status">
          {message}
        </p>
      )}
      {list !== null && list.modeles.length === 0 && (
        <p class="modeles-vide">Aucun modèle : ajoutez un fichier .docx ou .odt portant des repères {'{{…}}'}.</p>
      )}
      <ul class="modeles-liste">
        {list?.modeles.map((entry) => (
          <li key={entry.nom} class="modele-carte">
            <div class="modele-titre">
              <strong>{entry.nom}</strong>
              {canManage && (
                <button type="button" class="bouton" onClick={() => void remove(entry.nom)}>
                  Retirer
                </button>
              )}
            </div>
            {entry.erreur !== undefined && <p class="modele-erreur">{entry.erreur}</p>}
            <Placeholders libelle="Repères reconnus" names={entry.connus} kind="connus" />
            <Placeholders libelle="Repères inconnus" names={entry.inconnus} kind="inconnus" />
          </li>
        ))}
      </ul>
    </section>
  );
}
