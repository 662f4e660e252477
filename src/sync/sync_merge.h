#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace lexora::sync {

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
  // Training rows, and rows over a local training row: a package carries
  // real records only, and taken they would move a record between real and
  // training data.
  std::vector<nlohmann::json> refuses;
};

// Sorts the incoming rows of one table against the local ones by `id` and
// `version_enregistrement`: unknown here → ajoutes; newer → remplaces; same
// version with other content (`modifie_le` and `op_uuid` aside) → conflits;
// same content or older → ignored. A version that is missing (or not a whole
// number from 1) is neither newer nor equal, so such a row is ignored when a
// local row exists. Rows are JSON objects, whose members keep no order: the
// same values in another member order are the same row. Rows without a text
// `id`, and repeats of an id already seen in `incomingRows`, are ignored.
// A row whose `est_formation` is true, or whose local row's is, goes to
// refuses, whatever its version: packages leave training rows out. A row
// never makes a local record an example: over a local row whose
// `est_exemple` is not true, an incoming true gives way to the local value.
MergeResult mergeIncomingRows(const std::vector<nlohmann::json>& localRows,
                              const std::vector<nlohmann::json>& incomingRows, std::string_view table);

}  // namespace lexora::sync
