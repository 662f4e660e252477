import { useState } from 'preact/hooks';
import { ViewerOf } from '../../documents/viewer_of';
import { useDocumentViewer } from '../../documents/use_document_viewer';
import type { ModuleDefinition } from '../../host/types';
import { Icon } from '../../shell/icon';
import { useShell } from '../../shell/shell_context';
import { GUIDE_FALLBACKS, moduleDocumentName, requiredFieldLabels, topicLabel } from './help_model';
import './help_screen.css';

function GettingStarted({ updatesOffered, openUpdates }: { updatesOffered: boolean; openUpdates(): void }) {
  return (
    <div class="aide-cartes">
      <article class="aide-carte">
        <h3>1. Travail 100 % hors ligne et données locales</h3>
        <p>
          Toutes vos données sont enregistrées directement sur votre appareil. Aucune connexion Internet n'est requise
          pour saisir, rechercher, filtrer, imprimer ou exporter vos documents PDF et CSV.
        </p>
      </article>
      <article class="aide-carte">
        <h3>2. Mises à jour ponctuelles et journal des nouveautés</h3>
        <p>
          Dans <strong>Mises à jour & Nouveautés</strong>, consultez à tout moment sans Internet ce que chaque version
          apporte en français simple. Un clic sur <strong>Vérifier les mises à jour</strong> ne touche à rien : vos
          données, vos fiches et vos réglages sont intégralement préservées.
        </p>
        {updatesOffered && (
          <button type="button" class="bouton" onClick={openUpdates}>
            <Icon name="mises-a-jour" />
            Ouvrir Mises à jour & Nouveautés
          </button>
        )}
      </article>
      <article class="aide-carte">
        <h3>3. Sauvegardes chiffrées et sécurité</h3>
        <p>
          Dans <strong>Paramètres</strong>, exportez régulièrement une sauvegarde chiffrée protégée par votre phrase
          secrète. Verrouillez votre session en un clic avec le bouton cadenas dans la barre supérieure.
        </p>
      </article>
    </div>
  );
}

function ModuleHelp({ module, openModule }: { module: ModuleDefinition; openModule(): void }) {
  return (
    <article class="aide-carte">
      <h3>Module : {module.nom}</h3>
      <p>
        Objet géré : <strong>{module.objetCentral}</strong> · Document associé :{' '}
        <strong>{moduleDocumentName(module)}</strong>.
      </p>
      <ol class="aide-etapes">
        <li>
          Touchez le bouton carré <strong>« + »</strong> en haut à droite de la liste pour ouvrir le formulaire de
          création.
        </li>
        <li>
          Renseignez les champs obligatoires : <strong>{requiredFieldLabels(module)}</strong>.
        </li>
        <li>
          Ouvrez n'importe quelle ligne pour consulter la fiche complète, modifier, partager sur WhatsApp, afficher{' '}
          <strong>Aperçu & PDF A4</strong> ou <strong>Imprimer</strong>.
        </li>
        <li>
          Utilisez <strong>Fiche vierge</strong> en tête de liste pour imprimer un relevé papier à remplir sur le
          terrain puis reporter sans doublon, ou <strong>CSV</strong> pour exporter / importer vos tableaux.
        </li>
      </ol>
      <button type="button" class="bouton bouton-principal" onClick={openModule}>
        <Icon name={module.icone} />
        Ouvrir {module.nom}
      </button>
    </article>
  );
}

// The offline help: getting started, one page per module, and the printable guide.
export function HelpScreen() {
  const shell = useShell();
  const { profil, modules } = shell.contexte;
  const [sujet, setSujet] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const guide = useDocumentViewer({
    fallbacks: () => GUIDE_FALLBACKS,
    decorate: (message) => message,
    onFailure: (failure) => {
      if (failure.statut === 401) shell.sessionLost();
      else setError(failure.erreur);
    },
  });
  const module = modules.find((candidate) => candidate.id === sujet);

  return (
    <div class="aide">
      <section class="aide-entete" aria-labelledby="aide-titre">
        <h2 id="aide-titre">Aide interactive hors ligne — {profil.nom}</h2>
        <p>
          Guide pas-à-pas disponible sans Internet · Assistance WhatsApp :{' '}
          <strong>{profil.editeur.assistanceWhatsApp}</strong>
        </p>
        <div class="aide-actions">
          <button
            type="button"
            class="bouton"
            onClick={() => {
              setError(null);
              void guide.preview({ document: 'guide', orientation: 'portrait' });
            }}
          >
            <Icon name="journal" />
            Guide PDF / Imprimer
          </button>
          {/* The training screen's key; it belongs to the training quiz. */}
          <button type="button" class="bouton bouton-principal" onClick={() => shell.goToScreen('formation')}>
            <Icon name="formation" />
            Ouvrir la Formation
          </button>
        </div>
        {error !== null && (
          <p class="aide-erreur" role="alert">
            {error}
          </p>
        )}
      </section>
      <div class="aide-sujets" role="group" aria-label="Sujets d'aide">
        <button
          type="button"
          class="bouton bouton-bascule"
          aria-pressed={sujet === null}
          onClick={() => setSujet(null)}
        >
          <Icon name="aide" />
          Prise en main
        </button>
        {modules.map((candidate) => (
          <button
            key={candidate.id}
            type="button"
            class="bouton bouton-bascule"
            aria-pressed={sujet === candidate.id}
            title={candidate.nom}
            onClick={() => setSujet(candidate.id)}
          >
            <Icon name={candidate.icone} />
            {topicLabel(candidate)}
          </button>
        ))}
      </div>
      {module === undefined ? (
        <GettingStarted updatesOffered={shell.secondaire === null} openUpdates={() => shell.goToScreen('mises_a_jour')} />
      ) : (
        <ModuleHelp module={module} openModule={() => shell.openModule(module.id)} />
      )}
      <ViewerOf controls={guide} />
    </div>
  );
}
