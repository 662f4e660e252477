/*
 * Checks the QR renderer, which returns an SVG as a percent-encoded data URI. It tests the version
 * chosen for a text's length and the drawing itself. When rsvg-convert and zbarimg are installed,
 * it also checks that a rasterized code scans back to its text. The helpers decode the URI,
 * extract the viewBox and run shell commands.
 */
#include "accounts/qr_svg.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>

namespace lexora::accounts {
namespace {

constexpr std::string_view kPrefix = "data:image/svg+xml;charset=utf-8,";

// The SVG text of a data URI, percent-decoded.
std::string svgOf(const std::string& uri) {
  EXPECT_EQ(uri.substr(0, kPrefix.size()), kPrefix);
  std::string svg;
  for (std::size_t i = kPrefix.size(); i < uri.size(); ++i) {
    // A percent sign without two characters after it is copied as it is.
    if (uri[i] == '%' && i + 2 < uri.size()) {
      svg += static_cast<char>(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      svg += uri[i];
    }
  }
  return svg;
}

std::string viewBoxOf(const std::string& text) {
  std::smatch found;
  const std::string svg = svgOf(renderQrSvg(text).value());
  return std::regex_search(svg, found, std::regex("viewBox=\"([^\"]*)\"")) ? found[1].str() : "";
}

// Uses the shell's command -v, so a missing tool makes the scanner test skip rather than fail.
bool hasTool(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

std::string run(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  std::array<char, 512> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) output += buffer.data();
  pclose(pipe);
  return output;
}

TEST(QrSvg, VersionIsTheSmallestThatHoldsTheText) {
  // The viewBox side is 17 + 4 × version modules plus a margin of four on each side: version 1
  // gives 21 + 8 = 29 and version 8 gives 49 + 8 = 57. 193 and 400 bytes still get version 8, the
  // largest the renderer picks.
  const struct {
    std::size_t bytes;
    int version;
    std::string viewBox;
  } cases[] = {
      {1, 1, "0 0 29 29"},    {17, 1, "0 0 29 29"},   {18, 2, "0 0 33 33"},   {54, 4, "0 0 41 41"},
      {78, 4, "0 0 41 41"},   {79, 5, "0 0 45 45"},   {192, 8, "0 0 57 57"},  {193, 8, "0 0 57 57"},
      {400, 8, "0 0 57 57"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qrVersionFor(c.bytes), c.version) << c.bytes;
    EXPECT_EQ(viewBoxOf(std::string(c.bytes, 'a')), c.viewBox) << c.bytes;
  }
}

TEST(QrSvg, DrawsSquaresOnAWhiteGroundAtThePixelSize) {
  const std::string svg = svgOf(renderQrSvg("http://192.168.1.20:47820/rejoindre-equipe?invite=042917", 200).value());
  EXPECT_NE(svg.find("width=\"200\" height=\"200\""), std::string::npos);
  // The white ground spans the 41-module view of a version 4 code, while the pixel size only sets
  // width and height.
  EXPECT_NE(svg.find("<rect width=\"41\" height=\"41\" fill=\"#FFFFFF\"/>"), std::string::npos);
  // The first dark square sits at (4, 4), just inside the margin.
  EXPECT_NE(svg.find("<path fill=\"#111318\" d=\"M4 4h1v1h-1z"), std::string::npos);
  // Every character that would need escaping in a URI is percent-encoded.
  EXPECT_EQ(renderQrSvg("x").value().find_first_of("<>\"# "), std::string::npos);
}

TEST(QrSvg, InvitationLinkReadsBackWithAScanner) {
  if (!hasTool("rsvg-convert") || !hasTool("zbarimg")) GTEST_SKIP() << "rsvg-convert or zbarimg missing";
  const testing::TempDir folder;
  const struct {
    std::string text, expected;
  } cases[] = {
      {"http://192.168.1.20:47820/rejoindre-equipe?invite=042917",
       "http://192.168.1.20:47820/rejoindre-equipe?invite=042917"},
      {"http://10.0.0.2:47821/rejoindre-equipe?invite=000042&" + std::string(160, 'z'),
       ("http://10.0.0.2:47821/rejoindre-equipe?invite=000042&" + std::string(160, 'z')).substr(0, 192)},
  };
  // The long link comes back cut to its first 192 bytes, the most version 8 carries here.
  for (const auto& c : cases) {
    const std::string uri = renderQrSvg(c.text, 220).value();
    const auto svgPath = folder.path() / "qr.svg";
    const auto pngPath = folder.path() / "qr.png";
    std::ofstream(svgPath) << svgOf(uri);
    ASSERT_EQ(std::system(("rsvg-convert -w 400 -h 400 -o '" + pngPath.string() + "' '" + svgPath.string() + "'").c_str()), 0);
    // zbarimg prints the raw text followed by a newline.
    EXPECT_EQ(run("zbarimg --quiet --raw '" + pngPath.string() + "'"), c.expected + "\n");
  }
}

}  // namespace
}  // namespace lexora::accounts
