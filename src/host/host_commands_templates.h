#pragma once

#include "host/host_commands.h"

#include <vector>

namespace lexora::host {

// Documents from the practice's own templates:
// - lister_modeles: the templates of the "Modèles" folder, each with its
//   placeholders known and unknown apart and its questions, the folder, and
//   whether LibreOffice can add a PDF;
// - ajouter_modele (`depot`, `nomFichier`): copies a deposited .docx or .odt
//   into the folder once read whole as a template;
// - retirer_modele (`nom`);
// - creer_document_modele (`moduleId`, `id`, `entrainement`, `modele`,
//   `reponses`, `pdf`): fills the template for one record, saves
//   "<reference> - <template>.<ext>" in the documents folder, opens it, and
//   starts the PDF when asked; journal entry DOCUMENT_MODELE.
std::vector<CommandSpec> templateCommands();

}  // namespace lexora::host
