/*
 * Covers the gzip pieces used to serve the shared snapshot and the parsing of Accept-Encoding.
 * Pieces deflated apart and joined with appendPiece must gunzip to the joined text once wrapped in
 * a gzip head and trailer. SharedSnapshotMaker is fed one source edited step by step. Whatever it
 * keeps between steps, each part it makes must gunzip to sharedPartText of the current source and
 * still hold every row.
 */
#include "http/gzip_stream.h"
#include "support/gunzip.h"
#include "team/shared_snapshot.h"

#include <gtest/gtest.h>

#include <functional>

namespace lexora::team {
namespace {

// Wraps deflated bytes in a gzip head and a trailer built from the piece's sums, giving one whole
// gzip member.
std::string member(const http::DeflatedPiece& piece) {
  return std::string(http::gzipHead()) + piece.bytes + http::gzipEnding(piece.sum);
}

TEST(GzipStream, PiecesDeflatedApartMakeOneMember) {
  // Includes an empty part and a 200000-byte run so joins happen at both edges.
  const std::string parts[] = {"", "{\"a\":", std::string(200000, 'x'), "é\0ü", "}"};
  http::DeflatedPiece whole;
  std::string text;
  for (const auto& part : parts) {
    http::appendPiece(whole, http::deflatePiece(part));
    text += part;
  }
  EXPECT_EQ(testing::gunzip(member(whole)), text);
  EXPECT_EQ(testing::gunzip(member(http::deflatePiece(""))), "");
  // The trailer's sums are checked: a wrong one is refused.
  http::DeflatedPiece wrong = whole;
  // Flipping one bit of the crc must make the whole member fail to gunzip.
  wrong.sum.crc ^= 1;
  EXPECT_EQ(testing::gunzip(member(wrong)), std::nullopt);
}

TEST(GzipStream, AcceptEncodingValues) {
  // Matching ignores case and spaces, and accepts x-gzip. Any q of zero, however many decimals,
  // refuses, and so does an explicit gzip;q=0 beside a wildcard in either order. A bare wildcard
  // accepts, while gzipped and empty or junk values do not.
  const std::pair<std::string_view, bool> cases[] = {
      {"gzip", true},
      {"gzip, deflate, br, zstd", true},
      {"GZIP", true},
      {"x-gzip", true},
      {" br ;q=1.0 , gzip ; q=0.5", true},
      {"gzip;q=0.001", true},
      {"gzip;q=0", false},
      {"gzip;q=0.000", false},
      {"gzip; Q=0", false},
      {"*", true},
      {"*;q=0", false},
      {"*, gzip;q=0", false},
      {"gzip;q=0, *", false},
      {"identity", false},
      {"deflate, br", false},
      {"gzipped", false},
      {"", false},
      {",,;", false},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(http::acceptsGzip(value), expected) << value;
}

// Each call makes a new shared text, so only a copied pointer counts as the same object.
RowText row(const std::string& id, const std::string& note = "note") {
  return std::make_shared<const std::string>(R"({"id":")" + id + R"(","note":")" + note + R"("})");
}

// Each step changes the source as revisions do; each part made must be its
// text, deflated, whatever runs were kept from the steps before.
TEST(SharedSnapshotMaker, EveryPartDeflatesToItsText) {
  // notes is a whole-valued table, serialized as the text 4 rather than as rows.
  SnapshotSource source{.structure = R"({"nom":"Cabinet"})", .tombstones = "[]"};
  TableSource& first = source.tables.emplace_back(TableSource{.name = "audiences_avocat"});
  for (int i = 0; i < 3000; ++i) first.rows.push_back(row("a" + std::to_string(i)));
  source.tables.push_back({.name = "dossiers_cabinet", .rows = {row("d0")}});
  source.tables.push_back({.name = "notes", .whole = "4", .isWhole = true});
  auto& rows = source.tables[0].rows;

  // The two no-op steps make the maker run twice over an unchanged source. Later steps change one
  // row, insert, erase a range, append, and change tombstones or structure before emptying the
  // table.
  const std::function<void()> steps[] = {
      [] {},
      [] {},
      [&] { rows[1500] = row("a1500", "changée"); },
      [&] { rows.insert(rows.begin() + 700, row("inséré")); },
      [&] { rows.erase(rows.begin() + 20, rows.begin() + 90); },
      [&] { rows.push_back(row("nouveau")); },
      [&] { source.tombstones = R"([{"id":"a20","table":"audiences_avocat"}])"; },
      [&] { source.structure = R"({"nom":"Cabinet Durand"})"; },
      // The same text object twice: runs of equal rows under one key.
      [&] { std::fill(rows.begin(), rows.begin() + 600, rows[0]); },
      [&] { rows.clear(); },
  };
  SharedSnapshotMaker maker;
  for (std::size_t step = 0; step < std::size(steps); ++step) {
    steps[step]();
    const auto shared = maker.make(source);
    EXPECT_EQ(testing::gunzip(member(shared->deflated())), sharedPartText(source)) << "step " << step;
    // The part is the snapshot object without its opening brace, so one is added before parsing.
    const auto parsed = nlohmann::json::parse("{" + shared->text());
    EXPECT_EQ(parsed["tables"]["audiences_avocat"].size(), rows.size()) << "step " << step;
    EXPECT_EQ(parsed["tables"]["notes"], 4) << "step " << step;
  }
}

}  // namespace
}  // namespace lexora::team
