import { useState } from 'preact/hooks';
import type { CollaboratorForm as CollaboratorFields } from '../../host/types';
import { DEFAULT_ROLE, ROLE_OPTIONS, sixDigits } from './team_model';

interface CollaboratorFormProps {
  // The organisation's dialling code and a blank.
  initialPhone: string;
  wifiName: string;
  busy: boolean;
  onWifiNameInput(name: string): void;
  onWifiNameChange(): void;
  // Answers true once the collaborator exists.
  onCreate(fields: CollaboratorFields): Promise<boolean>;
}

// A collaborator's account with its initial password and PIN, and its first
// invitation. The host checks every field and answers what is wrong; once the
// account exists the secrets and names go, phone, role and Wi-Fi name stay.
export function CollaboratorForm(props: CollaboratorFormProps) {
  const [nom, setNom] = useState('');
  const [identifiant, setIdentifiant] = useState('');
  const [pin, setPin] = useState('');
  const [motDePasse, setMotDePasse] = useState('');
  const [telephone, setTelephone] = useState(props.initialPhone);
  const [role, setRole] = useState(DEFAULT_ROLE);

  const submit = async () => {
    const created = await props.onCreate({
      nom_complet: nom,
      identifiant,
      pin,
      mot_de_passe: motDePasse,
      telephone_whatsapp: telephone,
      role,
    });
    if (!created) return;
    setNom('');
    setIdentifiant('');
    setPin('');
    setMotDePasse('');
  };

  return (
    <section class="panneau equipe-section" aria-labelledby="equipe-creation-titre">
      <h2 id="equipe-creation-titre">Créer un collaborateur &amp; générer son invitation (15 min)</h2>
      <form
        noValidate
        onSubmit={(event) => {
          event.preventDefault();
          void submit();
        }}
      >
        <div class="equipe-grille">
          <div class="champ-libelle">
            <label for="equipe-nom">Nom complet *</label>
            <input
              id="equipe-nom"
              type="text"
              autocomplete="off"
              value={nom}
              onInput={(event) => setNom(event.currentTarget.value)}
            />
          </div>
          <div class="champ-libelle">
            <label for="equipe-identifiant">Identifiant *</label>
            <input
              id="equipe-identifiant"
              type="text"
              autocomplete="off"
              autocapitalize="none"
              spellcheck={false}
              value={identifiant}
              onInput={(event) => setIdentifiant(event.currentTarget.value)}
            />
          </div>
          <div class="champ-libelle">
            <label for="equipe-pin">PIN (6 chiffres) *</label>
            <input
              id="equipe-pin"
              type="password"
              inputMode="numeric"
              autocomplete="new-password"
              maxLength={6}
              value={pin}
              onInput={(event) => {
                const digits = sixDigits(event.currentTarget.value);
                event.currentTarget.value = digits;
                setPin(digits);
              }}
            />
          </div>
          <div class="champ-libelle">
            <label for="equipe-mot-de-passe">Mot de passe *</label>
            <input
              id="equipe-mot-de-passe"
              type="password"
              autocomplete="new-password"
              placeholder="6 caractères min."
              value={motDePasse}
              onInput={(event) => setMotDePasse(event.currentTarget.value)}
            />
          </div>
          <div class="champ-libelle">
            <label for="equipe-telephone">N° WhatsApp</label>
            <input
              id="equipe-telephone"
              type="tel"
              autocomplete="off"
              value={telephone}
              onInput={(event) => setTelephone(event.currentTarget.value)}
            />
          </div>
          <div class="champ-libelle">
            <label for="equipe-role">Rôle</label>
            <select id="equipe-role" value={role} onChange={(event) => setRole(event.currentTarget.value)}>
              {ROLE_OPTIONS.map((option) => (
                <option key={option.value} value={option.value}>
                  {option.libelle}
                </option>
              ))}
            </select>
          </div>
          <div class="champ-libelle">
            <label for="equipe-wifi">Nom Wi-Fi</label>
            <input
              id="equipe-wifi"
              type="text"
              autocomplete="off"
              value={props.wifiName}
              onInput={(event) => props.onWifiNameInput(event.currentTarget.value)}
              onChange={props.onWifiNameChange}
            />
          </div>
        </div>
        <div class="equipe-actions equipe-envoi">
          <button type="submit" class="bouton bouton-principal" disabled={props.busy}>
            Créer collaborateur &amp; invitation 15 min
          </button>
        </div>
      </form>
    </section>
  );
}
