/*
 * Tests fillTemplate and templatePlaceholders on small DOCX and ODT archives built by the
 * fixtures. The fixture binds a PlaceholderValues lambda to a context that is not const, so a test
 * can clear the answers before filling. After filling, entryText unpacks one part and parsed loads
 * it with whitespace-only text kept. XPath queries then check where each value landed: split runs,
 * table cells, text boxes, spans, headers, line breaks and escaped markup characters. Each fill
 * result also lists, in order, the placeholders it left in place.
 */
#include "template_fixtures.h"
#include "templates/placeholder_filling.h"
#include "templates/template_archive.h"
#include "templates/template_values.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <map>

namespace lexora::templates {
namespace {

// Word split "{{client_nom}}" over three runs, the first one bold, the way
// spelling marks and edits leave it.
constexpr std::string_view kSplitRunsParagraph =
    R"(<w:p><w:r><w:t xml:space="preserve">Client : </w:t></w:r>)"
    R"(<w:r><w:rPr><w:b/></w:rPr><w:t>{{cli</w:t></w:r><w:proofErr w:type="spellStart"/>)"
    R"(<w:r><w:rPr><w:i/></w:rPr><w:t>ent_n</w:t></w:r><w:r><w:t>om}} (fin)</w:t></w:r></w:p>)";

// The first cell's name has spaces inside the braces and is a field label, not a key. The second
// differs in case from the record key observations. Both must still resolve.
constexpr std::string_view kTableParagraphs =
    R"(<w:tbl><w:tr><w:tc><w:p><w:r><w:t>{{ Réf. dossier }}</w:t></w:r></w:p></w:tc>)"
    R"(<w:tc><w:p><w:r><w:t>{{Observations}}</w:t></w:r></w:p></w:tc></w:tr></w:tbl>)";

// The text box paragraph sits inside a run of an outer paragraph, whose next run holds an unknown
// name and an answered question.
constexpr std::string_view kTextBoxParagraph =
    R"(<w:p><w:r><w:pict><v:shape style="width:200pt;height:40pt"><v:textbox><w:txbxContent>)"
    R"(<w:p><w:r><w:t>Fait le {{aujourdhui_long}}</w:t></w:r></w:p>)"
    R"(</w:txbxContent></v:textbox></v:shape></w:pict></w:r><w:r><w:t>{{inconnu}} et {{?Objet du courrier}}</w:t></w:r></w:p>)";

// Both context and values can be changed by a test, and the lambda reads context through this at
// call time, so such a change reaches fillTemplate.
class PlaceholderFillingTest : public ::testing::Test {
 protected:
  // The observations value holds "<", "&" and a line feed, so one cell checks escaping and line
  // breaks together.
  const nlohmann::json record = {{"code_dossier", "DOS-LEX-2026-01"},
                                 {"client_nom", "M. Serge Mabiala"},
                                 {"observations", "Première ligne <urgent> & suite\nSeconde ligne"}};
  TemplateContext context{.module = core::modules().front(),
                          .record = record,
                          .structure = {{"nomOrganisme", "Cabinet Ngoma & Associés"}, {"devise", "FCFA"}},
                          .today = "14/12/2026",
                          .linkedFile = std::nullopt,
                          .answers = {{"Objet du courrier", "Relance"}}};
  PlaceholderValues values = [this](std::string_view name) { return placeholderValue(context, name); };
};

// Looks up an archive part by exact name. A missing entry records a non-fatal failure and returns
// an empty string, which parsed then reports as unparsable.
std::string entryText(const std::string& archive, std::string_view name) {
  auto entries = readArchive(archive);
  EXPECT_TRUE(entries) << entries.failure().message;
  for (const ArchiveEntry& entry : *entries) {
    if (entry.name == name) return entry.data;
  }
  ADD_FAILURE() << "no entry " << name;
  return {};
}

// parse_ws_pcdata keeps text nodes made only of spaces. Without it, a run's text such as a single
// space would vanish and the text comparisons would shift.
pugi::xml_document parsed(const std::string& xml) {
  pugi::xml_document document;
  EXPECT_TRUE(document.load_string(xml.c_str(), pugi::parse_default | pugi::parse_ws_pcdata)) << xml;
  return document;
}

TEST_F(PlaceholderFillingTest, DocxSplitRunsTablesHeadersAndTextBoxesAreFilled) {
  const std::string body = std::string(kSplitRunsParagraph) + std::string(kTableParagraphs) + std::string(kTextBoxParagraph);
  const auto filled = fillTemplate(testing::docxTemplate(body, "<w:p><w:r><w:t>{{cabinet.nom}}</w:t></w:r></w:p>"),
                                   TemplateFormat::Docx, values);
  ASSERT_TRUE(filled) << filled.failure().message;
  // Only inconnu is reported because the question is answered and every other name resolves.
  EXPECT_EQ(filled->unknown, std::vector<std::string>{"inconnu"});

  const pugi::xml_document document = parsed(entryText(filled->bytes, "word/document.xml"));
  // The value stands in the first run's formatting; the other runs keep what
  // followed the placeholder.
  const pugi::xml_node split = document.select_node("//w:p[1]").node();
  EXPECT_STREQ(split.select_node("w:r[2]/w:t").node().text().get(), "M. Serge Mabiala");
  EXPECT_TRUE(split.select_node("w:r[2]/w:rPr/w:b").node());
  EXPECT_STREQ(split.select_node("w:r[3]/w:t").node().text().get(), "");
  EXPECT_STREQ(split.select_node("w:r[4]/w:t").node().text().get(), " (fin)");

  // The first cell's label placeholder resolves to code_dossier.
  EXPECT_STREQ(document.select_node("//w:tc[1]//w:t").node().text().get(), "DOS-LEX-2026-01");
  // Line feeds became line breaks in the same run; markup characters are text.
  const pugi::xml_node observations = document.select_node("//w:tc[2]//w:r").node();
  EXPECT_STREQ(observations.select_node("w:t[1]").node().text().get(), "Première ligne <urgent> & suite");
  EXPECT_TRUE(observations.select_node("w:br").node());
  EXPECT_STREQ(observations.select_node("w:t[2]").node().text().get(), "Seconde ligne");
  EXPECT_STREQ(document.select_node("//w:txbxContent//w:t").node().text().get(), "Fait le 14 décembre 2026");
  // The table isn't a w:p, so w:body/w:p[2] is the paragraph holding the text box; its w:r[1]
  // carries the box and w:r[2] the remaining placeholders.
  EXPECT_STREQ(document.select_node("//w:body/w:p[2]/w:r[2]/w:t").node().text().get(), "{{inconnu}} et Relance");

  const pugi::xml_document header = parsed(entryText(filled->bytes, "word/header1.xml"));
  EXPECT_STREQ(header.select_node("//w:t").node().text().get(), "Cabinet Ngoma & Associés");
}

// The span opens the placeholder, and the paragraph's own text closes it and continues with a
// label placeholder. The second paragraph receives the multi-line observations, the third a name
// nothing resolves, and the header combines the office name with the short date.
TEST_F(PlaceholderFillingTest, OdtSpansAndHeaderAreFilled) {
  const auto filled = fillTemplate(
      testing::odtTemplate(R"(<text:p>Dossier <text:span text:style-name="T1">{{code_</text:span>dossier}} de )"
                           R"({{Client / Justiciable}}</text:p><text:p>{{observations}}</text:p><text:p>{{nulle_part}}</text:p>)",
                           "<text:p>{{cabinet.nom}} — {{aujourdhui}}</text:p>"),
      TemplateFormat::Odt, values);
  ASSERT_TRUE(filled) << filled.failure().message;
  EXPECT_EQ(filled->unknown, std::vector<std::string>{"nulle_part"});

  const std::string archive = filled->bytes;
  auto entries = readArchive(archive);
  ASSERT_TRUE(entries);
  // ODF requires mimetype to be the first entry of the package, so the rewritten archive must keep
  // that order.
  EXPECT_EQ(entries->front().name, "mimetype");
  const pugi::xml_document content = parsed(entryText(archive, "content.xml"));
  const pugi::xml_node first = content.select_node("//text:p[1]").node();
  EXPECT_STREQ(first.select_node("text:span").node().text().get(), "DOS-LEX-2026-01");
  // Collects only the paragraph's direct text nodes, leaving out the span's text.
  std::string ownText;
  for (const pugi::xml_node& child : first.children()) {
    if (child.type() == pugi::node_pcdata) ownText += child.value();
  }
  // The span took the whole value, and the trailing "dossier" was removed from the paragraph text,
  // so "Dossier " and " de " meet with a double space.
  EXPECT_EQ(ownText, "Dossier  de M. Serge Mabiala");
  const pugi::xml_node second = content.select_node("//text:p[2]").node();
  // The line feed in observations became a text:line-break element instead of a raw newline.
  EXPECT_TRUE(second.child("text:line-break"));
  EXPECT_STREQ(content.select_node("//text:p[3]").node().child_value(), "{{nulle_part}}");
  const pugi::xml_document styles = parsed(entryText(archive, "styles.xml"));
  EXPECT_STREQ(styles.select_node("//style:header/text:p").node().child_value(),
               "Cabinet Ngoma & Associés — 14/12/2026");
}

// Duplicates are dropped and header names follow body names. The text box paragraph's own runs are
// listed before its nested box content. In "{{ {{brace}} {{}}", the later opening braces give
// "brace", and the empty pair gives no name.
TEST_F(PlaceholderFillingTest, PlaceholdersAreListedOnceInOrderOfAppearance) {
  const std::string body = std::string(kSplitRunsParagraph) + std::string(kTextBoxParagraph) +
                           "<w:p><w:r><w:t>{{client_nom}} {{ {{brace}} {{}}</w:t></w:r></w:p>";
  const auto names = templatePlaceholders(testing::docxTemplate(body, "<w:p><w:r><w:t>{{cabinet.ville}}</w:t></w:r></w:p>"),
                                          TemplateFormat::Docx);
  ASSERT_TRUE(names) << names.failure().message;
  EXPECT_EQ(*names, (std::vector<std::string>{"client_nom", "inconnu", "?Objet du courrier", "aujourdhui_long",
                                              "brace", "cabinet.ville"}));
}

// With no answers, the question keeps its "?" prefix in the unknown list, after inconnu, in the
// order the names appear.
TEST_F(PlaceholderFillingTest, AQuestionLeftUnansweredStaysAsItWasAndIsNamed) {
  context.answers.clear();
  const auto filled = fillTemplate(testing::docxTemplate(kTextBoxParagraph), TemplateFormat::Docx, values);
  ASSERT_TRUE(filled);
  EXPECT_EQ(filled->unknown, (std::vector<std::string>{"inconnu", "?Objet du courrier"}));
}

}  // namespace
}  // namespace lexora::templates
