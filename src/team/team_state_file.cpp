/*
 * Saves and restores what the local-network server takes back after a restart: the sessions not
 * revoked and not expired, and the revision. teamStateText builds the JSON text.
 * writeTeamStateText writes it to a randomly named owner-only temporary file, flushes it to disk,
 * and renames it over the state file, removing the temporary file if any step fails. loadTeamState
 * leaves the state untouched when the file is missing, oversized, unreadable or not a JSON object;
 * otherwise it keeps the newest kSessionsKept sessions that are well formed, unrevoked, unexpired
 * and carry a token, and it never lowers the revision.
 */
#include "team/team_state_file.h"

#include "core/bounded_json.h"
#include "security/random.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace lexora::team {

namespace {

Error systemError(const std::string& what) {
  // `errno` is read when this runs, so the call must come straight after the failing system call.
  return Error{what + " : " + std::strerror(errno), ErrorKind::Failure};
}

// Writes all the bytes to a new owner-only file, flushed to the disk.
Status writeNewFile(const std::filesystem::path& path, std::string_view bytes) {
  // O_EXCL makes the open fail if a file of that name already exists, and the new file is readable
  // and writable by its owner only.
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (descriptor < 0) return systemError("Écriture de l'état Wi-Fi impossible");
  while (!bytes.empty()) {
    const auto written = ::write(descriptor, bytes.data(), bytes.size());
    // An interrupted write is retried. A write of zero bytes counts as a failure, so the loop
    // cannot spin.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // The error is built before close so that it reports the write's `errno`.
      Error failure = systemError("Écriture de l'état Wi-Fi impossible");
      ::close(descriptor);
      return failure;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  // fsync runs before close, and a failure of either is reported.
  const bool flushed = ::fsync(descriptor) == 0;
  if (::close(descriptor) != 0 || !flushed) return systemError("Écriture de l'état Wi-Fi impossible");
  return Done{};
}

}  // namespace

std::string teamStateText(const TeamState& state, std::int64_t nowMs) {
  // Only what a restart takes back: sessions neither revoked nor past their
  // 24 hours, the newest kSessionsKept.
  std::vector<const TeamSession*> kept;
  // Walks the sessions newest first, to take at most kSessionsKept. The list is then reversed so
  // the file stays oldest first, which is the order loadTeamState trims by. Idle sessions are
  // saved too.
  for (auto it = state.sessions.rbegin(); it != state.sessions.rend() && kept.size() < kSessionsKept; ++it) {
    if (!it->revoked && it->expiresAtMs > nowMs) kept.push_back(&*it);
  }
  Json sessions = Json::array();
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) sessions.push_back(sessionJson(**it));
  const Json content = {{"sessions", std::move(sessions)}, {"revision", state.revision}};
  // Invalid UTF-8 in a text is replaced instead of making the dump throw.
  return content.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Status writeTeamStateText(const std::filesystem::path& folder, std::string_view text) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return Error{"Dossier de l'état Wi-Fi impossible à créer : " + error.message(), ErrorKind::Failure};
  const std::filesystem::path target = folder / kTeamStateFileName;
  std::filesystem::path temporary = target;
  // A random suffix keeps this temporary file's name apart from any other.
  temporary += "." + security::newSaltHex(8) + ".tmp";
  const Status written = writeNewFile(temporary, text);
  if (written.ok() && ::rename(temporary.c_str(), target.c_str()) == 0) return Done{};
  // When the write succeeded, the failure reported is the rename's `errno`.
  const Error failure = written.ok() ? systemError("Remplacement de l'état Wi-Fi impossible") : written.failure();
  // Removal goes through an error code, and a failure to remove is not reported.
  std::filesystem::remove(temporary, error);
  return failure;
}

Status saveTeamState(const std::filesystem::path& folder, const TeamState& state, std::int64_t nowMs) {
  return writeTeamStateText(folder, teamStateText(state, nowMs));
}

void loadTeamState(const std::filesystem::path& folder, TeamState& state, std::int64_t nowMs) {
  const std::filesystem::path path = folder / kTeamStateFileName;
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return;
  const auto size = std::filesystem::file_size(path, error);
  if (error || size > kMaxTeamStateFileBytes) return;
  std::ifstream file(path, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // A read that stopped for any reason other than the end of the file leaves the state unchanged.
  if (!file.good() && !file.eof()) return;
  const auto parsed = core::parseBoundedJson(text);
  if (!parsed || !parsed->is_object()) return;

  std::vector<TeamSession> sessions;
  if (const auto found = parsed->find("sessions"); found != parsed->end() && found->is_array()) {
    for (const auto& value : *found) {
      auto session = sessionFromJson(value);
      // Sessions without a token are dropped along with the revoked and expired ones.
      if (session && !session->revoked && session->expiresAtMs > nowMs && !session->token.empty()) {
        sessions.push_back(std::move(*session));
      }
    }
  }
  // Oldest first: the newest kSessionsKept stay.
  if (sessions.size() > kSessionsKept) {
    sessions.erase(sessions.begin(), sessions.end() - static_cast<std::ptrdiff_t>(kSessionsKept));
  }
  state.sessions = std::move(sessions);
  if (const auto found = parsed->find("revision"); found != parsed->end() && found->is_number_unsigned()) {
    // The larger revision is kept. Example: a state at 5 and a file holding 3 stay at 5.
    state.revision = std::max(state.revision, found->get<std::uint64_t>());
  }
}

}  // namespace lexora::team
