import { useState } from 'preact/hooks';
import type { ChangeLogVersion } from '../../host/types';
import { categoryTone, JOURNAL_FILTERS, type JournalFilter, journalBlocks, pointsBadge } from './update_model';

// What each version brought, filtered by category; the running version's block opens first.
export function NewsJournal({ versions }: { versions: readonly ChangeLogVersion[] }) {
  const [filtre, setFiltre] = useState<JournalFilter>('Tout');
  const blocks = journalBlocks(versions, filtre);
  return (
    <section class="maj-carte" aria-labelledby="maj-journal-titre">
      <h2 id="maj-journal-titre">Journal des nouveautés (consultable sans Internet)</h2>
      <div class="maj-filtres" role="group" aria-label="Filtrer le journal des modifications">
        {JOURNAL_FILTERS.map((filter) => (
          <button
            key={filter}
            type="button"
            class="bouton bouton-bascule"
            aria-pressed={filter === filtre}
            onClick={() => setFiltre(filter)}
          >
            {filter}
          </button>
        ))}
      </div>
      {blocks.map((block) => (
        // A new filter shows each block in its first state again.
        <details key={`${filtre}-${block.version}`} class="maj-version" open={block.actuelle}>
          <summary>
            <span class="maj-version-titre">
              Version {block.version} — {block.date}
              {block.actuelle && ' (Version actuelle)'}
            </span>
            <span class={block.actuelle ? 'maj-badge vert' : 'maj-badge gris'}>{pointsBadge(block.changements.length)}</span>
          </summary>
          <p class="maj-resume">{block.resume}</p>
          <ul class="maj-changements">
            {block.changements.map((entry, index) => (
              <li key={index}>
                <span class={`maj-badge ${categoryTone(entry.categorie)}`}>{entry.categorie}</span>
                <span>{entry.texte}</span>
              </li>
            ))}
          </ul>
        </details>
      ))}
    </section>
  );
}
