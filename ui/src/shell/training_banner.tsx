export function TrainingBanner({ onLeave }: { onLeave(): void }) {
  return (
    <div class="bandeau bandeau-formation" role="status">
      <span>Mode formation — Données fictives isolées</span>
      <button type="button" class="bouton" onClick={onLeave}>
        Revenir au mode opérationnel
      </button>
    </div>
  );
}
