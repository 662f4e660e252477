#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexora::core {

enum class FieldType { Texte, Date, Select, Statut, Montant, Entier, Textarea, Calcule };

// The stored name of a field type ("texte", "date", ...).
std::string_view fieldTypeName(FieldType type);

// Value proposed when a record is created.
enum class AutoRule { None, Code, Today };

// The one formula shape of computed fields: max(0, minuend - subtrahend),
// each operand read as a number, 0 when empty or not a number.
struct ComputedFormula {
  std::string_view minuend;
  std::string_view subtrahend;
};

struct FieldDefinition {
  std::string_view cle;
  std::string_view libelle;
  FieldType type = FieldType::Texte;
  bool obligatoire = false;
  bool court = false;
  AutoRule autoRule = AutoRule::None;
  std::string_view codePrefix;  // with AutoRule::Code
  std::vector<std::string_view> options;
  std::optional<ComputedFormula> calcule;
};

enum class IndicatorKind { CountAll, CountStatus, SumAmount };

struct IndicatorDefinition {
  std::string_view libelle;
  bool estMontant = false;
  IndicatorKind kind = IndicatorKind::CountAll;
  std::string_view statusOption;  // with CountStatus
  std::string_view sumField;      // with SumAmount
};

struct DocumentKind {
  std::string_view id;
  std::string_view nom;
  std::string_view format = "A4";
  bool signable = true;
};

struct DefaultSort {
  std::string_view colonne;
  std::string_view sens;  // "asc" or "desc"
};

struct ModuleDefinition {
  std::string_view id;
  std::string_view nom;
  std::string_view nomCourt;
  std::string_view icone;
  std::string_view table;
  std::string_view objetCentral;
  std::vector<FieldDefinition> champs;
  std::vector<std::string_view> colonnes;
  DefaultSort triDefaut;
  std::vector<IndicatorDefinition> indicateurs;
  std::vector<DocumentKind> documents;
  std::vector<nlohmann::json> exemples;  // partial records, computed fields left out

  const FieldDefinition* field(std::string_view key) const;
  const FieldDefinition* statusField() const;  // the first field of type statut
};

// The five modules, in their fixed order.
const std::vector<ModuleDefinition>& modules();
const ModuleDefinition* moduleById(std::string_view id);
const ModuleDefinition* moduleByTable(std::string_view table);
bool isModuleTable(std::string_view table);

}  // namespace lexora::core
