#pragma once

#include "http/gzip_stream.h"
#include "team/table_texts.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace lexora::team {

// What a snapshot's shared part (structure, tables, tombstones) is joined
// from at one revision, taken under the state lock: the rows' texts are
// shared, not copied.
struct SnapshotSource {
  std::uint64_t revision = 0;
  std::string structure;
  TablesSource tables;
  std::string tombstones;
};

// The shared part's text alone.
std::string sharedPartText(const SnapshotSource& source);

// A revision's shared part, made once outside the state lock and written
// after each device's own head: deflated for the browsers, which all take
// gzip, and as text, joined only when a device first asks for it (the text
// of 10 000 rows is 6 MB to write).
class SharedSnapshot {
 public:
  SharedSnapshot(SnapshotSource source, http::DeflatedPiece deflated)
      : source_(std::move(source)), deflated_(std::move(deflated)) {}

  const http::DeflatedPiece& deflated() const { return deflated_; }
  const std::string& text() const {
    std::call_once(joined_, [this] { text_ = sharedPartText(source_); });
    return text_;
  }

 private:
  SnapshotSource source_;
  http::DeflatedPiece deflated_;
  mutable std::once_flag joined_;
  mutable std::string text_;
};

// Makes shared parts, keeping the deflated runs of rows (and the texts
// between them) of the last ones made: a new revision deflates only the runs
// whose rows changed, not the whole base. Runs end at rows picked by their
// text's address, so that an inserted or removed row moves no boundary but
// its own. Safe from several threads.
class SharedSnapshotMaker {
 public:
  std::shared_ptr<const SharedSnapshot> make(SnapshotSource source);

 private:
  struct Run {
    std::vector<RowText> rows;
    bool afterComma = false;
    http::DeflatedPiece piece;
    std::uint64_t used = 0;
  };
  struct Literal {
    http::DeflatedPiece piece;
    std::uint64_t used = 0;
  };
  class Deflating;

  // The piece of a run, kept for the next parts; in `unkept` when its key is
  // taken by another run of the part being made.
  const http::DeflatedPiece& runPiece(std::span<const RowText> rows, bool afterComma, std::deque<http::DeflatedPiece>& unkept);
  const http::DeflatedPiece& literalPiece(const std::string& text);
  // Lets go of what neither of the last two shared parts used.
  void forgetUnused();

  std::mutex mutex_;
  std::uint64_t made_ = 0;  // under mutex_, as the rest
  std::unordered_map<std::size_t, Run> runs_;
  std::unordered_map<std::string, Literal> literals_;
};

}  // namespace lexora::team
