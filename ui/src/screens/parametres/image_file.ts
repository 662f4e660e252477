import { isAcceptedImageDataUrl } from './settings_model';

function readAsDataUrl(file: File): Promise<string | null> {
  return new Promise((resolve) => {
    const reader = new FileReader();
    reader.onload = () => resolve(typeof reader.result === 'string' ? reader.result : null);
    reader.onerror = () => resolve(null);
    reader.readAsDataURL(file);
  });
}

async function decodes(dataUrl: string): Promise<boolean> {
  const image = new Image();
  image.src = dataUrl;
  try {
    await image.decode();
    return true;
  } catch {
    return false;
  }
}

// The chosen file as a data URL, or null when it is not a PNG, JPEG or WebP
// image the browser can draw: documents would print a broken image otherwise.
export async function readImageFile(file: File): Promise<string | null> {
  const dataUrl = await readAsDataUrl(file);
  if (dataUrl === null || !isAcceptedImageDataUrl(dataUrl)) return null;
  return (await decodes(dataUrl)) ? dataUrl : null;
}
