/*
 * Maps the document enums to their interface names and French labels, gives the fixed page
 * geometry for each orientation, and turns an A4Document into the JSON the interface reads.
 * documentToJson writes the required members directly. It delegates the organisation block to
 * identityToJson and each section to sectionToJson, and adds optional members and lists only when
 * they are present or non-empty.
 */
#include "documents/a4_document.h"

namespace lexora::documents {

std::string_view orientationName(Orientation orientation) {
  // Any value other than Landscape reads as portrait, while parseOrientation accepts only the two
  // exact lower-case names.
  return orientation == Orientation::Landscape ? "landscape" : "portrait";
}

std::optional<Orientation> parseOrientation(std::string_view name) {
  if (name == "portrait") return Orientation::Portrait;
  if (name == "landscape") return Orientation::Landscape;
  return std::nullopt;
}

std::string_view orientationLongLabel(Orientation orientation) {
  return orientation == Orientation::Landscape ? "Paysage (A4 horizontal)" : "Portrait (A4 vertical)";
}

std::string_view orientationShortLabel(Orientation orientation) {
  return orientation == Orientation::Landscape ? "Paysage" : "Portrait";
}

std::string_view orientationFooterLabel(Orientation orientation) {
  return orientation == Orientation::Landscape ? "A4 Paysage" : "A4 Portrait";
}

std::string_view documentKindName(DocumentKind kind) {
  // Fiche, and any value outside the enumerators, end up as "fiche" after the switch.
  switch (kind) {
    case DocumentKind::Liste:
      return "liste";
    case DocumentKind::Vierge:
      return "vierge";
    case DocumentKind::Fiche:
      break;
  }
  return "fiche";
}

std::optional<DocumentKind> parseDocumentKind(std::string_view name) {
  // Goes through documentKindName, so a parsed name always round-trips to the same text.
  for (DocumentKind kind : {DocumentKind::Fiche, DocumentKind::Liste, DocumentKind::Vierge}) {
    if (documentKindName(kind) == name) return kind;
  }
  return std::nullopt;
}

const PageGeometry& pageGeometry(Orientation orientation) {
  // Fields follow PageGeometry order, and 595.28 by 841.89 points is A4. Landscape swaps the page
  // and viewer sizes and changes the column, field, font and row limits.
  static constexpr PageGeometry portrait{595.28, 841.89, 539, 28, 12, 6, 5, 9, 794, 1123, 18, 2};
  static constexpr PageGeometry landscape{841.89, 595.28, 786, 28, 10, 9, 8, 8.5, 1123, 794, 12, 3};
  // Both objects are static, so the returned reference stays valid for the life of the program.
  return orientation == Orientation::Landscape ? landscape : portrait;
}

namespace {

using Json = nlohmann::json;

Json identityToJson(const DocumentIdentity& identity) {
  Json out = {{"nomOrganisme", identity.nomOrganisme},
              {"niveaux", identity.niveaux},
              {"mentionsDroite", identity.mentionsDroite},
              {"afficherLogo", identity.afficherLogo},
              {"apposerSignature", identity.apposerSignature},
              {"apposerCachet", identity.apposerCachet},
              {"villeSignature", identity.villeSignature},
              {"signataireFonction", identity.signataireFonction},
              {"signataireTitre", identity.signataireTitre},
              {"signataireNom", identity.signataireNom},
              {"devise", identity.devise}};
  // An image URL is written only when its flag is set and the URL is not empty, so a hidden image
  // never reaches the JSON.
  if (identity.afficherLogo && !identity.logoDataUrl.empty()) out["logoDataUrl"] = identity.logoDataUrl;
  if (identity.apposerSignature && !identity.signatureDataUrl.empty()) {
    out["signatureDataUrl"] = identity.signatureDataUrl;
  }
  if (identity.apposerCachet && !identity.cachetDataUrl.empty()) out["cachetDataUrl"] = identity.cachetDataUrl;
  return out;
}

Json sectionToJson(const DocumentSection& section) {
  Json out = {{"titre", section.titre}, {"paragraphes", section.paragraphes}};
  // SectionFrame::None leaves `encadre` out; `points` and `tableau` are likewise written only when
  // present.
  if (section.encadre != SectionFrame::None) {
    out["encadre"] = section.encadre == SectionFrame::Juridique ? "juridique" : "simple";
  }
  if (!section.points.empty()) out["points"] = section.points;
  if (section.tableau) {
    out["tableau"] = {{"entetes", section.tableau->entetes}, {"lignes", section.tableau->lignes}};
  }
  return out;
}

}  // namespace

Json documentToJson(const A4Document& document) {
  Json out = {{"titre", document.titre},
              {"dateDocument", document.dateDocument},
              {"structure", identityToJson(document.structure)},
              {"orientation", orientationName(document.orientation)},
              {"typeDocument", documentKindName(document.typeDocument)},
              {"entetes", document.entetes},
              {"lignes", document.lignes},
              {"densiteTableau", densityName(document.densiteTableau)},
              {"signable", document.signable}};
  // Each optional member is added only when set, so its key is absent rather than null.
  if (document.sousTitre) out["sousTitre"] = *document.sousTitre;
  if (document.reference) out["reference"] = *document.reference;
  if (document.mentionSommeEnLettres) out["mentionSommeEnLettres"] = *document.mentionSommeEnLettres;
  if (document.ligneTotaux) out["ligneTotaux"] = *document.ligneTotaux;
  if (!document.pairesFiche.empty()) {
    Json pairs = Json::array();
    for (const DocumentPair& pair : document.pairesFiche) {
      // Each pair becomes an object rather than a two-element array, because every entry of the
      // brace list is a key-value pair.
      pairs.push_back({{"libelle", pair.libelle},
                       {"valeur", pair.valeur},
                       {"estMontant", pair.estMontant},
                       {"pleineLargeur", pair.pleineLargeur}});
    }
    out["pairesFiche"] = std::move(pairs);
  }
  if (!document.alignements.empty()) {
    Json alignments = Json::array();
    for (Alignment alignment : document.alignements) alignments.push_back(core::alignmentName(alignment));
    out["alignements"] = std::move(alignments);
  }
  if (!document.alignementsEntetes.empty()) {
    Json headings = Json::array();
    for (const CellAlignment& cell : document.alignementsEntetes) headings.push_back(cellAlignmentToJson(cell));
    out["alignementsEntetes"] = std::move(headings);
  }
  if (!document.alignementsCellules.empty()) {
    // Most cells align as their column: those are left null (a row of them
    // null), which keeps a long list's JSON a fraction of its size.
    Json rows = Json::array();
    for (const auto& row : document.alignementsCellules) {
      Json cells = Json::array();
      bool own = false;
      for (std::size_t column = 0; column < row.size(); ++column) {
        // This is the fallback a cell must match to be left null: its column's entry in
        // alignements, or Left past the end of that list, with Middle vertically and the table
        // density as padding.
        const CellAlignment fallback{
            .h = column < document.alignements.size() ? document.alignements[column] : Alignment::Left,
            .v = VerticalAlignment::Middle,
            .pad = document.densiteTableau};
        if (row[column] == fallback) {
          cells.push_back(nullptr);
        } else {
          cells.push_back(cellAlignmentToJson(row[column]));
          own = true;
        }
      }
      // For example, with alignements {Left, Right} and Normal density, a row [Left/Middle/Normal,
      // Right/Top/Normal] writes [null, {…}], while a row matching both columns writes a single
      // null instead of [null, null].
      rows.push_back(own ? std::move(cells) : Json());
    }
    out["alignementsCellules"] = std::move(rows);
  }
  if (!document.sections.empty()) {
    Json sections = Json::array();
    for (const DocumentSection& section : document.sections) sections.push_back(sectionToJson(section));
    out["sections"] = std::move(sections);
  }
  return out;
}

}  // namespace lexora::documents
