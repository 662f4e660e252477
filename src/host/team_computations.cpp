/*
 * Answers collaborators' computation requests through a fixed table of named computations, each
 * listing the arguments it expects and a function run over a CommandCall. runTeamComputation finds
 * the entry by name and reloads the caller's account from the store. It then checks the body
 * against the entry's arguments, forces training records off, and runs the function. Any Error
 * becomes an HTTP refusal with the status for its kind. JSON results go back as they are, while
 * pdf and csv answers go back as file downloads.
 */
#include "host/team_computations.h"

#include "accounts/accounts.h"
#include "accounts/roles.h"
#include "core/json_members.h"
#include "host/document_requests.h"
#include "host/host_commands.h"
#include "host/host_commands_documents.h"
#include "host/host_commands_records.h"
#include "host/host_commands_whatsapp.h"
#include "host/json_replies.h"
#include "host/public_data.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace lexora::host {

namespace {

using Answer = Result<http::HttpResponse>;

// One row of the dispatch table: the name matched against the request, the argument specs checked
// before the call, and a plain function pointer that builds the answer.
struct Computation {
  std::string_view name;
  std::vector<ArgumentSpec> arguments;
  Answer (*run)(const CommandCall& call);
};

Answer jsonAnswer(const Result<Json>& result) {
  if (!result) return result.failure();
  return success(*result);
}

http::HttpResponse download(std::string bytes, std::string_view type, std::string_view fileName) {
  return {.status = 200,
          .contentType = std::string(type),
          .body = std::move(bytes),
          .extraHeaders = {{"Content-Disposition", http::attachmentDisposition(fileName)}}};
}

Answer context(const CommandCall& call) {
  // The rights come from the role of the account just reloaded from the store, so a role changed
  // on the principal applies from the next request.
  const auto rights = accounts::permissionsForRole(core::textMember(*call.account, "role"));
  return success({{"profil", profileJson()},
                  {"modules", modulesJson()},
                  {"pays", countriesJson()},
                  {"permissions", accounts::permissionsJson(rights)}});
}

// Collaborators print what the records and the journal hold; documents about
// the principal itself stay on the principal.
Status sharedDocument(const CommandCall& call) {
  constexpr std::array<std::string_view, 4> shared = {"module", "synthese", "journal", "guide"};
  // Only these four names pass. Any other value, empty included, is refused before anything is
  // composed or rendered.
  if (std::find(shared.begin(), shared.end(), textArgument(call, "document")) != shared.end()) return Done{};
  return Error{"Document inconnu : module, synthese, journal ou guide attendu."};
}

Answer document(const CommandCall& call) {
  if (auto shared = sharedDocument(call); !shared) return shared.failure();
  return jsonAnswer(composeDocumentCommand(call));
}

// The bytes the principal saves for the same request, under the same name.
Answer pdf(const CommandCall& call) {
  if (auto shared = sharedDocument(call); !shared) return shared.failure();
  auto rendered = renderRequestedPdf(call, PdfAction::Save);
  if (!rendered) return rendered.failure();
  RenderedPdf& file = rendered.value();
  return download(std::move(file.bytes), "application/pdf", file.fileName);
}

Answer csv(const CommandCall& call) {
  auto exported = requestedCsv(call, false);
  if (!exported) return exported.failure();
  CsvExport& file = exported.value();
  return download(std::move(file.text), "text/csv; charset=utf-8", file.fileName);
}

const std::vector<Computation>& computations() {
  using enum ArgumentType;
  // Built once, on first use, as a function-local static. Lookups scan it in order, so the first
  // entry with a matching name is the one run. "document" and "pdf" take the same arguments.
  static const std::vector<Computation> table = {
      {"contexte", {}, context},
      {"modele_formulaire",
       {{"moduleId", Text}, {.name = "devise", .type = Text, .required = false}},
       [](const CommandCall& call) { return jsonAnswer(readFormModel(call)); }},
      {"document", documentRequestArguments(), document},
      {"pdf", documentRequestArguments(), pdf},
      {"csv", {{"moduleId", Text}, {"ids", TextList}}, csv},
      {"whatsapp",
       {{"moduleId", Text}, {"id", Text}},
       [](const CommandCall& call) { return jsonAnswer(recordWhatsAppLink(call)); }},
  };
  return table;
}

// The account as the store holds it now: a revocation on the principal
// counts before the server hears of it.
Result<Json> currentAccount(store::RecordStore& store, const Json& accepted) {
  auto stored = store.readOne("comptes", core::textMember(accepted, "id"));
  if (!stored) return stored.failure();
  // A successful read with no value means no row has that id; this is refused as Unauthorized
  // rather than as a store failure.
  if (!stored.value()) return Error{"Compte collaborateur introuvable.", ErrorKind::Unauthorized};
  if (!core::flagMember(*stored.value(), "actif")) {
    return Error{"Ce compte a été révoqué par le Propriétaire.", ErrorKind::Unauthorized};
  }
  Json account = std::move(*stored.value());
  return account;
}

http::HttpResponse refusalOf(const Error& error) { return refusal(http::httpStatusFor(error.kind), error.message); }

}  // namespace

http::HttpResponse runTeamComputation(HostServices& services, const team::TeamComputation& computation) {
  const auto& table = computations();
  const auto found = std::find_if(table.begin(), table.end(),
                                  [&](const Computation& entry) { return entry.name == computation.name; });
  // An unknown name is answered with 404 before the account is read, so the store is not touched
  // for it.
  if (found == table.end()) return refusal(404, team::kUnknownComputation);
  auto account = currentAccount(services.store, computation.account);
  if (!account) return refusalOf(account.failure());
  // Arguments are checked after the account, so a revoked collaborator gets the account refusal
  // even when the arguments are malformed.
  if (auto refused = argumentRefusal(found->arguments, computation.body)) return refusalOf(*refused);

  Json arguments = computation.body;
  // Training records live on each device; the principal's are never shown.
  arguments["entrainement"] = false;
  // The reloaded account becomes the call's caller; context reads the role from it through
  // call.account.
  const std::optional<Json> caller = std::move(account).value();
  // No interface session: the server checked the team session.
  const std::string session;
  auto answer = found->run({services, arguments, caller, session});
  // An Error from the computation becomes a refusal carrying its message and the HTTP status for
  // its kind.
  if (!answer) return refusalOf(answer.failure());
  return std::move(answer).value();
}

}  // namespace lexora::host
