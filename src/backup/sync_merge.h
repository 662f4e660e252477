#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace lexora::backup {

// A row changed on both sides at the same version: the user keeps one.
// `source` is "paquet" for a sync package, "wifi" for a version conflict the
// principal's server answered.
struct SyncConflict {
  std::string table;
  std::string id;
  nlohmann::json local;
  nlohmann::json distant;
  std::string source = "paquet";

  nlohmann::json toJson() const;
};

struct MergeResult {
  std::vector<nlohmann::json> ajoutes;
  std::vector<nlohmann::json> remplaces;
  std::vector<SyncConflict> conflits;
};

// Sorts the incoming rows of one table against the local ones by `id` and
// `version_enregistrement`: unknown here → ajoutes; newer → remplaces; same
// version with other content (`modifie_le` and `op_uuid` aside) → conflits;
// same content or older → ignored. A version that is missing (or not a whole
// number from 1) is neither newer nor equal, so such a row is ignored when a
// local row exists. Rows are JSON objects, whose members keep no order: the
// same values in another member order are the same row. Rows without a text
// `id`, and repeats of an id already seen in `incomingRows`, are ignored.
MergeResult mergeIncomingRows(const std::vector<nlohmann::json>& localRows,
                              const std::vector<nlohmann::json>& incomingRows, std::string_view table);

}  // namespace lexora::backup
