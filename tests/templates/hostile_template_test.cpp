/*
 * Tests that hostile template archives are refused, and that listing placeholders and filling a
 * template give the same French message for each case. Also covers a file just over the size bound
 * and very deep XML nesting. documentWith wraps a body part in a minimal .docx-like zip. Each case
 * builds its bytes lazily through a function, so large archives exist only while their case runs.
 */
#include "template_fixtures.h"
#include "templates/placeholder_filling.h"
#include "templates/template_archive.h"

#include <gtest/gtest.h>

#include <functional>

namespace lexora::templates {
namespace {

std::string documentWith(std::string_view xml) {
  return testing::zipped({{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", std::string(xml)}});
}

struct HostileCase {
  std::string_view label;
  std::function<std::string()> archive;
  std::string_view message;
};

TEST(HostileTemplateTest, HostileArchivesAreRefusedWithAFrenchMessage) {
  const std::vector<HostileCase> cases = {
      {"not a zip", [] { return std::string("PK\x03\x04 pas une archive"); },
       "Modèle refusé : ce n'est pas un document .docx ou .odt valide."},
      {"zip bomb: 8 MB of zeros packed small",
       [] { return testing::zipped({{"word/document.xml", std::string(8 * 1024 * 1024, '\0')}}); },
       "Modèle refusé : l'archive est trop volumineuse une fois décompressée."},
      {"too many entries",
       [] {
         std::vector<ArchiveEntry> entries;
         // Using <= produces kMaxArchiveEntries + 1 entries, one over the limit.
         for (std::size_t index = 0; index <= kMaxArchiveEntries; ++index) entries.push_back({"f" + std::to_string(index), "x"});
         return testing::zipped(entries);
       },
       "Modèle refusé : l'archive contient trop de fichiers."},
      {"a path climbing out", [] { return testing::zipped({{"word/../../evil.xml", "<a/>"}}); },
       "Modèle refusé : un chemin de l'archive sort du document."},
      {"an absolute path", [] { return testing::zipped({{"/etc/evil.xml", "<a/>"}}); },
       "Modèle refusé : un chemin de l'archive sort du document."},
      {"a backslash path", [] { return testing::zipped({{"word\\..\\evil.xml", "<a/>"}}); },
       "Modèle refusé : un chemin de l'archive sort du document."},
      {"entities declared in a DOCTYPE",
       [] {
         // Any DOCTYPE is refused outright, before its entities could be expanded or fetched.
         return documentWith(R"(<?xml version="1.0"?><!DOCTYPE w [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;">)"
                             R"(<!ENTITY x SYSTEM "file:///etc/passwd">]><w:document xmlns:w="w"><w:p><w:r><w:t>&b;&x;{{a}}</w:t></w:r></w:p></w:document>)");
       },
       "Modèle refusé : une déclaration DOCTYPE n'est pas admise."},
      {"broken XML", [] { return documentWith("<w:document><w:p>{{a}}</w:document>"); },
       "Modèle refusé : une partie XML du document est illisible."},
      {"no body part", [] { return testing::zipped({{"autre.xml", "<a/>"}}); },
       "Modèle refusé : ce n'est pas un document .docx ou .odt valide."},
  };
  for (const HostileCase& hostile : cases) {
    const std::string bytes = hostile.archive();
    const auto listed = templatePlaceholders(bytes, TemplateFormat::Docx);
    ASSERT_FALSE(listed) << hostile.label;
    EXPECT_EQ(listed.failure().message, hostile.message) << hostile.label;
    // The filler is never reached. Refusal has to come before any value is substituted.
    const auto filled = fillTemplate(bytes, TemplateFormat::Docx, [](std::string_view) { return std::string("x"); });
    ASSERT_FALSE(filled) << hostile.label;
    EXPECT_EQ(filled.failure().message, hostile.message) << hostile.label;
  }
}

TEST(HostileTemplateTest, AFileOverTheSizeBoundIsRefusedUnread) {
  // One byte over kMaxTemplateBytes, a bound the message gives as 20 Mo.
  const std::string huge(kMaxTemplateBytes + 1, 'x');
  const auto read = readArchive(huge);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.failure().message, "Modèle refusé : le fichier dépasse 20 Mo.");
}

TEST(HostileTemplateTest, DeeplyNestedXmlIsWalkedWithoutRecursion) {
  std::string deep = R"(<w:document xmlns:w="w"><w:body><w:p>)";
  // Numbered, so the part does not pack like a bomb.
  for (int level = 0; level < 200000; ++level) deep += "<w:r w:rsidR=\"" + std::to_string(level * 7919 % 100003) + "\">";
  deep += "<w:t>{{a}}</w:t>";
  for (int level = 0; level < 200000; ++level) deep += "</w:r>";
  deep += "</w:p></w:body></w:document>";
  // Two hundred thousand nested runs must be filled successfully, which a walk whose depth grows
  // with the nesting could not survive.
  const auto filled = fillTemplate(documentWith(deep), TemplateFormat::Docx, [](std::string_view) { return std::string("valeur"); });
  ASSERT_TRUE(filled) << filled.failure().message;
}

}  // namespace
}  // namespace lexora::templates
