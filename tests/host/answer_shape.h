/*
 * Validates a host answer against the shape language of the API cases, recursing on the shape. A
 * string shape names either a basic type or a named shape looked up in types. An object shape is
 * read by the first of its keys found, checked in a fixed order: membres, liste, dictionnaire, ou,
 * valeurs, motif, texteJson. Each recursive call extends the path, with .member for object members
 * and [i] for list items, so the search stops at the first failure and names where it sits.
 */
#pragma once

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <regex>
#include <string>

namespace lexora::testing {

// Checks a host answer against a shape of tests/vectors/host_api.json (the
// interface's decoders are checked against the same shapes). `types` holds
// the named shapes. Answers where the value first differs from its shape, as
// a path ("resultat.comptes[0].actif"), or nothing when it matches.
inline std::optional<std::string> shapeMismatch(const nlohmann::json& value, const nlohmann::json& shape,
                                                const nlohmann::json& types, const std::string& path = "resultat") {
  using nlohmann::json;
  if (shape.is_string()) {
    const std::string name = shape.get<std::string>();
    bool fits = false;
    // Any other name is a named shape; types.at throws out_of_range when the name is missing from
    // types.
    if (name == "texte") fits = value.is_string();
    else if (name == "booleen") fits = value.is_boolean();
    else if (name == "entier") fits = value.is_number_integer();
    else if (name == "nombre") fits = value.is_number();
    else if (name == "null") fits = value.is_null();
    else if (name == "objet") fits = value.is_object();
    else if (name == "valeur") fits = true;
    else return shapeMismatch(value, types.at(name), types, path);
    if (fits) return std::nullopt;
    return path + " (" + name + " attendu)";
  }
  if (shape.contains("membres")) {
    // Required members are checked first, then facultatifs members only when present. Members the
    // shape does not list are accepted.
    if (!value.is_object()) return path + " (objet attendu)";
    for (const auto& [member, memberShape] : shape.at("membres").items()) {
      if (!value.contains(member)) return path + "." + member + " (absent)";
      if (auto found = shapeMismatch(value.at(member), memberShape, types, path + "." + member)) return found;
    }
    const json optional = shape.value("facultatifs", json::object());
    for (const auto& [member, memberShape] : optional.items()) {
      if (!value.contains(member)) continue;
      if (auto found = shapeMismatch(value.at(member), memberShape, types, path + "." + member)) return found;
    }
    return std::nullopt;
  }
  if (shape.contains("liste")) {
    if (!value.is_array()) return path + " (liste attendue)";
    // taille, when given, fixes the length before any item is checked.
    if (shape.contains("taille") && value.size() != shape.at("taille").get<std::size_t>()) {
      return path + " (taille " + shape.at("taille").dump() + " attendue)";
    }
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (auto found = shapeMismatch(value[i], shape.at("liste"), types, path + "[" + std::to_string(i) + "]")) {
        return found;
      }
    }
    return std::nullopt;
  }
  if (shape.contains("dictionnaire")) {
    if (!value.is_object()) return path + " (objet attendu)";
    for (const auto& [member, item] : value.items()) {
      if (auto found = shapeMismatch(item, shape.at("dictionnaire"), types, path + "." + member)) return found;
    }
    return std::nullopt;
  }
  if (shape.contains("ou")) {
    const auto& choices = shape.at("ou");
    // The value fits when any choice fits. The inner mismatch paths are dropped, and the message
    // lists every choice.
    const bool fits = std::any_of(choices.begin(), choices.end(), [&](const json& choice) {
      return !shapeMismatch(value, choice, types, path).has_value();
    });
    if (fits) return std::nullopt;
    return path + " (" + choices.dump() + " attendu)";
  }
  if (shape.contains("valeurs")) {
    const auto& allowed = shape.at("valeurs");
    if (std::find(allowed.begin(), allowed.end(), value) != allowed.end()) return std::nullopt;
    return path + " (" + allowed.dump() + " attendu)";
  }
  if (shape.contains("motif")) {
    // regex_search matches anywhere in the text unless the pattern anchors itself, and the regex
    // is built anew on each call.
    if (value.is_string() && std::regex_search(value.get<std::string>(), std::regex(shape.at("motif").get<std::string>()))) {
      return std::nullopt;
    }
    return path + " (texte de motif " + shape.at("motif").get<std::string>() + " attendu)";
  }
  if (shape.contains("texteJson")) {
    if (!value.is_string()) return path + " (texte JSON attendu)";
    // Parsing without exceptions yields a discarded value on bad text, which is reported as a
    // mismatch instead of throwing.
    const json parsed = json::parse(value.get<std::string>(), nullptr, false);
    if (parsed.is_discarded()) return path + " (texte JSON attendu)";
    // The (JSON) suffix marks that the rest of the path lies inside the decoded text.
    return shapeMismatch(parsed, shape.at("texteJson"), types, path + "(JSON)");
  }
  return path + " (forme inconnue dans la description : " + shape.dump() + ")";
}

}  // namespace lexora::testing
