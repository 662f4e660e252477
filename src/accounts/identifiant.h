#pragma once

#include <string>
#include <string_view>

namespace lexora::accounts {

// The form under which an identifiant is stored and compared: trimmed, NFKC,
// full Unicode case folding (the default mapping, not the Turkic one), NFKC
// again. "ИВАН" and "иван", "STRASSE" and "Straße", a full-width "ＩＶＡＮ"
// and "ivan" are one identifiant. Text that is not UTF-8 folds to "".
std::string foldIdentifiant(std::string_view typed);

// Whether two identifiants name the same account; an empty one never does.
bool sameIdentifiant(std::string_view left, std::string_view right);

}  // namespace lexora::accounts
