#pragma once

#include "core/result.h"
#include "store/record_store.h"
#include "sync/sync_merge.h"

#include <string>
#include <string_view>
#include <vector>

namespace lexora::sync {

// What importing a package did.
struct SyncImportSummary {
  int ajoutes = 0;
  int remplaces = 0;
  int supprimes = 0;
  // Package rows this store deleted after they were last changed there.
  int nonRepris = 0;
  // Training rows, and rows over a local training record: the local record
  // stays as it is (mergeIncomingRows).
  int refuses = 0;
  std::vector<SyncConflict> conflits;

  // "Synchronisation : {a} ajouté(s), ..." with the rows not brought back
  // and the rows refused when there are some.
  std::string message() const;
};

// Reads and checks the whole package (kInvalidSyncFile), applies its markers
// as `user`, then merges each module table it holds into the store, each
// table's added and newer rows written in one transaction as they are. A row
// unknown here whose id carries a local marker later than the row's
// `modifie_le` was deleted here since: it is not brought back, only counted.
// Training rows and rows over a training record are refused and counted.
// A store failure stops the import; the tables merged before it stay.
Result<SyncImportSummary> importSyncPackage(store::RecordStore& store, std::string_view text,
                                            std::string_view user);

}  // namespace lexora::sync
