import { Icon } from '../../shell/icon';
import { useShell } from '../../shell/shell_context';
import './module_screen.css';

// The selected module: what it manages and how many records it holds.
export function ModuleScreen() {
  const { moduleSelectionne: module, comptages } = useShell();
  const count = comptages?.[module.id];
  return (
    <div class="module-ecran">
      <header class="module-entete">
        <span class="module-icone">
          <Icon name={module.icone} />
        </span>
        <div>
          <h1>{module.nom}</h1>
          <p class="module-objet">Objet géré : {module.objetCentral}</p>
        </div>
      </header>
      <p class="module-compte">
        {count === undefined ? '…' : `${count} enregistrement${count > 1 ? 's' : ''}`}
      </p>
    </div>
  );
}
