// The band above the lock and join cards: the product's logos and name.
export function LockHeader({ appName }: { appName: string }) {
  return (
    <header class="lock-header">
      <img class="lock-header-logo" src="logos/lexora.svg" alt="" width={32} height={32} />
      <img class="lock-header-logo lock-header-maker" src="logos/talmor.svg" alt="TALMOR" width={32} height={32} />
      <span class="lock-header-name">{appName}</span>
    </header>
  );
}
