#include "agenda/closed_statuses.h"

#include <algorithm>
#include <map>

namespace lexora::agenda {

const std::vector<std::string_view>& closedStatuses(std::string_view moduleId) {
  // A judged or archived file; a hearing pleaded or put to deliberation (its
  // next step is a new date); a consultation given; an agreement settled; a
  // deed served, filed, communicated or put away.
  static const std::map<std::string_view, std::vector<std::string_view>, std::less<>> table = {
      {"module1", {"Jugement rendu", "Archivé"}},
      {"module2", {"Plaidée", "Mise en délibéré"}},
      {"module3", {"Avis oral donné", "Note écrite remise", "Dossier ouvert"}},
      {"module4", {"Soldée"}},
      {"module5", {"Signifié par huissier", "Visé au greffe", "Communiqué contradictoire", "Classé"}},
  };
  static const std::vector<std::string_view> none;
  const auto found = table.find(moduleId);
  return found == table.end() ? none : found->second;
}

bool isClosedStatus(std::string_view moduleId, std::string_view status) {
  const auto& closed = closedStatuses(moduleId);
  return std::find(closed.begin(), closed.end(), status) != closed.end();
}

}  // namespace lexora::agenda
