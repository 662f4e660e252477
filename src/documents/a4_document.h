#pragma once

#include "documents/table_alignment.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexora::documents {

// Every printable output is one A4Document: built fresh next to the data for
// each preview, print or save, never stored. The viewer and the print
// rendition draw its JSON; the PDF writer draws the same object.

enum class Orientation { Portrait, Landscape };
enum class DocumentKind { Fiche, Liste, Vierge };
enum class SectionFrame { None, Simple, Juridique };

std::string_view orientationName(Orientation orientation);  // "portrait", "landscape"
std::optional<Orientation> parseOrientation(std::string_view name);
std::string_view orientationLongLabel(Orientation orientation);    // "Portrait (A4 vertical)"
std::string_view orientationShortLabel(Orientation orientation);   // "Portrait"
std::string_view orientationFooterLabel(Orientation orientation);  // "A4 Portrait"

std::string_view documentKindName(DocumentKind kind);  // "fiche", "liste", "vierge"
std::optional<DocumentKind> parseDocumentKind(std::string_view name);

struct PageGeometry {
  double widthPt;
  double heightPt;
  double usableWidthPt;  // largeurUtilePt
  double marginPt;       // margePt
  double printMarginMm;  // margeCssMm
  std::size_t maxColumns;       // maxColonnes of a module list
  std::size_t maxBlankFields;   // maxChampsVierge
  double baseFontPt;            // taillePolicePt
  int viewerWidthPx;
  int viewerHeightPx;
  std::size_t viewerRowsPerPage;
  std::size_t pairColumns;
};

const PageGeometry& pageGeometry(Orientation orientation);

// What the header and the signature block print of the organisation
// settings. Images are data URLs, empty when not to be shown.
struct DocumentIdentity {
  std::string nomOrganisme;
  std::vector<std::string> niveaux;
  std::string mentionsDroite;
  bool afficherLogo = false;
  std::string logoDataUrl;
  bool apposerSignature = false;
  std::string signatureDataUrl;
  bool apposerCachet = false;
  std::string cachetDataUrl;
  std::string villeSignature;
  std::string signataireFonction;
  std::string signataireTitre;
  std::string signataireNom;
  std::string devise;
};

struct DocumentPair {
  std::string libelle;
  std::string valeur;  // already formatted for display
  bool estMontant = false;
  bool pleineLargeur = false;
};

struct SectionTable {
  std::vector<std::string> entetes;
  std::vector<std::vector<std::string>> lignes;
};

struct DocumentSection {
  std::string titre;
  SectionFrame encadre = SectionFrame::None;
  std::vector<std::string> paragraphes;
  std::vector<std::string> points;
  std::optional<SectionTable> tableau;
};

struct A4Document {
  std::string titre;
  std::optional<std::string> sousTitre;
  std::optional<std::string> reference;
  std::string dateDocument;  // JJ/MM/AAAA
  DocumentIdentity structure;
  Orientation orientation = Orientation::Portrait;
  DocumentKind typeDocument = DocumentKind::Fiche;
  std::vector<DocumentPair> pairesFiche;
  std::optional<std::string> mentionSommeEnLettres;
  std::vector<std::string> entetes;  // empty: no table
  std::vector<std::vector<std::string>> lignes;
  std::optional<std::vector<std::string>> ligneTotaux;
  std::vector<Alignment> alignements;              // per column, may be empty
  std::vector<CellAlignment> alignementsEntetes;   // per column, may be empty
  std::vector<std::vector<CellAlignment>> alignementsCellules;  // per row, may be empty
  Density densiteTableau = Density::Normal;
  std::vector<DocumentSection> sections;
  bool signable = true;
};

// The document as the interface reads it. Optional members are left out
// when absent; `structure` carries the members of DocumentIdentity, the
// image data URLs only when they are to be shown; `encadre` is left out for
// SectionFrame::None, else "simple" or "juridique". In `alignementsCellules`
// a cell aligned as its column's fallback (its `alignements` entry else left,
// middle, `densiteTableau`) is null, and a row of such cells null.
nlohmann::json documentToJson(const A4Document& document);

}  // namespace lexora::documents
