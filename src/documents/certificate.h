#pragma once

#include "core/result.h"
#include "documents/a4_document.h"

#include <nlohmann/json.hpp>

#include <string>

namespace lexora::documents {

// A module certificate or the diploma of the whole training, with the
// maker's brand rather than the organisation's identity.
enum class CertificateKind { Certificat, Diplome };

struct Certificate {
  CertificateKind kind = CertificateKind::Certificat;
  std::string apprenant;
  std::string module;  // the module's name; empty for the diploma
  int note = 0;
  std::string dateReussite;    // JJ/MM/AAAA
  std::string dateDelivrance;  // JJ/MM/AAAA
  std::string reference;
  std::string city = "Brazzaville";  // where the maker's manager signs
  Orientation orientation = Orientation::Portrait;
};

// The signature block's texts, above and below the signature and the stamp.
struct CertificateSignature {
  std::string place;     // "Fait à <city>, le <date of issue>"
  std::string forMaker;  // "POUR <brand>"
  std::string title;
  std::string name;
};

CertificateSignature certificateSignature(const Certificate& certificate);

// The body text differs between the screen, the PDF and the printed page.
enum class CertificateRendition { Viewer, Pdf, Print };

std::string certificateTitle(CertificateKind kind);
std::string certificateBody(const Certificate& certificate, CertificateRendition rendition);

// The two-column table of the PDF: label, value.
std::vector<std::pair<std::string, std::string>> certificateTable(const Certificate& certificate);

// "Certificat-TALMOR-<reference>.pdf" or "Diplome-TALMOR-<reference>.pdf".
std::string certificateFileName(const Certificate& certificate);

// What the viewer and the print rendition draw: every text already composed.
nlohmann::json certificateToJson(const Certificate& certificate);

// The certificate as a one-page PDF in its own layout, carrying the maker's
// logo, the manager's signature and the stamp.
Result<std::string> renderCertificatePdf(const Certificate& certificate);

}  // namespace lexora::documents
