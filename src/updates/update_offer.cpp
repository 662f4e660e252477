/*
 * Keeps the address and digest of the last verified manifest under the mutex, and compares a
 * caller's pair with them.
 */
#include "updates/update_offer.h"

#include "core/json_members.h"
#include "core/text.h"
#include "updates/update_address.h"
#include "updates/update_manifest.h"

namespace lexora::updates {

void VerifiedOffer::remember(const nlohmann::json& manifest) {
  // The normalising happens before the lock is taken, so the lock covers only the swap. An address
  // that does not normalise is stored as empty, and admits then refuses every request.
  Package package{.url = normaliseAddress(core::textMember(manifest, "download_url")).value_or(""),
                  .sha256 = manifestDigest(manifest)};
  std::lock_guard lock(mutex_);
  package_ = std::move(package);
}

Status VerifiedOffer::admits(std::string_view url, std::string_view sha256) const {
  const auto address = normaliseAddress(url);
  const std::string digest = core::lowerCase(core::trimText(sha256));
  std::lock_guard lock(mutex_);
  if (!package_) return Error{std::string(kNoVerifiedOffer)};
  // A caller's address that does not normalise is refused too.
  if (!address || package_->url.empty() || *address != package_->url || digest != package_->sha256) {
    return Error{std::string(kNotTheVerifiedOffer)};
  }
  return Done{};
}

}  // namespace lexora::updates
