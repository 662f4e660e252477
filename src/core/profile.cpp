/*
 * Holds the edition's constant profile and derives the names built from it: the update slug, the
 * record store name and the save folder. Each of these reads appProfile() and works byte by byte,
 * treating only ASCII letters and digits as kept characters.
 */
#include "core/profile.h"

namespace lexora::core {
namespace {

bool isAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool startsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (asciiLower(text[i]) != asciiLower(prefix[i])) return false;
  }
  return true;
}

// Base letters of U+00C0..U+00FF, the accented letters of French and its
// neighbours; '.' marks a letter with no plain form (Æ, ß, ...), which the
// folder-name filter then drops like any other punctuation.
constexpr std::string_view latin1BaseLetters =
    "AAAAAA.CEEEEIIII.NOOOOO..UUUUY.."
    "aaaaaa.ceeeeiiii.nooooo..uuuuy.y";
// There are sixty-four entries, one for each value of a UTF-8 continuation byte (0x80..0xBF), so
// the lookup in applicationFolderName never reads past the table.
static_assert(latin1BaseLetters.size() == 0x40);

bool isFolderNameChar(char c) { return isAsciiAlnum(c) || c == ' ' || c == '_' || c == '-'; }

}  // namespace

const AppProfile& appProfile() {
  // This is a function-local static, built once on the first call; the language makes that first
  // call safe from several threads.
  static const AppProfile profile{
      .nom = "TALMOR Lexora Pro",
      .finalite =
          "Avocat inscrit au barreau exerçant seul, traitant des dossiers de droit de la "
          "famille, foncier, pénal et des consultations pour des particuliers : suivi complet "
          "des dossiers contentieux, rôle des audiences et délais de procédure, registre des "
          "consultations juridiques, conventions d'honoraires et provisions, ainsi que "
          "l'inventaire des conclusions, actes et pièces.",
      .identifiantPaquet = "com.talmor.lexora",
      .version = LEXORA_VERSION,
      .codeCourt = "LEX",
      // The maker's update-signing keys, the one in use then its spare; the
      // private halves never enter the repository.
      .clesPubliquesBase64Url = {"IAXHP7jVUnpeW_hc2q76ibK1IPgp9wfHk5pxYXboMII",
                                 "1ceB0DVTXJ2mTJnLDElkJ0nNTdk6QrrHIPg_6AvUqy0"},
  };
  return profile;
}

std::string updateSlug() {
  std::string_view id = appProfile().identifiantPaquet;
  constexpr std::string_view makerPrefix = "com.talmor.";
  // The prefix is matched ignoring ASCII case but removed by its length, so an identifier without
  // the prefix is slugged whole.
  if (startsWithIgnoringAsciiCase(id, makerPrefix)) id.remove_prefix(makerPrefix.size());

  std::string slug;
  bool inSeparatorRun = false;
  for (const char c : id) {
    if (isAsciiAlnum(c)) {
      slug.push_back(asciiLower(c));
      inSeparatorRun = false;
    } else if (!inSeparatorRun) {
      slug.push_back('-');
      inSeparatorRun = true;
    }
  }
  return slug;
}

std::string storeName() {
  std::string name = "talmor_";
  // Unlike the slug, each non-alphanumeric byte becomes its own '_' and no prefix is removed, so
  // the name keeps the full identifier after "talmor_".
  for (const char c : appProfile().identifiantPaquet) name.push_back(isAsciiAlnum(c) ? c : '_');
  return name;
}

std::string applicationFolderName() {
  const std::string_view nom = appProfile().nom;
  std::string folder;
  for (std::size_t i = 0; i < nom.size(); ++i) {
    char c = nom[i];
    // A two-byte UTF-8 sequence starting with 0xC3 encodes U+00C0..U+00FF.
    const bool latin1Letter = static_cast<unsigned char>(c) == 0xC3 && i + 1 < nom.size() &&
                              (static_cast<unsigned char>(nom[i + 1]) & 0xC0) == 0x80;
    // The continuation byte minus 0x80 indexes the table. Any other non-ASCII byte, or a 0xC3 with
    // no continuation after it, fails isFolderNameChar and is dropped.
    if (latin1Letter) c = latin1BaseLetters[static_cast<unsigned char>(nom[++i]) - 0x80];
    if (isFolderNameChar(c)) folder.push_back(c);
  }

  const auto first = folder.find_first_not_of(' ');
  // Only blanks at the two ends are trimmed, and blanks inside stay. A name with nothing left
  // falls back to the maker's brand, which keeps the folder name non-empty.
  if (first == std::string::npos) return std::string(makerBrand);
  return folder.substr(first, folder.find_last_not_of(' ') - first + 1);
}

}  // namespace lexora::core
