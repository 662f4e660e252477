/*
 * Checks end to end that filled templates still read correctly once a real office suite renders
 * them. Each test builds a DOCX or ODT from the shared fixtures and fills it with fillTemplate,
 * using a lookup bound to a fixed TemplateContext. The bytes are then written into a temporary
 * folder, converted to PDF by headless soffice, and turned back into text by pdftotext. Assertions
 * only search that text for expected substrings, so layout changes don't break them. If no PDF
 * appears, the returned text is the conversion log, so every expectation fails and prints it.
 */
#include "support/temp_dir.h"
#include "template_fixtures.h"
#include "templates/placeholder_filling.h"
#include "templates/template_values.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace lexora::templates {
namespace {

// Runs the command through a shell with stderr redirected into the same pipe, so diagnostics land
// in the returned string; if the pipe can't be opened the result is empty.
std::string commandOutput(const std::string& command) {
  std::string text;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return text;
  // The loop condition binds each fread result, so a zero count at end of output ends it, and each
  // pass appends exactly the bytes read.
  char chunk[4096];
  while (const std::size_t size = std::fread(chunk, 1, sizeof chunk, pipe)) text.append(chunk, size);
  ::pclose(pipe);
  return text;
}

// What LibreOffice shows of a document: converted to PDF headless, with a
// profile of its own, then read by pdftotext.
std::string textByLibreOffice(const std::filesystem::path& folder, const std::string& name, const std::string& bytes) {
  // The document keeps the caller's name because soffice names its output after the input's stem.
  const std::filesystem::path document = folder / name;
  std::ofstream(document, std::ios::binary) << bytes;
  // The UserInstallation profile lives inside the temporary folder, so the conversion neither
  // reads nor writes the user's own office profile.
  const std::string log = commandOutput("soffice -env:UserInstallation=file://" + (folder / "profil").string() +
                                        " --headless --convert-to pdf --outdir '" + folder.string() + "' '" +
                                        document.string() + "'");
  // For example, lettre.docx in the folder yields lettre.pdf beside it.
  const std::filesystem::path pdf = folder / (document.stem().string() + ".pdf");
  // Success is judged by the PDF existing, not by the command's exit status.
  if (!std::filesystem::exists(pdf)) return "conversion failed: " + log;
  // The layout option keeps each table row and the header on readable lines, and the final dash
  // sends the text to standard output, which commandOutput captures.
  return commandOutput("pdftotext -layout '" + pdf.string() + "' -");
}

// Members initialise in declaration order: record first, then context, which takes record, then
// values. The values lambda captures this and reads context on every call, so it must come last.
class LibreOfficeTextTest : public ::testing::Test {
 protected:
  testing::TempDir folder;
  // The opposing party holds "<" and "&", so finding it verbatim in the rendered text shows the
  // value was written as escaped XML text, not as markup.
  const nlohmann::json record = {{"code_dossier", "DOS-LEX-2026-01"},
                                 {"client_nom", "M. Serge Mabiala"},
                                 {"partie_adverse", "Consorts Bouanga <& fils>"}};
  // The structure keys nomOrganisme and villeSignature are what cabinet.nom and cabinet.ville
  // resolve to, and the answer keyed Objet backs {{?Objet}}.
  const TemplateContext context{.module = core::modules().front(),
                                .record = record,
                                .structure = {{"nomOrganisme", "Cabinet Ngoma"}, {"villeSignature", "Brazzaville"}},
                                .today = "14/12/2026",
                                .linkedFile = std::nullopt,
                                .answers = {{"Objet", "Mise en demeure"}}};
  const PlaceholderValues values = [this](std::string_view name) { return placeholderValue(context, name); };
};

// The body splits {{client_nom}} over a bold run and a plain one, and puts two placeholders in
// table cells. Its last paragraph mixes an answered question, the long date and a name no lookup
// knows; the header holds the office name.
TEST_F(LibreOfficeTextTest, AFilledDocxReadsItsValuesInBodyTableAndHeader) {
  const std::string body =
      R"(<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>Client : {{cli</w:t></w:r><w:r><w:t>ent_nom}}</w:t></w:r></w:p>)"
      R"(<w:tbl><w:tr><w:tc><w:p><w:r><w:t>Réf. {{code_dossier}}</w:t></w:r></w:p></w:tc>)"
      R"(<w:tc><w:p><w:r><w:t>Contre {{partie_adverse}}</w:t></w:r></w:p></w:tc></w:tr></w:tbl>)"
      R"(<w:p><w:r><w:t>Objet : {{?Objet}} le {{aujourdhui_long}} {{inconnu}}</w:t></w:r></w:p>)";
  const auto filled = fillTemplate(testing::docxTemplate(body, "<w:p><w:r><w:t>En-tête {{cabinet.nom}}</w:t></w:r></w:p>"),
                                   TemplateFormat::Docx, values);
  ASSERT_TRUE(filled) << filled.failure().message;
  const std::string text = textByLibreOffice(folder.path(), "lettre.docx", filled->bytes);
  // The unknown placeholder must survive as literal braces, while aujourdhui_long turns the
  // day/month/year context date into a day, a French month name and a year.
  for (const std::string_view expected : {"Client : M. Serge Mabiala", "Réf. DOS-LEX-2026-01", "Contre Consorts Bouanga <& fils>",
                                          "Objet : Mise en demeure le 14 décembre 2026 {{inconnu}}", "En-tête Cabinet Ngoma"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
}

// The ODT splits {{client_nom}} between a styled span and the paragraph's own text, and uses the
// short aujourdhui, which comes out in the context's own form.
TEST_F(LibreOfficeTextTest, AFilledOdtReadsItsValuesInBodyAndHeader) {
  const auto filled = fillTemplate(
      testing::odtTemplate(R"(<text:p>Client : <text:span text:style-name="T1">{{client</text:span>_nom}}</text:p>)"
                           R"(<text:p>Fait à {{cabinet.ville}} le {{aujourdhui}}</text:p>)",
                           "<text:p>En-tête {{cabinet.nom}}</text:p>"),
      TemplateFormat::Odt, values);
  ASSERT_TRUE(filled) << filled.failure().message;
  const std::string text = textByLibreOffice(folder.path(), "lettre.odt", filled->bytes);
  for (const std::string_view expected : {"Client : M. Serge Mabiala", "Fait à Brazzaville le 14/12/2026", "En-tête Cabinet Ngoma"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
}

}  // namespace
}  // namespace lexora::templates
