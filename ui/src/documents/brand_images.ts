// The maker's logo, manager's signature and stamp: the same SVG files the
// PDF writer draws, inlined so that the viewer and the print frame show them
// without loading anything.
import stampSvg from '../../public/marque/cachet.svg?raw';
import logoSvg from '../../public/marque/logo.svg?raw';
import signatureSvg from '../../public/marque/signature.svg?raw';

const dataUrl = (svg: string) => `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`;

export const BRAND_LOGO = dataUrl(logoSvg);
export const BRAND_SIGNATURE = dataUrl(signatureSvg);
export const BRAND_STAMP = dataUrl(stampSvg);
