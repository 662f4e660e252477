#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace lexora::training {

// The news journal built into the program: what each version brought,
// newest first, readable with no network.

enum class ChangeCategory { Nouveautes, Ameliorations, Corrections };

// "Nouveautés", "Améliorations", "Corrections".
std::string_view changeCategoryName(ChangeCategory category);

struct ChangeEntry {
  ChangeCategory categorie;
  std::string texte;
};

struct ChangeLogVersion {
  std::string version;
  std::string date;  // JJ/MM/AAAA
  std::string resume;
  std::vector<ChangeEntry> changements;
};

// The journal as shown: the newest version carries the number of the
// program that runs.
std::vector<ChangeLogVersion> changeLog(std::string_view runningVersion);

// [{version, date, resume, changements: [{categorie, texte}]}], newest first.
nlohmann::json changeLogJson(std::string_view runningVersion);

}  // namespace lexora::training
