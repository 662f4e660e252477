#pragma once

#include "core/schema.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace lexora::core {

// What the record form shows for one field, for a given currency label.
struct FieldDescription {
  std::string label;         // libelle, "(currency)" for amounts, " *" when required
  std::string labelComplet;  // the libelle itself
  std::string placeholder;
  std::string hint;
  std::string tooltip;          // the label's tooltip: libelle, " — ", hint
  double largeurEmEstimee = 0;  // estimated width of `label`
  bool compatibleDemiColonne = false;
  bool compatibleTiersColonne = false;
};

// The sample number shown in the placeholder of telephone fields.
inline constexpr std::string_view kSampleTelephone = "+242 06 123 45 67";

FieldDescription describeField(const FieldDefinition& field, std::string_view currency);

// The estimated display width of a label, in em-like units, to two decimals.
double estimatedLabelWidth(std::string_view label);

// Wide screens (768 px and more): fields share rows by weight.
enum class WidthProfile { PleineLargeur, Etendu, Genereux, Modere, Compact };

std::string_view widthProfileName(WidthProfile profile);  // "pleine_largeur", ...
int baseWeight(WidthProfile profile);

WidthProfile widthProfile(const FieldDefinition& field);

struct WidePlacement {
  std::string_view cle;
  WidthProfile profil = WidthProfile::Genereux;
  int poidsBase = 0;
  int ligneIndex = 0;   // from 0, in form order
  int pourcentage = 0;  // share of the row; a row's shares total 100
};

// One placement per field, in the order given.
std::vector<WidePlacement> placeFields(const std::vector<FieldDefinition>& fields);

// Phones (below 640 px).
enum class PhoneWidth { Full, Half, Third };

std::string_view phoneWidthName(PhoneWidth width);  // "full", "half", "third"

// One width per field, in the order given.
std::vector<PhoneWidth> phoneWidths(const std::vector<FieldDefinition>& fields, std::string_view currency);

// Everything the interface needs to lay out a module's form, one entry per
// field in form order under "champs": the description's members, the wide
// placement's (`profil`, `poidsBase`, `ligneIndex`, `pourcentage`) and
// `largeurTelephone`.
nlohmann::json formModelJson(const ModuleDefinition& module, std::string_view currency);

}  // namespace lexora::core
