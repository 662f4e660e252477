/*
 * Builds a revision's shared part two ways from one walk of its layout. Joining concatenates the
 * plain text. Deflating splits the same text into literal pieces and runs of rows, and asks
 * SharedSnapshotMaker for each piece's deflated form. The maker caches run pieces by their rows'
 * pointers and literal pieces by text, and stamps each with made_, the number of the part using
 * it. After each part it drops what the last two parts did not use, all under mutex_.
 */
#include "team/shared_snapshot.h"

#include <algorithm>
#include <functional>

namespace lexora::team {

namespace {

// Runs hold 64 rows on average (about 40 kB of a module's rows), 256 at most.
constexpr std::uint64_t kRowsPerRunMask = 63;
constexpr std::size_t kMaxRunRows = 256;

// Picks about one row in 64 as a run's end from the mixed bits of its text's address, so a row
// decides the same way in every revision in which it stays unchanged.
bool endsRun(const RowText& row) {
  // A mix of the address, so that allocation patterns do not bunch the ends.
  auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(row.get()));
  bits ^= bits >> 33;
  bits *= 0xff51afd7ed558ccdULL;
  bits ^= bits >> 33;
  return (bits & kRowsPerRunMask) == 0;
}

// Keys a run by the addresses of its row texts and by whether its text starts with a comma;
// runPiece still compares the rows, as two runs may share a key.
std::size_t runKey(std::span<const RowText> rows, bool afterComma) {
  std::size_t key = afterComma ? 1 : 0;
  for (const auto& row : rows) key = key * 1000003 ^ std::hash<const void*>{}(row.get());
  return key;
}

// The shared part's layout, walked once for its text and once for its
// deflated form, so that both always say the same.
template <typename Sink>
void walkSharedPart(const SnapshotSource& source, Sink& sink) {
  // The text opens with no brace and ends with one: it continues an object whose head members are
  // written before it.
  sink.literal(R"("structure":)");
  sink.literal(source.structure);
  sink.literal(R"(,"tables":{)");
  bool firstTable = true;
  for (const auto& table : source.tables) {
    if (!firstTable) sink.literal(",");
    firstTable = false;
    sink.literal(compactJson(nlohmann::json(table.name)));
    sink.literal(":");
    if (table.isWhole) {
      sink.literal(table.whole);
      continue;
    }
    sink.literal("[");
    sink.rows(table.rows);
    sink.literal("]");
  }
  sink.literal(R"(},"tombstones":)");
  sink.literal(source.tombstones);
  sink.literal("}");
}

struct Joining {
  std::string text;
  void literal(std::string_view part) { text += part; }
  void rows(std::span<const RowText> rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (i > 0) text += ',';
      text += *rows[i];
    }
  }
};

std::size_t sharedPartSize(const SnapshotSource& source) {
  // A reserve estimate: 40 covers the 39 characters of the fixed literals, 8 per table covers the
  // name's quotes, colon, brackets and comma, and one per row covers its comma.
  std::size_t size = source.structure.size() + source.tombstones.size() + 40;
  for (const auto& table : source.tables) {
    size += table.name.size() + 8 + table.whole.size() + table.rows.size();
    for (const auto& row : table.rows) size += row->size();
  }
  return size;
}

}  // namespace

// Gathers the deflated pieces in order: the texts between row runs are
// joined into one literal before they are looked up.
class SharedSnapshotMaker::Deflating {
 public:
  explicit Deflating(SharedSnapshotMaker& maker) : maker_(maker) {}

  void literal(std::string_view part) { pending_ += part; }

  void rows(std::span<const RowText> rows) {
    endLiteral();
    std::size_t start = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // A run ends at the last row, at 256 rows, or at a row endsRun picks; 300 rows with none
      // picked give rows 0 to 255, then 256 to 299 as a run after a comma.
      if (i + 1 == rows.size() || i + 1 - start == kMaxRunRows || endsRun(rows[i])) {
        pieces_.push_back(&maker_.runPiece(rows.subspan(start, i + 1 - start), start > 0, unkept_));
        start = i + 1;
      }
    }
  }

  http::DeflatedPiece finish() {
    endLiteral();
    http::DeflatedPiece whole;
    std::size_t size = 0;
    for (const http::DeflatedPiece* piece : pieces_) size += piece->bytes.size();
    whole.bytes.reserve(size);
    for (const http::DeflatedPiece* piece : pieces_) http::appendPiece(whole, *piece);
    return whole;
  }

 private:
  void endLiteral() {
    if (pending_.empty()) return;
    pieces_.push_back(&maker_.literalPiece(pending_));
    pending_.clear();
  }

  SharedSnapshotMaker& maker_;
  std::string pending_;
  std::vector<const http::DeflatedPiece*> pieces_;
  std::deque<http::DeflatedPiece> unkept_;
};

std::string sharedPartText(const SnapshotSource& source) {
  Joining joining;
  joining.text.reserve(sharedPartSize(source));
  walkSharedPart(source, joining);
  return std::move(joining.text);
}

std::shared_ptr<const SharedSnapshot> SharedSnapshotMaker::make(SnapshotSource source) {
  std::lock_guard lock(mutex_);
  ++made_;
  Deflating deflating(*this);
  walkSharedPart(source, deflating);
  http::DeflatedPiece deflated = deflating.finish();
  // Only after finish: the gathered pieces point into runs_ and literals_, which forgetUnused
  // erases from.
  forgetUnused();
  return std::make_shared<const SharedSnapshot>(std::move(source), std::move(deflated));
}

const http::DeflatedPiece& SharedSnapshotMaker::runPiece(std::span<const RowText> rows, bool afterComma,
                                                   std::deque<http::DeflatedPiece>& unkept) {
  Run& run = runs_[runKey(rows, afterComma)];
  // Rows compare by pointer, so a piece is reused only when every row text is the very same shared
  // string as before.
  const bool same = run.used != 0 && run.afterComma == afterComma && run.rows.size() == rows.size() &&
                    std::equal(rows.begin(), rows.end(), run.rows.begin());
  if (!same) {
    Joining joining;
    if (afterComma) joining.text += ',';
    joining.rows(rows);
    http::DeflatedPiece piece = http::deflatePiece(joining.text);
    // Two runs of this part under one key: the first keeps the entry, which
    // a piece already gathered points to.
    if (run.used == made_) return unkept.emplace_back(std::move(piece));
    run = Run{.rows = {rows.begin(), rows.end()}, .afterComma = afterComma, .piece = std::move(piece)};
  }
  run.used = made_;
  return run.piece;
}

const http::DeflatedPiece& SharedSnapshotMaker::literalPiece(const std::string& text) {
  auto [found, added] = literals_.try_emplace(text);
  if (added) found->second.piece = http::deflatePiece(text);
  found->second.used = made_;
  return found->second.piece;
}

void SharedSnapshotMaker::forgetUnused() {
  // used + 1 < made_ keeps what this part or the one before used: with made_ at 5, entries stamped
  // 4 or 5 stay and 3 goes.
  std::erase_if(runs_, [this](const auto& entry) { return entry.second.used + 1 < made_; });
  std::erase_if(literals_, [this](const auto& entry) { return entry.second.used + 1 < made_; });
}

}  // namespace lexora::team
