// A dev page showing the collaborator's join screen alone against a running
// LAN server: `LEXORA_HOTE=http://<address>:<LAN port> npx vite --config
// dev/harness.config.ts --host <address>`, then open /dev/rejoindre.html
// (add ?invite=<code> as the join link does). Served from an address other
// than localhost, the page is no secure context: the hashes are made by the
// JavaScript derivation, as on a collaborator's phone.
import { render } from 'preact';
import { detectRole } from '../src/secondary/role';
import { JoinScreen } from '../src/secondary/join_screen';
import type { TeamSignIn } from '../src/secondary/team_types';
import '../src/styles/base.css';

function SignedIn({ reply }: { reply: TeamSignIn }) {
  return (
    <p role="status" style={{ padding: '24px' }}>
      Connecté : {reply.compte.nom_complet} ({reply.compte.libelle_role})
    </p>
  );
}

const root = document.getElementById('app');
if (root !== null) {
  void detectRole().then((role) => {
    if (!role.secondaire) {
      render(<p style={{ padding: '24px' }}>Aucun serveur Wi-Fi local ne répond.</p>, root);
      return;
    }
    render(
      <JoinScreen
        appName={role.app_nom}
        structureNom={role.structure_nom}
        invite={role.invite}
        message=""
        onSignedIn={(reply) => render(<SignedIn reply={reply} />, root)}
      />,
      root,
    );
  });
}
