import { FIXED_DOCUMENT_FALLBACKS } from '../../documents/document_actions';
import { useDocumentViewer } from '../../documents/use_document_viewer';
import { ViewerOf } from '../../documents/viewer_of';
import type { DocumentRequest, TeamSession } from '../../host/types';
import { countryByCode } from '../../lib/countries';
import { MessageArea } from '../../shell/message_area';
import { useShell } from '../../shell/shell_context';
import { AccountTable } from './account_table';
import { CodeVerification } from './code_verification';
import { CollaboratorForm } from './collaborator_form';
import { InvitationPanel } from './invitation_panel';
import { SharingCard } from './sharing_card';
import { SyncPackageSection } from './sync_package_section';
import { initialPhone } from './team_model';
import { useTeam } from './use_team';
import './team_screen.css';

// The team access report is printed in portrait.
const TEAM_DOCUMENT: DocumentRequest = { document: 'equipe', orientation: 'portrait' };

// "Équipe & Wi-Fi local": one message line for the whole screen above its
// sections, each a card of its own.
export function TeamScreen() {
  const shell = useShell();
  return (
    <div class="equipe">
      {/* The contextual bar above holds the screen's title. */}
      <MessageArea message={shell.messageEquipe} onDismiss={() => shell.setMessageEquipe(null)} />
      {shell.permissions.peutGererEquipe && <TeamSections />}
      <SyncPackageSection
        say={shell.setMessageEquipe}
        addConflicts={shell.addConflicts}
        refreshCounts={() => void shell.refreshCounts()}
        onSessionLost={shell.sessionLost}
      />
    </div>
  );
}

// Sharing, accounts and invitations: the owner's own sections.
function TeamSections() {
  const shell = useShell();
  const say = shell.setMessageEquipe;
  const team = useTeam({
    initialStatus: shell.contexte.serveurWifi,
    shown: shell.invitationEquipe,
    setShown: shell.setInvitationEquipe,
    say,
    onSessionLost: shell.sessionLost,
  });
  const viewer = useDocumentViewer({
    fallbacks: () => FIXED_DOCUMENT_FALLBACKS,
    decorate: (message) => message,
    onFailure: (failure) => {
      if (failure.statut === 401) shell.sessionLost();
      else say({ texte: failure.erreur, erreur: true });
    },
  });
  const roleOf = (session: TeamSession) =>
    team.comptes?.find((account) => account.id === session.compte_id)?.libelle_role ?? session.role;
  const shown = shell.invitationEquipe;

  return (
    <>
      <SharingCard
        status={team.status}
        busy={team.busy}
        roleOf={roleOf}
        onToggle={() => void team.toggleSharing()}
        onRevokeDevice={(session) => void team.revokeDevice(session)}
        onApercu={() => void viewer.preview(TEAM_DOCUMENT)}
        onImprimer={() =>
          void viewer.printDirect(TEAM_DOCUMENT).then((texte) => {
            if (texte !== null) say({ texte, erreur: false });
          })
        }
      />
      <CollaboratorForm
        initialPhone={initialPhone(countryByCode(shell.contexte.pays, shell.contexte.structure.paysCode))}
        wifiName={team.wifiName}
        busy={team.busy}
        onWifiNameInput={team.setWifiName}
        onWifiNameChange={() => void team.commitWifiName()}
        onCreate={team.create}
      />
      {shown !== null && (
        <InvitationPanel
          shown={shown}
          onCopyLink={() => void team.copyLink()}
          onCopyMessage={() => void team.copyMessage()}
          onWhatsApp={team.sendWhatsApp}
        />
      )}
      <CodeVerification busy={team.busy} onVerify={team.verify} />
      {team.comptes !== null && (
        <AccountTable
          comptes={team.comptes}
          busy={team.busy}
          onInvite={(account) => void team.invite(account)}
          onSetActive={(account, actif) => void team.setActive(account, actif)}
        />
      )}
      <ViewerOf controls={viewer} />
    </>
  );
}
