#pragma once

#include "host/host_commands.h"

#include <string>

namespace lexora::host {

// The training screen's commands. Results are kept per learner: the signed-in
// account's full name (its identifiant when it has none), so two accounts of
// the same name share them.

std::string learnerOf(const CommandCall& call);

// lire_formation: the learner, and per module its mark, state, dates,
// reference and number of training records.
Result<Json> readTrainingCommand(const CommandCall& call);
// quiz_formation: a module's five questions (statements and options only).
Result<Json> quizCommand(const CommandCall& call);
// noter_evaluation: grades `reponses` ({q1: index, ...}) and stores the best result.
Result<Json> gradeCommand(const CommandCall& call);
// composer_certificat: the certificate or diploma as the viewer draws it.
Result<Json> composeCertificateCommand(const CommandCall& call);
// enregistrer_certificat: its PDF saved (opened for "ouvrir"); {chemin, nomFichier}.
Result<Json> saveCertificateCommand(const CommandCall& call);

std::vector<CommandSpec> trainingCommands();

}  // namespace lexora::host
