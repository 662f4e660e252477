/*
 * Keeps uploaded body files per session behind a mutex. keep stores a file under a fresh random
 * id; take hands it back once, and only to the session that made it. Both calls first drop
 * deposits older than kLifetime. prepareFolder deletes and recreates the whole folder, so running
 * it while deposits are held would remove files they point to.
 */
#include "host/file_deposits.h"

#include "security/hashing.h"
#include "security/random.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace lexora::host {

namespace fs = std::filesystem;

FileDeposits::FileDeposits(fs::path folder, core::Clock clock) : folder_(std::move(folder)), clock_(std::move(clock)) {}

Status FileDeposits::prepareFolder() const {
  std::error_code error;
  // remove_all on a missing folder reports no error, so a first start also succeeds.
  fs::remove_all(folder_, error);
  if (error) return Error{"Dossier des fichiers reçus impossible à vider : " + error.message(), ErrorKind::Failure};
  fs::create_directories(folder_, error);
  // Permissions are replaced with owner-only access only when creation worked; either failure
  // gives the same message.
  if (!error) fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::replace, error);
  if (error) return Error{"Dossier des fichiers reçus impossible à créer : " + error.message(), ErrorKind::Failure};
  return Done{};
}

void FileDeposits::dropExpired(core::TimePoint now) {
  // Age is measured from keptAt: a deposit kept at 12:00 is gone from 12:10 on.
  std::erase_if(held_, [&](const Deposit& deposit) { return now - deposit.keptAt >= kLifetime; });
}

std::string FileDeposits::keep(std::shared_ptr<const http::BodyFile> file, std::string_view session) {
  // The id is generated before the lock is taken, so the random source is not called while the
  // mutex is held.
  std::string id = security::newSaltHex(16);
  std::lock_guard lock(mutex_);
  const core::TimePoint now = clock_();
  dropExpired(now);
  // With four held, a fifth deposit evicts the front of held_, the oldest one.
  if (held_.size() >= kMaxHeld) held_.erase(held_.begin());
  held_.push_back({id, std::string(session), now, std::move(file)});
  return id;
}

Result<std::shared_ptr<const http::BodyFile>> FileDeposits::take(std::string_view id, std::string_view session) {
  std::lock_guard lock(mutex_);
  dropExpired(clock_());
  // Both compared whole: a deposit id is as secret as the session that made it.
  const auto found = std::find_if(held_.begin(), held_.end(), [&](const Deposit& deposit) {
    return security::sameSecret(deposit.id, id) && security::sameSecret(deposit.session, session);
  });
  // A wrong session gets the same message as an unknown id.
  if (found == held_.end()) return Error{std::string(kDepositNotFound)};
  auto file = std::move(found->file);
  // The deposit is erased once taken, so a second take with the same id fails.
  held_.erase(found);
  return file;
}

Result<std::string> readDeposit(const http::BodyFile& file) {
  std::ifstream in(file.path(), std::ios::binary);
  // The buffer is sized from file.size(); a file shorter than that fails the read and gives the
  // not-found message.
  std::string text(static_cast<std::size_t>(file.size()), '\0');
  if (!in || !in.read(text.data(), static_cast<std::streamsize>(text.size()))) {
    return Error{std::string(kDepositNotFound)};
  }
  return text;
}

}  // namespace lexora::host
