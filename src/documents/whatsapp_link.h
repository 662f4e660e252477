#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lexora::documents {

// WhatsApp's click-to-chat address; the host's allow-list admits only links
// that begin with it.
inline constexpr std::string_view kWhatsAppChatPrefix = "https://wa.me/";

// The support line that receives shared summaries when no recipient is given.
inline constexpr std::string_view kSupportWhatsAppNumber = "242066000000";

// The support line as people read it: "+242 06 600 00 00" (country code,
// then groups of 2, 3, 2 and 2 digits).
std::string supportNumberForDisplay();

// Text as a URI component: UTF-8 bytes percent-encoded (upper-case hex),
// except ASCII letters, digits and - _ . ! ~ * ' ( ).
std::string encodeUriComponent(std::string_view text);

// The click-to-chat link carrying `message`: the recipient's digits as the
// path ("+242 06.51" -> "2420651"), the support number's when no recipient is
// given or it holds no digit, and the message in the `text` parameter.
std::string whatsAppLink(std::string_view message, std::optional<std::string_view> recipient = std::nullopt);

}  // namespace lexora::documents
