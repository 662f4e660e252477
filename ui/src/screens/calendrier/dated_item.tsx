import type { DatedItem } from '../../host/agenda_commands';
import type { ModuleDefinition } from '../../host/types';
import { isoToBusinessDate } from '../../lib/dates';
import { Icon } from '../../shell/icon';
import { StatusBadge } from '../module/status_badge';
import './dated_item.css';

// Each module keeps its colour wherever its items are drawn: the nth module, nth colour.
export function moduleColourClass(modules: readonly ModuleDefinition[], moduleId: string): string {
  const index = modules.findIndex((module) => module.id === moduleId);
  return `echeance-module-${index < 0 ? 0 : index + 1}`;
}

// The hint of an item: its one line, then court, nature and reference.
export function itemHint(item: DatedItem): string {
  return item.details === '' ? item.resume : `${item.resume}\n${item.details}`;
}

export function itemWhen(item: DatedItem): string {
  return item.heure === null ? isoToBusinessDate(item.date) : `${isoToBusinessDate(item.date)} à ${item.heure}`;
}

interface DatedItemEntryProps {
  item: DatedItem;
  modules: readonly ModuleDefinition[];
  // Phones show the status's short label.
  court?: boolean;
  // The day is already said around the entry (a day of the calendar): only the time is.
  sansDate?: boolean;
  onOpen(item: DatedItem): void;
}

// One dated item as a button that opens its record's sheet.
export function DatedItemEntry({ item, modules, court = false, sansDate = false, onOpen }: DatedItemEntryProps) {
  const when = sansDate ? item.heure : itemWhen(item);
  return (
    <button
      type="button"
      class={`echeance ${moduleColourClass(modules, item.moduleId)}${item.cloture ? ' echeance-close' : ''}`}
      title={itemHint(item)}
      onClick={() => onOpen(item)}
    >
      <span class="echeance-icone">
        <Icon name={item.icone} />
      </span>
      <span class="echeance-texte">
        <span class="echeance-ligne">
          <span class="echeance-libelle">{item.titre}</span>
          <StatusBadge status={item.statut} court={court} />
        </span>
        <span class="echeance-nature">
          {when !== null && <span class="echeance-quand">{when}</span>}
          {item.genre}
        </span>
        {item.details !== '' && <span class="echeance-details">{item.details}</span>}
      </span>
    </button>
  );
}
