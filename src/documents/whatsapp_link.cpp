/*
 * Builds WhatsApp click-to-chat links. The path after the chat prefix is the recipient's digits,
 * or the support line's digits when the recipient gives none. The message goes percent-encoded
 * into the text parameter. It also splits the support number into spaced groups for display.
 */
#include "documents/whatsapp_link.h"

#include "core/characters.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace lexora::documents {

namespace {

bool isUnreserved(char c) {
  // Only ASCII letters count, so every byte of 0x80 or above, as in UTF-8 text, falls outside this
  // set and gets encoded.
  return core::isAsciiDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         std::string_view("-_.!~*'()").find(c) != std::string_view::npos;
}

std::string digitsOf(std::string_view text) {
  std::string digits;
  std::copy_if(text.begin(), text.end(), std::back_inserter(digits), core::isAsciiDigit);
  return digits;
}

}  // namespace

std::string supportNumberForDisplay() {
  constexpr std::array<std::size_t, 5> groups = {3, 2, 3, 2, 2};
  std::string_view digits = kSupportWhatsAppNumber;
  std::string shown = "+";
  for (const std::size_t size : groups) {
    if (digits.empty()) break;
    if (shown.size() > 1) shown += ' ';
    // A 12-digit number fills the five groups exactly (3+2+3+2+2), so nothing is left for the
    // append after the loop.
    shown.append(digits.substr(0, size));
    digits.remove_prefix(std::min(size, digits.size()));
  }
  if (!digits.empty()) shown.append(digits);
  return shown;
}

std::string encodeUriComponent(std::string_view text) {
  static constexpr std::string_view kHex = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(text.size() * 3);
  for (const char c : text) {
    if (isUnreserved(c)) {
      encoded.push_back(c);
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    encoded.push_back('%');
    // Each byte becomes two hex digits, high half first: a space (0x20) gives %20, and the two
    // UTF-8 bytes of é give %C3%A9.
    encoded.push_back(kHex[byte >> 4]);
    encoded.push_back(kHex[byte & 0xF]);
  }
  return encoded;
}

std::string whatsAppLink(std::string_view message, std::optional<std::string_view> recipient) {
  std::string digits = recipient ? digitsOf(*recipient) : std::string();
  // A recipient such as "abc" yields no digit and so falls back to the support line, exactly as an
  // absent recipient does.
  if (digits.empty()) digits = digitsOf(kSupportWhatsAppNumber);
  return std::string(kWhatsAppChatPrefix) + digits + "?text=" + encodeUriComponent(message);
}

}  // namespace lexora::documents
