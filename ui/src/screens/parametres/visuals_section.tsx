import type { TargetedEvent } from 'preact';
import { useRef } from 'preact/hooks';
import type { Structure } from '../../host/types';
import { readImageFile } from './image_file';
import {
  ACCEPTED_IMAGE_TYPES,
  handwritten,
  HANDWRITTEN_MESSAGE,
  IMAGE_ERROR_MESSAGE,
  IMAGE_SAVED_MESSAGE,
  IMAGE_SLOTS,
  type ImageSlot,
  withImage,
} from './settings_model';

interface VisualsSectionProps {
  structure: Structure;
  // The settings in force when an asynchronous step ends, not when it began.
  current(): Structure;
  save(structure: Structure, message?: string): void;
  showError(message: string): void;
}

interface ImageCardProps extends VisualsSectionProps {
  slot: ImageSlot;
}

function ImageCard({ slot, structure, current, save, showError }: ImageCardProps) {
  const input = useRef<HTMLInputElement>(null);
  const image = structure[slot.champ];

  const onFileChosen = async (event: TargetedEvent<HTMLInputElement>) => {
    const field = event.currentTarget;
    const file = field.files?.[0];
    // Cleared at once so that choosing the same file again is noticed.
    field.value = '';
    if (file === undefined) return;
    const dataUrl = await readImageFile(file);
    if (dataUrl === null) showError(IMAGE_ERROR_MESSAGE);
    else save(withImage(current(), slot, dataUrl), IMAGE_SAVED_MESSAGE);
  };

  return (
    <div class="parametres-visuel">
      <div class="parametres-visuel-apercu">
        {image === undefined || image === '' ? (
          <span class="parametres-visuel-vide">Aucune image importée</span>
        ) : (
          <img src={image} alt={slot.apercu} />
        )}
      </div>
      <input
        ref={input}
        type="file"
        accept={ACCEPTED_IMAGE_TYPES.join(',')}
        hidden
        onChange={(event) => void onFileChosen(event)}
      />
      <button type="button" class="bouton" onClick={() => input.current?.click()}>
        {slot.bouton}
      </button>
      <label class="parametres-case">
        <input
          type="checkbox"
          checked={structure[slot.drapeau]}
          onChange={(event) => save({ ...current(), [slot.drapeau]: event.currentTarget.checked })}
        />
        <span>{slot.caseACocher}</span>
      </label>
    </div>
  );
}

export function VisualsSection(props: VisualsSectionProps) {
  return (
    <section class="panneau parametres-section" aria-labelledby="parametres-visuels-titre">
      <h2 id="parametres-visuels-titre">Logo, signature et cachet client sur vos documents A4 (UNI-17)</h2>
      <div class="parametres-visuels">
        {IMAGE_SLOTS.map((slot) => (
          <ImageCard key={slot.cle} slot={slot} {...props} />
        ))}
      </div>
      <div class="parametres-actions">
        <button
          type="button"
          class="bouton"
          onClick={() => props.save(handwritten(props.current()), HANDWRITTEN_MESSAGE)}
        >
          Retour au manuscrit
        </button>
      </div>
    </section>
  );
}
