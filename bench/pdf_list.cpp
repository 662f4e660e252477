// The PDF of a landscape list of module 1, timed inside the process.
// Usage:
//   pdf_list <rows> --json <file> [--faits]   writes the document as the interface reads it
//   pdf_list <rows> <runs> [--faits] [--pdf <file>]   renders it <runs> times
// --faits adds the long text field as a ninth column. The rows come from the
// module's examples, varied by their index, so every run and the pdfmake peer
// (bench/pdfmake/list.mjs, which reads the JSON) lay out the same document.
#include "core/organisation_settings.h"
#include "core/schema.h"
#include "documents/a4_document.h"
#include "documents/document_composition.h"
#include "documents/document_identity.h"
#include "documents/pdf_writer.h"

#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace lexora;
using Json = nlohmann::json;

constexpr std::string_view kLongTextKey = "observations";

std::string padded(std::size_t number, std::size_t width) {
  std::string digits = std::to_string(number);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

// Record n: example n mod 3 with its reference, date, telephone and chosen
// options moved by n, so that texts of every length of the module appear.
Json record(const core::ModuleDefinition& module, std::size_t n) {
  Json fields = module.exemples[n % module.exemples.size()];
  fields["code_dossier"] = "DOS-LEX-2026-" + padded(n + 1, 5);
  fields["date_ouverture"] = padded(1 + n % 28, 2) + "/" + padded(1 + n / 28 % 12, 2) + "/" +
                             std::to_string(2020 + n / 336 % 7);
  fields["telephone_client"] = "+242 06 " + padded(n % 1000, 3) + " " + padded(n / 1000 % 100, 2) + " " +
                               padded(n % 97, 2);
  for (const auto& field : module.champs) {
    if (field.type == core::FieldType::Select || field.type == core::FieldType::Statut) {
      fields[field.cle] = field.options[(n / 3 + n) % field.options.size()];
    }
  }
  return fields;
}

// The module whose list is printed; with --faits its list columns name the
// long text field after every column its list takes in landscape, so the
// table gets a ninth column.
core::ModuleDefinition listedModule(bool withLongText) {
  core::ModuleDefinition module = core::modules().front();
  if (withLongText) {
    module.colonnes = documents::listColumns(module, documents::Orientation::Landscape);
    module.colonnes.push_back(kLongTextKey);
  }
  return module;
}

// The list as the workspace composes it, 1 000 records at a time, so that
// the records' JSON never all sit in memory next to the document: the peak
// measured is that of the document and the writer. Module 1 has no amount
// column, hence no totals row to add up across the batches.
documents::A4Document listDocument(std::size_t rows, bool withLongText) {
  constexpr std::size_t kBatch = 1000;
  const core::ModuleDefinition module = listedModule(withLongText);
  const documents::ModuleDocumentContext context{.module = module,
                                                 .identity = documents::documentIdentity(core::defaultStructure()),
                                                 .today = "13/12/2026"};
  documents::A4Document document;
  for (std::size_t first = 0; first < rows; first += kBatch) {
    std::vector<Json> records;
    for (std::size_t n = first; n < std::min(rows, first + kBatch); ++n) {
      records.push_back(record(module, n));
      records.back()["id"] = "00000000-0000-4000-8000-" + padded(n, 12);
    }
    documents::A4Document batch = documents::composeList(context, records, "", documents::Orientation::Landscape);
    if (first == 0) {
      document = std::move(batch);
      document.lignes.reserve(rows);
      document.alignementsCellules.reserve(rows);
      continue;
    }
    std::ranges::move(batch.lignes, std::back_inserter(document.lignes));
    std::ranges::move(batch.alignementsCellules, std::back_inserter(document.alignementsCellules));
  }
  return document;
}

double peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

bool parseCount(std::string_view text, std::size_t& count) {
  return std::from_chars(text.data(), text.data() + text.size(), count).ec == std::errc{} && count > 0;
}

int usage() {
  std::fprintf(stderr,
               "usage: pdf_list <rows> --json <file> [--faits]\n"
               "       pdf_list <rows> <runs> [--faits] [--pdf <file>]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  std::size_t rows = 0;
  std::size_t runs = 0;
  std::string jsonFile;
  std::string pdfFile;
  bool withLongText = false;
  if (args.size() < 2 || !parseCount(args[0], rows)) return usage();
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--faits") {
      withLongText = true;
    } else if (args[i] == "--json" && i + 1 < args.size()) {
      jsonFile = args[++i];
    } else if (args[i] == "--pdf" && i + 1 < args.size()) {
      pdfFile = args[++i];
    } else if (!parseCount(args[i], runs)) {
      return usage();
    }
  }
  if (jsonFile.empty() == (runs == 0)) return usage();

  const documents::A4Document document = listDocument(rows, withLongText);
  if (!jsonFile.empty()) {
    std::ofstream(jsonFile) << documents::documentToJson(document).dump();
    return 0;
  }

  const double documentPeak = peakMegabytes();
  std::vector<double> times;
  std::vector<double> processorTimes;
  std::size_t bytes = 0;
  for (std::size_t run = 0; run < runs; ++run) {
    const auto started = std::chrono::steady_clock::now();
    const std::clock_t processorStarted = std::clock();
    auto pdf = documents::renderPdf(document);
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - started;
    processorTimes.push_back(1000.0 * static_cast<double>(std::clock() - processorStarted) / CLOCKS_PER_SEC);
    if (!pdf) {
      std::fprintf(stderr, "%s\n", pdf.error().c_str());
      return 1;
    }
    times.push_back(elapsed.count());
    bytes = pdf->size();
    if (run == 0 && !pdfFile.empty()) std::ofstream(pdfFile, std::ios::binary) << *pdf;
  }
  const double first = times.front();
  std::ranges::sort(times);
  std::ranges::sort(processorTimes);
  std::printf("lexora  %6zu rows %zu columns: %zu runs, first %.0f ms, median %.0f ms (CPU %.0f ms), "
              "best %.0f ms; %zu bytes; peak RSS %.1f MB (%.1f MB before rendering)\n",
              rows, document.entetes.size(), runs, first, times[times.size() / 2],
              processorTimes[processorTimes.size() / 2], times.front(), bytes, peakMegabytes(), documentPeak);
  return 0;
}
