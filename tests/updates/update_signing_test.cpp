/*
 * Runs the maker's signing script on a package freshly built with dpkg-deb. It checks that the
 * printed manifest passes verifyManifest with the listed keys, fails with a key not listed, and
 * records the package's version, SHA-256, size and file name. The package tree, the PEM private
 * key and the manifest share one temporary folder, and each shell step must exit 0 before the next
 * runs.
 */
#include "security/hashing.h"
#include "support/ed25519_signer.h"
#include "support/temp_dir.h"
#include "updates/update_fixture.h"
#include "updates/update_manifest.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace lexora::updates {
namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary, so its hash matches the package bytes exactly.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Single quotes keep each temporary path one shell word.
std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// The maker's signing step (scripts/sign_update.py) run on a real Debian
// package: the manifest it writes passes the program's own checks.
TEST(UpdateSigningScript, SignedManifestOfAPackagePassesTheProgramsChecks) {
  const lexora::testing::TestKeys keys;
  const lexora::testing::TempDir folder;
  const fs::path tree = folder.path() / "paquet";
  fs::create_directories(tree / "DEBIAN");
  fs::create_directories(tree / "usr/share/doc/lexora");
  writeFile(tree / "DEBIAN/control",
            "Package: lexora\nVersion: 2.3.1\nArchitecture: all\nMaintainer: TALMOR <support@talmor.com>\n"
            "Description: essai\n essai\n");
  writeFile(tree / "usr/share/doc/lexora/copyright", "TALMOR\n");
  const fs::path package = folder.path() / "lexora_2.3.1_all.deb";
  const fs::path key = folder.path() / "cle.pem";
  const fs::path manifestFile = folder.path() / "manifeste.json";
  writeFile(key, keys.first.privatePem());
  // The script lies two levels above the vectors folder.
  const fs::path script = fs::path(LEXORA_VECTORS_DIR).parent_path().parent_path() / "scripts" / "sign_update.py";

  // --root-owner-group records root ownership in the archive without the build running as root.
  ASSERT_EQ(std::system(("dpkg-deb --root-owner-group --build " + quoted(tree) + " " + quoted(package) +
                         " >/dev/null")
                            .c_str()),
            0);
  // Debian's interpreter, which carries python3-cryptography from the set-up.
  ASSERT_EQ(std::system(("/usr/bin/python3 " + quoted(script) + " --cle-privee " + quoted(key) +
                         " --url https://talmor.com/telechargements/lexora_2.3.1_all.deb --code-version 231 " +
                         quoted(package) + " > " + quoted(manifestFile))
                            .c_str()),
            0);

  const auto manifest = nlohmann::json::parse(readFile(manifestFile));
  EXPECT_TRUE(verifyManifest(manifest, keys.listed()).ok());
  const std::vector<std::string> stranger = {keys.stranger.publicBase64Url()};
  EXPECT_FALSE(verifyManifest(manifest, stranger).ok());
  EXPECT_EQ(manifest.at("latest_version"), "2.3.1");
  // manifestDigest reads sha256_binaire as verification does, so this compares the signed digest
  // with the hash of the bytes on disk.
  EXPECT_EQ(manifestDigest(manifest), security::sha256Hex(readFile(package)));
  EXPECT_EQ(manifest.at("size_bytes"), fs::file_size(package));
  EXPECT_EQ(manifest.at("filename"), "lexora_2.3.1_all.deb");
}

}  // namespace
}  // namespace lexora::updates
