import { useState } from 'preact/hooks';
import { installerMiseAJour, verifierMisesAJour } from '../../host/commands';
import type { UpdateManifest } from '../../host/types';
import { preferencesStore } from '../../lib/preferences';
import { lastUpdateCheck, recordUpdateCheck } from '../../lib/update_reminder';
import { Icon } from '../../shell/icon';
import { useShell } from '../../shell/shell_context';
import { NewsJournal } from './news_journal';
import {
  CHECKING_STATUS,
  DOWNLOAD_STEP,
  installFailure,
  manifestDetails,
  NOTICE,
  type Progress,
  progressLabel,
  progressWidth,
  versionLine,
} from './update_model';
import './update_screen.css';

type Phase = 'repos' | 'verification' | 'installation';

// "Mises à jour & Nouveautés": the check and installation of a signed
// update on demand, then the news journal. Nothing goes on the Internet
// until a button is pressed.
export function UpdateScreen() {
  const shell = useShell();
  const { profil } = shell.contexte;
  const [phase, setPhase] = useState<Phase>('repos');
  const [status, setStatus] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [manifeste, setManifeste] = useState<UpdateManifest | null>(null);
  const [progression, setProgression] = useState<Progress | null>(null);
  const [derniereVerification, setDerniereVerification] = useState(() => lastUpdateCheck(preferencesStore()));
  const busy = phase !== 'repos';

  const check = async () => {
    setPhase('verification');
    setError(null);
    setStatus(CHECKING_STATUS);
    const answer = await verifierMisesAJour();
    setPhase('repos');
    shell.clearUpdateReminder();
    if (!answer.ok) {
      if (answer.statut === 401) shell.sessionLost();
      setStatus('');
      setError(answer.erreur);
      return;
    }
    const result = answer.resultat;
    if (result.manifesteRecu) {
      const now = Date.now();
      recordUpdateCheck(preferencesStore(), now);
      setDerniereVerification(now);
    }
    if (!result.ok) {
      setStatus('');
      setError(result.message);
    } else if (result.miseAJourDisponible && result.manifeste !== undefined) {
      setManifeste(result.manifeste);
      setStatus(result.message);
    } else {
      setManifeste(null);
      setStatus(result.message);
    }
  };

  const install = async (held: UpdateManifest) => {
    setPhase('installation');
    setError(null);
    setProgression({ pourcentage: 5, etape: DOWNLOAD_STEP });
    const answer = await installerMiseAJour(held);
    setPhase('repos');
    if (!answer.ok) {
      if (answer.statut === 401) shell.sessionLost();
      setProgression(null);
      setError(installFailure(answer.erreur));
      return;
    }
    const result = answer.resultat;
    if (!result.ok) {
      setProgression(null);
      setError(installFailure(result.message));
      return;
    }
    setProgression({ pourcentage: 100, etape: 'Mise à jour vérifiée prête.' });
    setStatus(result.message);
  };

  const retry = () => void (manifeste === null ? check() : install(manifeste));

  return (
    <div class="maj">
      <section class="maj-carte" aria-labelledby="maj-titre">
        <div class="maj-entete">
          <div>
            <h2 id="maj-titre">Mises à jour & Nouveautés</h2>
            <p class="maj-version-installee">{versionLine(profil.version, derniereVerification)}</p>
          </div>
          <button type="button" class="bouton bouton-principal" disabled={busy} onClick={() => void check()}>
            <Icon name="mises-a-jour" />
            {phase === 'verification' ? 'Vérification…' : 'Vérifier les mises à jour'}
          </button>
        </div>
        <p class="maj-notice">{NOTICE}</p>
        {status !== '' && (
          <p class="maj-statut" role="status">
            {status}
          </p>
        )}
        {error !== null && (
          <div class="maj-erreur" role="alert">
            <p>{error}</p>
            <button type="button" class="bouton" disabled={busy} onClick={retry}>
              Réessayer
            </button>
          </div>
        )}
        {manifeste !== null && (
          <div class="maj-offre">
            <p class="maj-offre-titre">Nouvelle version {manifeste.latest_version} prête à installer</p>
            <p class="maj-offre-details">{manifestDetails(manifeste)}</p>
            <button
              type="button"
              class="bouton bouton-principal"
              disabled={busy}
              onClick={() => void install(manifeste)}
            >
              {phase === 'installation' ? 'Téléchargement sécurisé…' : `Télécharger et installer v${manifeste.latest_version}`}
            </button>
            {progression !== null && (
              <div class="maj-progression">
                <div
                  class="maj-barre"
                  role="progressbar"
                  aria-valuemin={0}
                  aria-valuemax={100}
                  aria-valuenow={Math.round(progression.pourcentage)}
                  aria-valuetext={progressLabel(progression)}
                >
                  <span style={{ width: `${progressWidth(progression)}%` }} />
                </div>
                <p>{progressLabel(progression)}</p>
              </div>
            )}
          </div>
        )}
      </section>
      <NewsJournal versions={profil.nouveautes} />
    </div>
  );
}
