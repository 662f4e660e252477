#pragma once

#include "core/schema.h"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace lexora::templates {

// A placeholder name compared with case, accents, apostrophes and runs of
// blanks ignored: "Client / Justiciable" and "client / justiciable" match,
// "aujourd'hui" reads "aujourdhui".
std::string placeholderKey(std::string_view name);

// "14 décembre 2026" from "14/12/2026" ("1er" for the first of a month);
// other texts as they are.
std::string longDate(std::string_view businessDate);

// Everything a template's placeholders can name for one record.
struct TemplateContext {
  const core::ModuleDefinition& module;
  const nlohmann::json& record;
  nlohmann::json structure;  // the organisation record, laid over its defaults
  std::string today;         // JJ/MM/AAAA
  // The module-1 file a hearing, agreement or deed names, when found.
  std::optional<nlohmann::json> linkedFile;
  // The answers to the template's questions, by question as written.
  std::map<std::string, std::string> answers;
};

// A placeholder's value: a field of the record by key or label, as displayed
// (an empty field gives an empty text); "<amount field>.lettres" in words;
// "cabinet.<nom|ville|pays|devise|signataire|fonction|mentions>";
// "aujourdhui", "aujourdhui_long"; "dossier.<field>" from the linked file;
// "?Question" from the answers. Nullopt for anything else.
std::optional<std::string> placeholderValue(const TemplateContext& context, std::string_view name);

// Whether the name means something for some record: the list of templates
// shows known and unknown placeholders apart.
bool isKnownPlaceholder(std::string_view name);

// A placeholder asking the user: "?Question" gives "Question".
std::optional<std::string> placeholderQuestion(std::string_view name);

}  // namespace lexora::templates
