#include "accounts/identifiant.h"

#include "core/text.h"

#include <glib.h>

#include <memory>

namespace lexora::accounts {

namespace {

struct GFreeDeleter {
  void operator()(gchar* text) const { g_free(text); }
};
using GText = std::unique_ptr<gchar, GFreeDeleter>;

}  // namespace

std::string foldIdentifiant(std::string_view typed) {
  const std::string_view trimmed = core::trimText(typed);
  if (trimmed.empty()) return {};
  const auto length = static_cast<gssize>(trimmed.size());
  // A NUL byte inside would end the text early for glib: refused like any
  // other invalid UTF-8.
  if (!g_utf8_validate(trimmed.data(), length, nullptr)) return {};
  // Compatibility forms (full-width letters of a phone keyboard, ligatures)
  // read as the same name, so NFKC rather than NFC; folding may leave a
  // decomposed sequence (U+01F0 folds to "j" and a combining caron), hence
  // the second pass.
  const GText composed(g_utf8_normalize(trimmed.data(), length, G_NORMALIZE_NFKC));
  if (!composed) return {};
  const GText folded(g_utf8_casefold(composed.get(), -1));
  const GText normal(g_utf8_normalize(folded.get(), -1, G_NORMALIZE_NFKC));
  return normal ? std::string(normal.get()) : std::string();
}

bool sameIdentifiant(std::string_view left, std::string_view right) {
  const std::string folded = foldIdentifiant(left);
  return !folded.empty() && folded == foldIdentifiant(right);
}

}  // namespace lexora::accounts
