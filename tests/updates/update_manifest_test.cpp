/*
 * Pins down the checks that stand between a downloaded manifest and an install. signedMessage and
 * verifyManifest decide, in that order, whether a manifest is certified, carries a digest, has a
 * well-formed signature and is signed by a listed key. manifestEndpoints builds the two addresses
 * queried on the maker's host. allowedManifestAddress, allowedInstallerAddress, normaliseAddress
 * and resolveAddress judge URLs and redirect locations on one normal spelling, and
 * installerFileName makes a local name from the one the server gives. Manifests come from the
 * signedManifest helper, so each case changes one field of a validly signed baseline.
 */
#include "core/text.h"
#include "updates/update_address.h"
#include "updates/update_endpoints.h"
#include "updates/update_fixture.h"
#include "updates/update_installer.h"
#include "updates/update_manifest.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <optional>

namespace lexora::updates {
namespace {

using Json = nlohmann::json;
using lexora::testing::TestKeys;

// Any fixed 64-digit hex digest serves; its value only has to be the same across tests.
const std::string kDigest = security::sha256Hex("paquet");

// The message is slug|version|build|digest, with the digest trimmed and lowercased.
TEST(UpdateManifest, SignedMessageJoinsSlugVersionBuildAndDigest) {
  Json manifest = {{"slug", "lexora"},
                   {"latest_version", "2.2.0"},
                   {"version_code", 220},
                   {"sha256_binaire", "  " + std::string(64, 'A') + "\n"}};
  EXPECT_EQ(signedMessage(manifest), "lexora|2.2.0|220|" + std::string(64, 'a'));
  // A double holding a whole number gives the same message as the integer 220.
  manifest["version_code"] = 220.0;
  EXPECT_EQ(signedMessage(manifest), "lexora|2.2.0|220|" + std::string(64, 'a'));
  manifest.erase("version_code");
  EXPECT_EQ(signedMessage(manifest), "lexora|2.2.0|0|" + std::string(64, 'a'));
  // A build number given as text is not parsed: it counts as 0 like a missing one, so a signature
  // made over 220 would no longer match.
  manifest["version_code"] = "220";
  EXPECT_EQ(signedMessage(manifest), "lexora|2.2.0|0|" + std::string(64, 'a'));
}

// Verification tries each listed key in turn and accepts a signature from any of them.
TEST(UpdateManifest, AnyListedKeyMaySign) {
  const TestKeys keys;
  EXPECT_TRUE(verifyManifest(signedManifest(keys.first, "2.2.0", kDigest), keys.listed()).ok());
  EXPECT_TRUE(verifyManifest(signedManifest(keys.second, "2.2.0", kDigest), keys.listed()).ok());
  // A listed key that is not 32 bytes is passed over, not a failure.
  const std::vector<std::string> withBroken = {"YWJj", "pas de la base64 !", keys.second.publicBase64Url()};
  // The broken entries come first, so the good key is reached only if they are skipped rather than
  // ending the search.
  EXPECT_TRUE(verifyManifest(signedManifest(keys.second, "2.2.0", kDigest), withBroken).ok());
  // The digest is read trimmed and in any case, as it was signed.
  Json spaced = signedManifest(keys.second, "2.2.0", kDigest);
  // Spaces around and all capitals give a spelling far from the signed lowercase one, which must
  // still verify.
  spaced["sha256_binaire"] = " " + core::lowerCase(kDigest) + " ";
  for (char& c : spaced["sha256_binaire"].get_ref<std::string&>()) c = static_cast<char>(std::toupper(c));
  EXPECT_TRUE(verifyManifest(spaced, keys.listed()).ok());
}

// One refusal case: a label printed on failure, a change applied to a freshly signed manifest, and
// the exact error expected.
struct Refusal {
  const char* what;
  std::function<void(Json&, const TestKeys&)> change;
  std::string_view message;
};

// Each change breaks one check and, where it can, the ones after it too: the
// first check in order gives its message.
TEST(UpdateManifest, RefusalsComeInTheirOrder) {
  const TestKeys keys;
  // 63 bytes, one short of an Ed25519 signature's 64, so it decodes but has the wrong length.
  const std::string shortSignature = lexora::testing::base64Url(std::vector<unsigned char>(63, 7));
  const Refusal refusals[] = {
      {"not certified, signature valid", [](Json& m, const TestKeys&) { m["statut_certification"] = "CERTIFIEE"; },
       kNotCertified},
      {"no certification", [](Json& m, const TestKeys&) { m.erase("statut_certification"); }, kNotCertified},
      {"not certified, no digest, no signature",
       [](Json& m, const TestKeys&) {
         // A lowercase status is refused, so the certification check is case-sensitive; since it
         // comes first, the missing digest and signature are never reported.
         m["statut_certification"] = "certifiee_100_pourcent";
         m.erase("sha256_binaire");
         m.erase("signature_ed25519_v2");
       },
       kNotCertified},
      {"digest of 63 digits", [](Json& m, const TestKeys&) { m["sha256_binaire"] = kDigest.substr(1); },
       kMissingDigest},
      {"digest not hex, signature missing",
       [](Json& m, const TestKeys&) {
         // 64 characters but not hex: the digest check fires before the missing signature is
         // noticed.
         m["sha256_binaire"] = std::string(64, 'g');
         m.erase("signature_ed25519_v2");
       },
       kMissingDigest},
      {"digest a number", [](Json& m, const TestKeys&) { m["sha256_binaire"] = 12; }, kMissingDigest},
      {"signature of 63 bytes", [&](Json& m, const TestKeys&) { m["signature_ed25519_v2"] = shortSignature; },
       kTruncatedSignature},
      {"signature cut by one character",
       [](Json& m, const TestKeys&) {
         // A 64-byte signature is 86 base64url characters; with 85 it no longer decodes to 64
         // bytes.
         std::string& text = m["signature_ed25519_v2"].get_ref<std::string&>();
         text.pop_back();
       },
       kTruncatedSignature},
      {"signature not base64url", [](Json& m, const TestKeys&) { m["signature_ed25519_v2"] = std::string(86, '*'); },
       kTruncatedSignature},
      {"no signature", [](Json& m, const TestKeys&) { m.erase("signature_ed25519_v2"); }, kTruncatedSignature},
      {"signed by a key not listed",
       [](Json& m, const TestKeys& k) { m = signedManifest(k.stranger, "2.2.0", kDigest); }, kRefusedSignature},
      {"version changed after signing", [](Json& m, const TestKeys&) { m["latest_version"] = "2.3.0"; },
       kRefusedSignature},
      {"build number changed after signing", [](Json& m, const TestKeys&) { m["version_code"] = 221; },
       kRefusedSignature},
      {"digest changed after signing", [](Json& m, const TestKeys&) { m["sha256_binaire"] = std::string(64, 'a'); },
       kRefusedSignature},
  };
  // Each case starts from a manifest signed by the second listed key, so a refusal comes from the
  // change alone.
  for (const auto& refusal : refusals) {
    Json manifest = signedManifest(keys.second, "2.2.0", kDigest);
    refusal.change(manifest, keys);
    const auto verdict = verifyManifest(manifest, keys.listed());
    ASSERT_FALSE(verdict.ok()) << refusal.what;
    EXPECT_EQ(verdict.error(), refusal.message) << refusal.what;
  }
  // An array has no certification status, so it fails the first check; the test would report a
  // thrown exception as a failure.
  EXPECT_EQ(verifyManifest(Json::array(), keys.listed()).error(), kNotCertified);
}

TEST(UpdateEndpoints, BothAddressesInOrderWithTheQuery) {
  // The REST path comes first and the index.php form second. Only the query values are
  // percent-encoded: space, + and & are escaped, and é becomes its UTF-8 bytes.
  EXPECT_EQ(manifestEndpoints("talmor.com", "lexora", "2.1.0"),
            (std::vector<std::string>{
                "https://www.talmor.com/wp-json/talmor/v2/update/manifest?app=lexora&current=2.1.0&platform=linux",
                "https://www.talmor.com/index.php?rest_route=/talmor/v2/update/manifest&app=lexora&current=2.1.0"
                "&platform=linux"}));
  EXPECT_EQ(manifestEndpoints("talmor.com", "a b", "2.1.0+é&x")[0],
            "https://www.talmor.com/wp-json/talmor/v2/update/manifest?app=a%20b&current=2.1.0%2B%C3%A9%26x"
            "&platform=linux");
}

// A URL and whether it should pass the manifest list and the installer list.
struct AddressCase {
  const char* url;
  bool manifest;
  bool installer;
};

TEST(UpdateEndpoints, AllowListsArePrefixesOfTheMakersHost) {
  // The manifest list admits only the two manifest routes, on the host with or without www; the
  // installer list admits any https path on those hosts. Upper-case host, http, a look-alike host,
  // userinfo and a host with no path fail both.
  const AddressCase cases[] = {
      {"https://www.talmor.com/wp-json/talmor/v2/update/manifest?app=lexora", true, true},
      {"https://talmor.com/wp-json/talmor/v2/update/manifest", true, true},
      {"https://www.talmor.com/index.php?rest_route=/talmor/v2/update/manifest&app=x", true, true},
      {"https://talmor.com/index.php?rest_route=/talmor/v2/update/manifest", true, true},
      {"https://www.talmor.com/wp-json/talmor/v2/update/other", false, true},
      {"https://www.talmor.com/downloads/lexora.deb", false, true},
      {"https://talmor.com/", false, true},
      {"https://WWW.talmor.com/wp-json/talmor/v2/update/manifest", false, false},
      {"http://www.talmor.com/wp-json/talmor/v2/update/manifest", false, false},
      {"https://www.talmor.com.evil.test/wp-json/talmor/v2/update/manifest", false, false},
      {"https://www.talmor.com@evil.test/x.deb", false, false},
      {"https://evil.test/www.talmor.com/x.deb", false, false},
      {"https://www.talmor.com", false, false},
      {"", false, false},
      // Judged on the normal spelling, the one that is requested.
      {"https://www.talmor.com/wp-json/talmor/v2/update/manifest/../../../../sortie", false, true},
      {"https://www.talmor.com/wp-json/talmor/v2/update/manifest/%2e%2e/%2E%2e/%2e%2e/%2e%2e/sortie", false, true},
      {"https://www.talmor.com/wp-json/talmor/v2/update/x/../manifest?app=lexora", true, true},
      {"https://www.talmor.com/wp-json/talmor/v2/update/manifestation", false, true},
      {"https://www.talmor.com/index.php?rest_route=/talmor/v2/update/manifest/../../../wp/v2/users", false, true},
      {"https://www.talmor.com/index.php?rest_route=/talmor/v2/update/manifestation", false, true},
      {"https://www.talmor.com/paquets/..%2f..%2fsortie", false, false},
      {"https://www.talmor.com/paquets\\..\\sortie", false, false},
  };
  // Each URL is judged by both lists, so one table shows where they differ.
  for (const auto& item : cases) {
    EXPECT_EQ(allowedManifestAddress(item.url, "talmor.com").has_value(), item.manifest) << item.url;
    EXPECT_EQ(allowedInstallerAddress(item.url, "talmor.com").has_value(), item.installer) << item.url;
  }
  // An allowed address comes back normalised: plain and encoded dot segments are removed before
  // use.
  EXPECT_EQ(allowedInstallerAddress("https://talmor.com/a/./b/%2e%2e/c.deb", "talmor.com"),
            "https://talmor.com/a/c.deb");
}

// An input and its normal spelling, or nullopt when it must be refused.
struct SpellingCase {
  const char* given;
  std::optional<std::string> normal;
};

TEST(UpdateAddress, OneNormalSpellingOrNone) {
  // Normalising removes dot segments, decodes escapes of unreserved characters and upper-cases the
  // rest, and leaves ../ in the query alone. Escaped or raw slashes and backslashes, raw spaces,
  // tabs or non-ASCII bytes, fragments, bad escapes, userinfo, an upper-case host or scheme, http,
  // empty labels, an empty, zero-padded or out-of-range port, IP literals and an empty host are
  // refused.
  const SpellingCase cases[] = {
      {"https://www.talmor.com/a/./b/../c", "https://www.talmor.com/a/c"},
      {"https://www.talmor.com/../../x", "https://www.talmor.com/x"},
      {"https://www.talmor.com/x/%2e%2e/%2E%2e/y/.", "https://www.talmor.com/y/"},
      {"https://www.talmor.com/x/.%2E", "https://www.talmor.com/"},
      {"https://www.talmor.com/%7euser/%41b%c3%a9?q=%2f%61&r=../s",
       "https://www.talmor.com/~user/Ab%C3%A9?q=%2Fa&r=../s"},
      {"https://www.talmor.com", "https://www.talmor.com"},
      {"https://www.talmor.com?x=1", "https://www.talmor.com?x=1"},
      {"https://maj.test:8443/p", "https://maj.test:8443/p"},
      {"https://www.talmor.com/a%2fb", std::nullopt},
      {"https://www.talmor.com/a%2F..%2Fb", std::nullopt},
      {"https://www.talmor.com/a%5cb", std::nullopt},
      {"https://www.talmor.com/a\\b", std::nullopt},
      {"https://www.talmor.com/a b", std::nullopt},
      {"https://www.talmor.com/a\tb", std::nullopt},
      {"https://www.talmor.com/\xc3\xa9", std::nullopt},
      {"https://www.talmor.com/a#f", std::nullopt},
      {"https://www.talmor.com/%zz", std::nullopt},
      {"https://www.talmor.com/%4", std::nullopt},
      {"https://www.talmor.com/?q=%", std::nullopt},
      {"https://user@www.talmor.com/", std::nullopt},
      {"https://www.talmor.com@autre.test/", std::nullopt},
      {"https://WWW.talmor.com/", std::nullopt},
      {"HTTPS://www.talmor.com/", std::nullopt},
      {"http://www.talmor.com/", std::nullopt},
      {"https:/www.talmor.com/", std::nullopt},
      {"https://www.talmor.com./x", std::nullopt},
      {"https://www..talmor.com/x", std::nullopt},
      {"https://www.talmor.com:/x", std::nullopt},
      {"https://www.talmor.com:0443/x", std::nullopt},
      {"https://www.talmor.com:65536/x", std::nullopt},
      {"https://[::1]/x", std::nullopt},
      {"https:///x", std::nullopt},
  };
  // A refused input must give nullopt, so any output for it fails the comparison.
  for (const auto& [given, normal] : cases) EXPECT_EQ(normaliseAddress(given), normal) << given;
}

TEST(UpdateAddress, LocationsResolveAgainstTheAddressTheyCameFrom) {
  // The base has a query, which a relative path drops and a query-only location replaces.
  const std::string base = "https://www.talmor.com/a/b/c?x=1";
  // Locations are trimmed of spaces and CR/LF, resolved against the base, then normalised, so the
  // same refusals apply. An empty location, a non-https scheme, a fragment or a leading backslash
  // gives nullopt.
  const SpellingCase cases[] = {
      {"https://autre.test/p", "https://autre.test/p"},
      {"//autre.test/p", "https://autre.test/p"},
      {"/d/e", "https://www.talmor.com/d/e"},
      {" /d/e\r\n", "https://www.talmor.com/d/e"},
      {"d", "https://www.talmor.com/a/b/d"},
      {"../d?y=2", "https://www.talmor.com/a/d?y=2"},
      {"../../../../d", "https://www.talmor.com/d"},
      {"%2e%2e/%2e%2e/d", "https://www.talmor.com/d"},
      {"?y=2", "https://www.talmor.com/a/b/c?y=2"},
      {"", std::nullopt},
      {"http://www.talmor.com/d", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"/a%2fb", std::nullopt},
      {"#f", std::nullopt},
      {"\\\\autre.test/p", std::nullopt},
  };
  for (const auto& [location, normal] : cases) EXPECT_EQ(resolveAddress(base, location), normal) << location;
  // A base with no path resolves a relative name as if its path were /.
  EXPECT_EQ(resolveAddress("https://www.talmor.com", "d"), "https://www.talmor.com/d");
}

TEST(UpdateInstaller, FileNameIsSafeAndADebianPackage) {
  // A name already ending in .deb, in any case, is kept and any other gets .deb appended. Slashes
  // become underscores, leading dots are dropped, and a fixed name is used when nothing is left
  // after trimming.
  const std::pair<const char*, const char*> cases[] = {
      {"talmor-lexora-2.2.0.deb", "talmor-lexora-2.2.0.deb"},
      {"Lexora.DEB", "Lexora.DEB"},
      {"lexora-2.2.0", "lexora-2.2.0.deb"},
      {"lexora.exe", "lexora.exe.deb"},
      {"", "talmor-update-setup.deb"},
      {"  ..  ", "talmor-update-setup.deb"},
      {"../../.bashrc", "_.._.bashrc.deb"},
      {"dossier/paquet.deb", "dossier_paquet.deb"},
  };
  for (const auto& [given, expected] : cases) EXPECT_EQ(installerFileName(given), expected) << given;
}

}  // namespace
}  // namespace lexora::updates
