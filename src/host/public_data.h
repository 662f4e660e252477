#pragma once

#include "core/schema.h"

#include <nlohmann/json.hpp>

namespace lexora::host {

// What the interface needs before anyone signs in, as JSON: the constant
// definitions of this edition, never a stored value.

// {nom, finalite, identifiantPaquet, version, codeCourt, editeur, nouveautes}:
// the maker's identity and support line as shown, and the news journal.
nlohmann::json profileJson();

// A module without its examples: {id, nom, nomCourt, icone, table,
// objetCentral, champs, colonnes, triDefaut, indicateurs, documents}; each
// field carries the alignment of its list column.
nlohmann::json moduleJson(const core::ModuleDefinition& module);

// The five modules in their fixed order.
nlohmann::json modulesJson();

// {nom, code, indicatif, devise, deviseAffichee, mentionsDroite} in list
// order; mentionsDroite is the A4 header choosing the country writes.
nlohmann::json countriesJson();

}  // namespace lexora::host
