/*
 * Only addresses starting with one of two fixed prefixes are passed to the system opener; any
 * other address is refused before the launcher is called.
 */
#include "host/external_links.h"

#include "documents/whatsapp_link.h"

#include <array>
#include <string>

namespace lexora::host {

namespace {

// The site prefix ends with a slash, so a longer host name that begins the same way does not
// match.
constexpr std::array<std::string_view, 2> kAllowedPrefixes = {
    documents::kWhatsAppChatPrefix,
    "https://www.talmor.com/",
};

}  // namespace

bool isAllowedExternalLink(std::string_view url) {
  for (const auto prefix : kAllowedPrefixes) {
    if (url.starts_with(prefix)) return true;
  }
  return false;
}

Status openExternalLink(std::string_view url, const platform::ProcessLauncher& launcher) {
  if (!isAllowedExternalLink(url)) {
    return Error{"Adresse non autorisée : seuls les liens WhatsApp et le site TALMOR s'ouvrent "
                 "depuis l'application.",
                 ErrorKind::Forbidden};
  }
  // The program and the address go as separate list items, so the address is never parsed by a
  // shell.
  const auto started = launcher({"xdg-open", std::string(url)});
  // A launch failure is reported as Failure, apart from the Forbidden refusal.
  if (!started) return Error{"Ouverture externe impossible : " + started.error(), ErrorKind::Failure};
  return Done{};
}

}  // namespace lexora::host
