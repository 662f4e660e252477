/*
 * Finds the record in the first module's table that a record's file field names. The module's id
 * picks the field from kLinkedFileFields, the field's text is searched for each row's
 * "code_dossier" as a whole word, and only rows whose "est_formation" flag equals the record's are
 * tried. The first matching row, in the order readAll returns them, is the result.
 */
#include "templates/linked_file.h"

#include "core/json_members.h"

#include <array>
#include <utility>

namespace lexora::templates {

namespace {

// The field naming a file, by module.
constexpr auto kLinkedFileFields = std::to_array<std::pair<std::string_view, std::string_view>>(
    {{"module2", "dossier_ref"}, {"module4", "client_dossier"}, {"module5", "dossier_concerne"}});

// Letters, digits, hyphen and underscore continue a reference, so a match bordered by one of them
// is part of a longer word.
bool isReferenceCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool namesReference(std::string_view text, std::string_view reference) {
  // An empty reference would be found at every offset, so a row with no code never matches.
  if (reference.empty()) return false;
  // Every occurrence is tried: in "DOS-12-B, DOS-12" the first "DOS-12" is followed by '-' and
  // rejected, and the second, ending the text, is accepted.
  for (std::size_t at = text.find(reference); at != std::string_view::npos; at = text.find(reference, at + 1)) {
    const std::size_t end = at + reference.size();
    if ((at == 0 || !isReferenceCharacter(text[at - 1])) && (end == text.size() || !isReferenceCharacter(text[end]))) {
      return true;
    }
  }
  return false;
}

}  // namespace

Result<std::optional<nlohmann::json>> linkedFileRecord(store::RecordStore& store, const core::ModuleDefinition& module,
                                                       const nlohmann::json& record) {
  const auto field = std::ranges::find(kLinkedFileFields, module.id, &std::pair<std::string_view, std::string_view>::first);
  if (field == kLinkedFileFields.end()) return std::optional<nlohmann::json>();
  const std::string text = core::textMember(record, field->second);
  if (text.empty()) return std::optional<nlohmann::json>();
  const core::ModuleDefinition& files = core::modules().front();
  auto rows = store.readAll(files.table);
  if (!rows) return rows.failure();
  const bool training = core::flagMember(record, "est_formation");
  for (nlohmann::json& row : rows.value()) {
    // A training record links only to a training file, and any other record only to a file that is
    // not one.
    if (core::flagMember(row, "est_formation") != training) continue;
    if (namesReference(text, core::textMember(row, "code_dossier"))) return std::optional<nlohmann::json>(std::move(row));
  }
  return std::optional<nlohmann::json>();
}

}  // namespace lexora::templates
