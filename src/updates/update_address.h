#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lexora::updates {

// The one spelling of an update address that is both checked against the
// allow-lists and requested, so that no server can read it otherwise:
// "https://" (lower case), a host of lower-case letters, digits, dots and
// dashes with an optional port, then the path and the query. Percent-encoded
// unreserved characters are decoded (other escapes written in upper case),
// then the dot segments are removed as RFC 3986 does. Nullopt for anything
// else or anything ambiguous: another scheme, user information, a fragment,
// an encoded "/" or "\" in the path, a raw "\", a blank, a byte outside
// ASCII, a lone "%".
std::optional<std::string> normaliseAddress(std::string_view url);

// A redirection's Location resolved against the normalised address it came
// from (RFC 3986 reference resolution), then normalised; nullopt when it is
// empty or does not normalise.
std::optional<std::string> resolveAddress(std::string_view base, std::string_view location);

}  // namespace lexora::updates
