// A silhouette icon from public/icones/, coloured by its context.
export function Icon({ name, class: extraClass }: { name: string; class?: string }) {
  // Resolved against the page, not the style sheet, which lives under assets/.
  const url = new URL(`icones/${name}.svg`, document.baseURI).href;
  return (
    <span
      class={extraClass === undefined ? 'icone' : `icone ${extraClass}`}
      aria-hidden="true"
      style={{ '--icone-url': `url("${url}")` }}
    />
  );
}
