/*
 * Builds the wording of a module certificate or an end-of-training diploma from a Certificate and
 * the application profile: the title, body text in three renditions, summary table, signature
 * block and file name. certificateToJson gathers all of these, with the three bodies and the
 * maker's brand details, into the single object the interface reads.
 */
#include "documents/certificate.h"

#include "core/profile.h"
#include "documents/whatsapp_link.h"

namespace lexora::documents {

namespace {

std::string applicationWithVersion() {
  const core::AppProfile& profile = core::appProfile();
  // Gives the name followed by its version in parentheses, so a profile named N at 2.1.0 gives "N
  // (v2.1.0)".
  return std::string(profile.nom) + " (v" + std::string(profile.version) + ")";
}

}  // namespace

std::string certificateTitle(CertificateKind kind) {
  return kind == CertificateKind::Diplome ? "DIPLÔME OFFICIEL TALMOR DE FIN DE FORMATION"
                                          : "CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE";
}

std::string certificateBody(const Certificate& certificate, CertificateRendition rendition) {
  const core::AppProfile& profile = core::appProfile();
  const std::string application(profile.nom);
  const std::string learner = "TALMOR certifie que " + certificate.apprenant;
  // The note as std::to_string writes it, followed by "/20".
  const std::string mark = std::to_string(certificate.note) + "/20";
  if (certificate.kind == CertificateKind::Diplome) {
    // Diplomas have two texts: a short one for the viewer, and one naming the application's
    // version that the PDF and print renditions share.
    if (rendition == CertificateRendition::Viewer) {
      return learner + " a réussi l'intégralité des 5 modules de formation officielle à l'utilisation de " +
             application + ".";
    }
    return learner +
           " a complété et réussi avec succès l'ensemble des 5 modules de la formation officielle à l'utilisation de "
           "l'application métier " +
           application + " (v" + std::string(profile.version) + ").";
  }
  const std::string module = "« " + certificate.module + " »";
  switch (rendition) {
    case CertificateRendition::Viewer:
      return learner + " a réussi le module " + module + " de " + application + " avec la note vérifiée de " + mark +
             ".";
    // Only the PDF text states the 14/20 pass mark.
    case CertificateRendition::Pdf:
      return learner + " a réussi avec succès le module " + module +
             " de la formation officielle à l'utilisation de " + application + ", avec la note vérifiée de " + mark +
             " (seuil requis : 14/20).";
    // Print, and any value outside the enumerators, fall through to the text after the switch.
    case CertificateRendition::Print:
      break;
  }
  return learner + " a réussi avec succès le module " + module + " de la formation officielle à l'utilisation de " +
         application + ", avec la note vérifiée de " + mark + ".";
}

std::vector<std::pair<std::string, std::string>> certificateTable(const Certificate& certificate) {
  // There are always three rows: the application, then the module with its note or the diploma's
  // full course, then both dates joined by " / ".
  std::vector<std::pair<std::string, std::string>> rows = {{"Application métier", applicationWithVersion()}};
  if (certificate.kind == CertificateKind::Diplome) {
    rows.emplace_back("Parcours validé", "Intégralité des 5 modules métier");
  } else {
    rows.emplace_back("Module validé", certificate.module + " — Note " + std::to_string(certificate.note) + "/20");
  }
  rows.emplace_back("Date de réussite / Date de délivrance",
                    certificate.dateReussite + " / " + certificate.dateDelivrance);
  return rows;
}

std::string certificateFileName(const Certificate& certificate) {
  // The reference is appended as given to the fixed diploma or certificate prefix, and ".pdf"
  // follows it.
  return (certificate.kind == CertificateKind::Diplome ? "Diplome-TALMOR-" : "Certificat-TALMOR-") +
         certificate.reference + ".pdf";
}

CertificateSignature certificateSignature(const Certificate& certificate) {
  // The place line joins the certificate's city and delivery date; the other lines come from core
  // constants.
  return {.place = "Fait à " + certificate.city + ", le " + certificate.dateDelivrance,
          .forMaker = "POUR " + std::string(core::makerBrand),
          .title = std::string(core::managerTitle),
          .name = std::string(core::managerName)};
}

nlohmann::json certificateToJson(const Certificate& certificate) {
  const bool diploma = certificate.kind == CertificateKind::Diplome;
  nlohmann::json table = nlohmann::json::array();
  // Each row becomes a two-element array [label, value] rather than an object, which keeps the
  // rows in order.
  for (const auto& [label, value] : certificateTable(certificate)) table.push_back({label, value});
  // Every body rendition is computed on each call, so the object carries the viewer, PDF and print
  // texts side by side.
  return {{"nature", diploma ? "diplome" : "certificat"},
          {"titre", certificateTitle(certificate.kind)},
          {"apprenant", certificate.apprenant},
          {"module", certificate.module},
          {"note", certificate.note},
          {"dateReussite", certificate.dateReussite},
          {"dateDelivrance", certificate.dateDelivrance},
          {"reference", certificate.reference},
          {"orientation", orientationName(certificate.orientation)},
          {"corps",
           {{"visionneuse", certificateBody(certificate, CertificateRendition::Viewer)},
            {"pdf", certificateBody(certificate, CertificateRendition::Pdf)},
            {"impression", certificateBody(certificate, CertificateRendition::Print)}}},
          {"tableau", std::move(table)},
          {"marque",
           {{"nom", core::makerBrand},
            {"slogan", core::makerSlogan},
            {"whatsapp", supportNumberForDisplay()},
            {"manager", core::managerName},
            {"titreManager", core::managerTitle},
            {"ville", certificate.city}}},
          {"fichier", certificateFileName(certificate)}};
}

}  // namespace lexora::documents
