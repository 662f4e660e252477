// Filling a 20-page .docx template holding 200 placeholders, a quarter of
// them split over runs as Word leaves them, some in tables and the header.
#include "templates/placeholder_filling.h"
#include "templates/template_fixtures.h"
#include "templates/template_values.h"

#include <benchmark/benchmark.h>

namespace lexora::bench {

namespace {

// Builds a synthetic .docx template of 800 paragraphs and times fillTemplate on it with a fixed
// record and context, reporting the template's size in kilobytes. placeholderRuns writes one
// placeholder as Word runs, and twentyPageTemplate places them through the prose, wraps some
// paragraphs in one-cell tables and puts one more placeholder in the header. Before timing,
// templatePlaceholders must read the bytes, or the benchmark is skipped with its message.
constexpr int kPages = 20;
constexpr int kParagraphsPerPage = 40;
constexpr int kPlaceholders = 200;

constexpr std::string_view kProse =
    "Le présent courrier fait suite à notre entretien et rappelle les diligences accomplies dans le dossier, "
    "les pièces communiquées et les échéances de la procédure en cours devant la juridiction saisie.";

std::string placeholderRuns(int index) {
  static constexpr std::array<std::string_view, 5> kNames = {"client_nom", "code_dossier", "Partie adverse",
                                                            "observations", "cabinet.nom"};
  const std::string name(kNames[static_cast<std::size_t>(index) % kNames.size()]);
  // Every fourth index is split after three characters over a bold run and a plain one: index 0
  // gives "{{cli" and "ent_nom}}".
  if (index % 4 == 0) {
    return R"(<w:r><w:rPr><w:b/></w:rPr><w:t>{{)" + name.substr(0, 3) + R"(</w:t></w:r><w:r><w:t>)" + name.substr(3) +
           "}}</w:t></w:r>";
  }
  return "<w:r><w:t>{{" + name + "}}</w:t></w:r>";
}

std::string twentyPageTemplate() {
  std::string body;
  int placed = 0;
  const int paragraphs = kPages * kParagraphsPerPage;
  for (int paragraph = 0; paragraph < paragraphs; ++paragraph) {
    std::string runs = R"(<w:r><w:t xml:space="preserve">)" + std::string(kProse) + " </w:t></w:r>";
    // With 800 paragraphs and 200 placeholders the spacing is 4, so placeholders land on
    // paragraphs 0, 4, 8 and so on. The placed bound stops at 199, on paragraph 792, and the
    // header's one makes 200.
    if (placed < kPlaceholders - 1 && paragraph % (paragraphs / kPlaceholders) == 0) runs += placeholderRuns(placed++);
    // Paragraphs 0, 80, …, 720 become ten tables. Each also holds a placeholder, since 80 is a
    // multiple of 4.
    if (paragraph % 80 == 0) {
      body += "<w:tbl><w:tr><w:tc><w:p>" + runs + "</w:p></w:tc></w:tr></w:tbl>";
    } else {
      body += "<w:p>" + runs + "</w:p>";
    }
  }
  // The header uses index 4, "cabinet.nom", which is split over runs too.
  return testing::docxTemplate(body, "<w:p>" + placeholderRuns(4) + "</w:p>");
}

void FillTwentyPageDocx(benchmark::State& state) {
  const std::string bytes = twentyPageTemplate();
  const nlohmann::json record = {{"code_dossier", "DOS-LEX-2026-01"},
                                 {"client_nom", "M. Serge Mabiala"},
                                 {"partie_adverse", "Consorts Bouanga"},
                                 {"observations", "Revendication de propriété\nsur parcelle cadastrée."}};
  const templates::TemplateContext context{.module = core::modules().front(),
                                           .record = record,
                                           .structure = {{"nomOrganisme", "Cabinet Ngoma"}},
                                           .today = "14/12/2026",
                                           .linkedFile = std::nullopt,
                                           .answers = {}};
  // Captures context by reference, so context must outlive every call made inside the loop.
  const auto values = [&context](std::string_view name) { return templates::placeholderValue(context, name); };
  const auto names = templates::templatePlaceholders(bytes, templates::TemplateFormat::Docx);
  if (!names) {
    state.SkipWithError(names.failure().message.c_str());
    return;
  }
  // Only fillTemplate is timed; the template build and the placeholder scan run once, outside the
  // loop.
  for (auto _ : state) {
    auto filled = templates::fillTemplate(bytes, templates::TemplateFormat::Docx, values);
    if (!filled) {
      state.SkipWithError(filled.failure().message.c_str());
      return;
    }
    benchmark::DoNotOptimize(filled->bytes.data());
  }
  state.counters["template_kb"] = static_cast<double>(bytes.size()) / 1024.0;
}
BENCHMARK(FillTwentyPageDocx)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

}  // namespace lexora::bench

BENCHMARK_MAIN();
