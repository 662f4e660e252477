/*
 * Keeps the journal as a hash chain stored as JSON rows. Each entry's hash_courant is the Sha256
 * hex digest of its hash_precedent and five fields joined by '|', and its hash_precedent is the
 * newest entry's hash_courant, or kGenesisHash for the first entry. appendJournalEntry reads the
 * newest entry through kLastEntry, derives the timestamp and the hash, then inserts the entry
 * under a random id. verifyJournalChain replays the rows through kChain and recomputes every link.
 * Both queries must sort by horodatage then cle, or the entry appended last would not be the one
 * the check reads last.
 */
#include "store/journal.h"

#include "core/json_members.h"
#include "security/hashing.h"
#include "security/random.h"

#include <array>

namespace lexora::store {

namespace {

// Newest first under the same order kChain walks: latest horodatage, ties broken by the highest
// cle, so this row is the one kChain yields last.
const std::string kLastEntry =
    "SELECT json_extract(donnees, '$.horodatage'), json_extract(donnees, '$.hash_courant') "
    "FROM journal ORDER BY json_extract(donnees, '$.horodatage') DESC, cle DESC LIMIT 1";

const std::string kInsertEntry = "INSERT INTO journal (cle, donnees) VALUES (?1, ?2)";

const std::string kChain =
    "SELECT donnees FROM journal ORDER BY json_extract(donnees, '$.horodatage'), cle";

// The chained members of an entry, in hashing order, then its own hash.
constexpr std::array<std::string_view, 7> kChainedMembers = {
    "hash_precedent", "horodatage", "utilisateur", "action", "cible", "details", "hash_courant"};

// hash_courant of the six chained values, fed without building the text.
std::string chainedHash(security::Sha256& sha, std::string_view hashPrecedent,
                        std::string_view horodatage, std::string_view utilisateur,
                        std::string_view action, std::string_view cible, std::string_view details) {
  // The fields and their order here are what verifyJournalChain recomputes from the stored
  // members; changing either breaks the check of every existing entry.
  sha.add(hashPrecedent).add("|").add(horodatage).add("|").add(utilisateur).add("|");
  sha.add(action).add("|").add(cible).add("|").add(details);
  return sha.hexDigest();
}

}  // namespace

nlohmann::json JournalEntry::toJson() const {
  return {{"id", id},
          {"horodatage", horodatage},
          {"utilisateur", utilisateur},
          {"action", action},
          {"cible", cible},
          {"details", details},
          {"hash_precedent", hash_precedent},
          {"hash_courant", hash_courant}};
}

JournalEntry appendJournalEntry(Database& database, core::TimePoint now,
                                std::string_view utilisateur, std::string_view action,
                                std::string_view cible, std::string_view details) {
  JournalEntry entry;
  entry.hash_precedent = std::string(kGenesisHash);
  core::TimePoint instant = now;
  {
    // Scoped so the lease resets this read before the insert below runs.
    auto last = database.statement(kLastEntry);
    if (last->step()) {
      entry.hash_precedent = std::string(last->columnText(1));
      const auto lastInstant = core::parseIsoTimestamp(last->columnText(0));
      // Example: with the last entry at 10:00:00.000 and `now` at 09:59:59.990 or exactly
      // 10:00:00.000, the entry gets 10:00:00.001. When the stored timestamp does not parse, `now`
      // is kept as it is.
      if (lastInstant && instant <= *lastInstant) {
        instant = *lastInstant + std::chrono::milliseconds(1);
      }
    }
  }
  entry.id = security::randomUuid();
  entry.horodatage = core::isoTimestamp(instant);
  entry.utilisateur = utilisateur;
  entry.action = action;
  entry.cible = cible;
  entry.details = details;
  security::Sha256 sha;
  entry.hash_courant = chainedHash(sha, entry.hash_precedent, entry.horodatage, utilisateur,
                                   action, cible, details);

  auto insert = database.statement(kInsertEntry);
  // The whole entry is stored as one JSON text; both queries read horodatage and hash_courant back
  // out of it with json_extract.
  insert->bind(1, entry.id).bind(2, entry.toJson().dump());
  insert->run();
  return entry;
}

JournalVerification verifyJournalChain(Database& database) {
  JournalVerification result;
  std::string expectedPrevious(kGenesisHash);
  security::Sha256 sha;
  // Filled in kChainedMembers order, so member[0] is hash_precedent and member[6] is hash_courant.
  std::array<std::string, kChainedMembers.size()> member;
  auto chain = database.statement(kChain);
  while (chain->step()) {
    // A row that no longer reads as an object is as broken as a wrong hash.
    const bool intact =
        core::readJsonMembers(chain->columnText(0), kChainedMembers, member) &&
        member[0] == expectedPrevious &&
        chainedHash(sha, member[0], member[1], member[2], member[3], member[4], member[5]) == member[6];
    if (!intact) {
      result.intact = false;
      // Zero-based: when the third row read is the first bad one, anomalieIndex is 2.
      result.anomalieIndex = result.total;
      ++result.total;
      // Count the rest so that `total` is the number of entries read.
      while (chain->step()) ++result.total;
      return result;
    }
    // The next row must link to this row's own hash.
    expectedPrevious = member[6];
    ++result.total;
  }
  return result;
}

}  // namespace lexora::store
