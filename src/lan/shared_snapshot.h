#pragma once

#include "lan/gzip_stream.h"
#include "lan/table_texts.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace lexora::lan {

// What a snapshot's shared part (structure, tables, tombstones) is joined
// from at one revision, taken under the state lock: the rows' texts are
// shared, not copied.
struct SnapshotSource {
  std::uint64_t revision = 0;
  std::string structure;
  TablesSource tables;
  std::string tombstones;
};

// A revision's shared part, made once outside the state lock and written
// after each device's own head: as text, and deflated for the browsers that
// take gzip.
struct SharedSnapshot {
  std::string text;
  DeflatedPiece deflated;
};

// Makes shared parts, keeping the deflated runs of rows (and the texts
// between them) of the last ones made: a new revision deflates only the runs
// whose rows changed, not the whole base. Runs end at rows picked by their
// text's address, so that an inserted or removed row moves no boundary but
// its own. Safe from several threads.
// The shared part's text alone.
std::string sharedPartText(const SnapshotSource& source);

class SharedSnapshotMaker {
 public:
  SharedSnapshot make(const SnapshotSource& source);

 private:
  struct Run {
    std::vector<RowText> rows;
    bool afterComma = false;
    DeflatedPiece piece;
    std::uint64_t used = 0;
  };
  struct Literal {
    DeflatedPiece piece;
    std::uint64_t used = 0;
  };
  class Deflating;

  // The piece of a run, kept for the next parts; in `unkept` when its key is
  // taken by another run of the part being made.
  const DeflatedPiece& runPiece(std::span<const RowText> rows, bool afterComma, std::deque<DeflatedPiece>& unkept);
  const DeflatedPiece& literalPiece(const std::string& text);
  // Lets go of what neither of the last two shared parts used.
  void forgetUnused();

  std::mutex mutex_;
  std::uint64_t made_ = 0;  // under mutex_, as the rest
  std::unordered_map<std::size_t, Run> runs_;
  std::unordered_map<std::string, Literal> literals_;
};

}  // namespace lexora::lan
