/*
 * Builds the printable certificate of one module and the final diploma from the learner's stored
 * training results. A module certificate falls back to fixed defaults when no row is stored; the
 * diploma requires a passing mark in every module and keeps a given reference only when it has the
 * diploma form.
 */
#include "training/certificates.h"

#include "core/dates.h"
#include "core/profile.h"
#include "training/quiz.h"
#include "training/training_results.h"

#include <algorithm>

namespace lexora::training {

namespace {

// Accepts exactly "DIPL-", the short code, "-" and four digits, the shape diplomaReference
// produces; a 10-character prefix thus needs a 14-character reference.
bool isDiplomaReference(std::string_view reference) {
  const std::string prefix = "DIPL-" + std::string(core::appProfile().codeCourt) + "-";
  if (reference.size() != prefix.size() + 4 || !reference.starts_with(prefix)) return false;
  return std::all_of(reference.begin() + static_cast<std::ptrdiff_t>(prefix.size()), reference.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

Result<documents::Certificate> moduleCertificate(store::RecordStore& store, const std::string& learner,
                                                 const core::ModuleDefinition& module,
                                                 documents::Orientation orientation, core::TimePoint now) {
  // A store failure propagates; an absent row succeeds with an empty optional and selects the
  // defaults below.
  auto stored = readResult(store, learner, module.id);
  if (!stored) return stored.failure();
  const std::string today = core::businessDate(now);
  const std::optional<TrainingResult>& result = *stored;
  // Without a stored row the default reference has no four-digit suffix, unlike the references
  // certificateReference gives stored rows.
  return documents::Certificate{
      .kind = documents::CertificateKind::Certificat,
      .apprenant = learner,
      .module = std::string(module.nom),
      .note = result ? result->note : 16,
      .dateReussite = result && result->dateReussite ? *result->dateReussite : today,
      .dateDelivrance = result && result->dateDelivrance ? *result->dateDelivrance : today,
      .reference = result ? result->reference
                          : "CERT-" + std::string(core::appProfile().codeCourt) + "-" + moduleCode(module.id),
      .orientation = orientation};
}

Result<documents::Certificate> diploma(store::RecordStore& store, const std::string& learner,
                                       const std::optional<std::string>& reference,
                                       documents::Orientation orientation, core::TimePoint now) {
  auto results = readResults(store, learner);
  if (!results) return results.failure();
  for (const core::ModuleDefinition& module : core::modules()) {
    // Passing is judged by the mark alone, without the row's state, and any row of the module with
    // 14 or more counts.
    const bool passed = std::any_of(results->begin(), results->end(), [&](const TrainingResult& result) {
      return result.moduleId == module.id && result.note >= kPassMark;
    });
    if (!passed) return Error{"Diplôme indisponible : les 5 modules doivent d'abord atteindre 14/20."};
  }
  const std::string today = core::businessDate(now);
  // A well-formed reference the viewer showed is kept so the printed diploma matches it; otherwise
  // a new one is drawn from the clock.
  return documents::Certificate{
      .kind = documents::CertificateKind::Diplome,
      .apprenant = learner,
      .dateReussite = today,
      .dateDelivrance = today,
      .reference = reference && isDiplomaReference(*reference) ? *reference : diplomaReference(now),
      .orientation = orientation};
}

}  // namespace lexora::training
