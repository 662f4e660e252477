import { Icon } from '../../shell/icon';
import { useShell } from '../../shell/shell_context';
import './about_screen.css';

// The maker's images, drawn for this program and served with the interface.
export const MAKER_LOGO = 'marque/logo.svg';
export const MANAGER_SIGNATURE = 'marque/signature.svg';
export const MAKER_STAMP = 'marque/cachet.svg';

// "À propos": the application, its version, its support line and its publisher.
export function AboutScreen() {
  const shell = useShell();
  const { profil } = shell.contexte;
  const { editeur } = profil;
  return (
    <div class="apropos">
      <section class="apropos-entete" aria-labelledby="apropos-titre">
        <img class="apropos-icone" src="logos/lexora.svg" alt="" width={58} height={58} />
        <span class="apropos-plaque">
          <img src={MAKER_LOGO} alt={editeur.marque} height={40} />
        </span>
        <div class="apropos-nom">
          <h2 id="apropos-titre">À propos — {profil.nom}</h2>
          <p>Version publique {profil.version}</p>
        </div>
        {shell.secondaire === null && (
          <button type="button" class="bouton bouton-principal" onClick={() => shell.goToScreen('mises_a_jour')}>
            <Icon name="mises-a-jour" />
            Mises à jour & Nouveautés
          </button>
        )}
      </section>
      <p class="apropos-finalite">{profil.finalite}</p>
      <dl class="apropos-faits">
        <div>
          <dt>Version publique :</dt>
          <dd>{profil.version}</dd>
        </div>
        <div>
          <dt>Assistance officielle TALMOR (WhatsApp) :</dt>
          <dd>{editeur.assistanceWhatsApp}</dd>
        </div>
        <div>
          <dt>Portail officiel :</dt>
          <dd>{editeur.site}</dd>
        </div>
      </dl>
      <hr class="apropos-separateur" />
      <section class="apropos-editeur" aria-labelledby="apropos-editeur-titre">
        <h3 id="apropos-editeur-titre">Éditeur officiel</h3>
        <p class="apropos-slogan">{editeur.slogan}</p>
        <div class="apropos-signataire">
          <p class="apropos-pour">POUR {editeur.marque}</p>
          <p class="apropos-titre-manager">{editeur.titreManager}</p>
          <div class="apropos-visa">
            <img class="apropos-signature" src={MANAGER_SIGNATURE} alt={`Signature de ${editeur.nomManager}`} />
            <img class="apropos-cachet" src={MAKER_STAMP} alt={`Cachet ${editeur.marque}`} width={98} height={98} />
          </div>
          <span class="apropos-filet" aria-hidden="true" />
          <p class="apropos-manager">{editeur.nomManager}</p>
        </div>
      </section>
    </div>
  );
}
