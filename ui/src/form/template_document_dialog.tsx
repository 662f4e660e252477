import { useEffect, useState } from 'preact/hooks';
import { creerDocumentModele, listerModeles, type TemplateList } from '../host/template_commands';
import { Modal } from '../shell/modal';
import './template_document_dialog.css';

interface TemplateDocumentDialogProps {
  moduleId: string;
  ficheId: string;
  training: boolean;
  onSessionLost(): void;
  onClose(): void;
}

// Fills one of the practice's templates with a saved record: the template,
// the answers to its questions, then the document saved and opened by the host.
export function TemplateDocumentDialog({ moduleId, ficheId, training, onSessionLost, onClose }: TemplateDocumentDialogProps) {
  const [list, setList] = useState<TemplateList | null>(null);
  const [chosen, setChosen] = useState<string | null>(null);
  const [answers, setAnswers] = useState<Record<string, string>>({});
  const [pdf, setPdf] = useState(false);
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState<string | null>(null);

  const fail = (answer: { erreur: string; statut: number }) => {
    if (answer.statut === 401) onSessionLost();
    else setMessage(answer.erreur);
  };
  useEffect(() => {
    void listerModeles().then((answer) => {
      if (!answer.ok) {
        fail(answer);
        return;
      }
      setList(answer.resultat);
      const first = answer.resultat.modeles.find((entry) => entry.erreur === undefined);
      if (first !== undefined) setChosen(first.nom);
    });
  }, []);

  const template = list?.modeles.find((entry) => entry.nom === chosen) ?? null;
  const create = async () => {
    if (template === null) return;
    setBusy(true);
    const kept = Object.fromEntries(template.questions.map((question) => [question, answers[question] ?? '']));
    const answer = await creerDocumentModele(moduleId, ficheId, training, template.nom, kept, pdf);
    setBusy(false);
    if (answer.ok) setMessage(answer.resultat.message);
    else fail(answer);
  };

  return (
    <Modal labelledBy="document-modele-titre" panelClass="dialogue document-modele" focusSelector=".document-modele-choix input" onClose={onClose}>
      <h2 id="document-modele-titre">Document depuis un modèle</h2>
      {list !== null && list.modeles.length === 0 && (
        <p>Aucun modèle : ajoutez-en depuis l'écran « Modèles de documents ».</p>
      )}
      <fieldset class="document-modele-choix">
        <legend>Modèle</legend>
        {list?.modeles.map((entry) => (
          <label key={entry.nom} class={entry.erreur === undefined ? undefined : 'document-modele-illisible'}>
            <input
              type="radio"
              name="modele"
              value={entry.nom}
              checked={entry.nom === chosen}
              disabled={entry.erreur !== undefined}
              onChange={() => setChosen(entry.nom)}
            />
            {entry.nom}
            {entry.erreur !== undefined && <small> — {entry.erreur}</small>}
          </label>
        ))}
      </fieldset>
      {template !== null && template.questions.length > 0 && (
        <div class="document-modele-questions">
          {template.questions.map((question) => (
            <label key={question}>
              {question}
              <input
                type="text"
                class="champ-saisie"
                value={answers[question] ?? ''}
                onInput={(event) => setAnswers({ ...answers, [question]: event.currentTarget.value })}
              />
            </label>
          ))}
        </div>
      )}
      {list?.pdfPossible === true && (
        <label class="document-modele-pdf">
          <input type="checkbox" checked={pdf} onChange={(event) => setPdf(event.currentTarget.checked)} />
          Aussi en PDF
        </label>
      )}
      {message !== null && (
        <p class="document-modele-message" role="status">
          {message}
        </p>
      )}
      <div class="dialogue-actions">
        <button type="button" class="bouton" onClick={onClose}>
          Fermer
        </button>
        <button type="button" class="bouton bouton-principal" disabled={template === null || busy} onClick={() => void create()}>
          Créer le document
        </button>
      </div>
    </Modal>
  );
}
