import type { TeamAccount } from '../../host/types';
import { firstAccessText, isOwner, statusText } from './team_model';

interface AccountTableProps {
  comptes: TeamAccount[];
  busy: boolean;
  onInvite(account: TeamAccount): void;
  onSetActive(account: TeamAccount, actif: boolean): void;
}

// Every account of this device. The owner's line is managed elsewhere;
// collaborators are invited again, revoked or re-activated from here.
export function AccountTable({ comptes, busy, onInvite, onSetActive }: AccountTableProps) {
  return (
    <section class="panneau equipe-section" aria-labelledby="equipe-comptes-titre">
      <h2 id="equipe-comptes-titre">Comptes de l'équipe</h2>
      <table class="equipe-tableau" aria-labelledby="equipe-comptes-titre">
        <thead>
          <tr>
            <th scope="col">Identifiant</th>
            <th scope="col">Nom</th>
            <th scope="col">Rôle</th>
            <th scope="col">Premier accès</th>
            <th scope="col">Statut</th>
            <th scope="col">Actions</th>
          </tr>
        </thead>
        <tbody>
          {comptes.map((account) => (
            <tr key={account.id} class={account.actif ? undefined : 'equipe-revoque'}>
              <td data-libelle="Identifiant" class="equipe-identifiant">
                {account.identifiant}
              </td>
              <td data-libelle="Nom">{account.nom_complet}</td>
              <td data-libelle="Rôle">{account.libelle_role}</td>
              <td data-libelle="Premier accès">{firstAccessText(account)}</td>
              <td data-libelle="Statut">{statusText(account)}</td>
              <td class="equipe-cellule-actions">
                {isOwner(account) ? (
                  <span class="equipe-maitre">Maître</span>
                ) : (
                  <AccountActions account={account} busy={busy} onInvite={onInvite} onSetActive={onSetActive} />
                )}
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </section>
  );
}

interface AccountActionsProps {
  account: TeamAccount;
  busy: boolean;
  onInvite(account: TeamAccount): void;
  onSetActive(account: TeamAccount, actif: boolean): void;
}

// Each button names its account, so that a screen reader (and a test) tells
// the lines apart.
function AccountActions({ account, busy, onInvite, onSetActive }: AccountActionsProps) {
  const who = account.identifiant;
  return (
    <div class="equipe-actions-compte">
      {account.actif && (
        <button
          type="button"
          class="bouton"
          disabled={busy}
          aria-label={`Inviter (15 min) : ${who}`}
          onClick={() => onInvite(account)}
        >
          Inviter (15 min)
        </button>
      )}
      {account.actif ? (
        <button
          type="button"
          class="bouton equipe-bouton-revoquer"
          disabled={busy}
          aria-label={`Révoquer : ${who}`}
          onClick={() => onSetActive(account, false)}
        >
          Révoquer
        </button>
      ) : (
        <button
          type="button"
          class="bouton"
          disabled={busy}
          aria-label={`Réactiver : ${who}`}
          onClick={() => onSetActive(account, true)}
        >
          Réactiver
        </button>
      )}
    </div>
  );
}
