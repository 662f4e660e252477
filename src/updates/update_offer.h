#pragma once

#include "core/result.h"

#include <nlohmann/json.hpp>

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace lexora::updates {

inline constexpr std::string_view kNoVerifiedOffer =
    "Aucune mise à jour vérifiée : recherchez d'abord les mises à jour.";
inline constexpr std::string_view kNotTheVerifiedOffer =
    "Téléchargement refusé : l'adresse et l'empreinte doivent être celles du dernier manifeste signé vérifié.";

// The package the last manifest the host fetched and verified itself names:
// its address in the normal spelling (empty when it has none) and its
// SHA-256. The download command may fetch and start that package only: an
// address or a digest given by a caller is trusted only when it is this one.
// Kept for the process, read and replaced from the command threads.
class VerifiedOffer {
 public:
  // `manifest` has passed verifyManifest.
  void remember(const nlohmann::json& manifest);
  // Done when `url` (in any spelling that normalises to the same) and
  // `sha256` (trimmed, in any case) are the offered package's; otherwise the
  // refusal, kNoVerifiedOffer while no manifest was verified.
  Status admits(std::string_view url, std::string_view sha256) const;

 private:
  struct Package {
    std::string url;
    std::string sha256;
  };
  mutable std::mutex mutex_;
  std::optional<Package> package_;
};

}  // namespace lexora::updates
