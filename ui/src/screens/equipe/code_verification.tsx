import { useState } from 'preact/hooks';
import { sixDigits } from './team_model';

interface CodeVerificationProps {
  busy: boolean;
  // Answers true once the code is validated.
  onVerify(code: string): Promise<boolean>;
}

// A collaborator reads the code aloud; the owner validates it here. The host
// answers why a code is refused.
export function CodeVerification({ busy, onVerify }: CodeVerificationProps) {
  const [code, setCode] = useState('');
  return (
    <section class="panneau equipe-section" aria-labelledby="equipe-verification-titre">
      <h2 id="equipe-verification-titre">Vérifier un code d'invitation (15 minutes)</h2>
      <form
        class="equipe-verification"
        noValidate
        onSubmit={(event) => {
          event.preventDefault();
          void onVerify(code).then((verified) => {
            if (verified) setCode('');
          });
        }}
      >
        <label class="visuellement-cache" for="equipe-code">
          Code d'invitation à vérifier
        </label>
        <input
          id="equipe-code"
          type="text"
          inputMode="numeric"
          autocomplete="off"
          maxLength={6}
          placeholder="Code à 6 chiffres"
          value={code}
          onInput={(event) => {
            const digits = sixDigits(event.currentTarget.value);
            event.currentTarget.value = digits;
            setCode(digits);
          }}
        />
        <button type="submit" class="bouton bouton-principal" disabled={busy}>
          Valider l'invitation
        </button>
      </form>
    </section>
  );
}
