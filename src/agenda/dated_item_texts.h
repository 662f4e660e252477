#pragma once

#include "core/schema.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace lexora::agenda {

struct DatedItem;

// What a lawyer reads first about a record's date, taken from the record:
// who it is for (client or file), where (court and chamber, registry) and
// what (the hearing's nature, the subject). Empty when the module keeps none.
struct ItemFacts {
  std::string partie;
  std::string juridiction;
  std::string objet;
};

ItemFacts itemFacts(const core::ModuleDefinition& module, const nlohmann::json& record);

// Which date it is: "Audience", "Échéance", else the field's label; a
// pre-deadline reminder says so first.
std::string itemKind(const DatedItem& item);
// The headline: the client or file, else the record's reference.
std::string itemTitle(const DatedItem& item);
// Court, nature and reference (when not the headline), joined by " — ".
std::string itemDetails(const DatedItem& item);
// One line for a calendar cell's hint and the event's summary:
// kind — headline — nature.
std::string itemSummary(const DatedItem& item);
// The event's description, one fact a line: the date and time, the headline,
// court, nature, reference, status and module.
std::string itemDescription(const DatedItem& item, std::string_view moduleName);

}  // namespace lexora::agenda
