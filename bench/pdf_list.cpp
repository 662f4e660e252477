// The PDF of a landscape list of module 1, timed inside the process.
// Usage:
//   pdf_list <rows> --json <file> [--faits]   writes the document as the interface reads it
//   pdf_list <rows> <runs> [--faits] [--pdf <file>]   renders it <runs> times
// --faits adds the long text field as a ninth column. The rows come from the
// module's examples, varied by their index, so every run and the pdfmake peer
// (bench/pdfmake/list.mjs, which reads the JSON) lay out the same document.
#include "core/amounts.h"
#include "core/list_rules.h"
#include "core/organisation_settings.h"
#include "core/schema.h"
#include "documents/a4_document.h"
#include "documents/pdf_writer.h"
#include "documents/table_alignment.h"

#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace lexora;
using Json = nlohmann::json;

constexpr std::string_view kCurrency = "FCFA";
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

// The list's columns: the module's list columns, then every other field but
// long texts in definition order, at most the landscape bound; --faits then
// adds the long text field.
std::vector<const core::FieldDefinition*> listColumns(const core::ModuleDefinition& module,
                                                      bool withLongText) {
  const std::size_t bound = documents::pageGeometry(documents::Orientation::Landscape).maxColumns;
  std::vector<const core::FieldDefinition*> columns;
  for (const auto key : module.colonnes) columns.push_back(module.field(key));
  for (const auto& field : module.champs) {
    const bool listed = std::ranges::find(columns, &field) != columns.end();
    if (!listed && field.type != core::FieldType::Textarea && columns.size() < bound) {
      columns.push_back(&field);
    }
  }
  if (withLongText && columns.size() < bound) columns.push_back(module.field(kLongTextKey));
  return columns;
}

documents::DocumentIdentity identity() {
  const Json structure = core::defaultStructure();
  return {.nomOrganisme = structure["nomOrganisme"].get<std::string>(),
          .mentionsDroite = structure["mentionsDroite"].get<std::string>(),
          .villeSignature = structure["villeSignature"].get<std::string>(),
          .signataireFonction = structure["signataireFonction"].get<std::string>(),
          .devise = structure["devise"].get<std::string>()};
}

documents::A4Document listDocument(std::size_t rows, bool withLongText) {
  const core::ModuleDefinition& module = core::modules().front();
  const auto columns = listColumns(module, withLongText);
  const documents::TableAlignmentSettings settings;
  documents::A4Document document{.titre = "État — " + std::string(module.nom),
                                 .dateDocument = "13/12/2026",
                                 .structure = identity(),
                                 .orientation = documents::Orientation::Landscape,
                                 .typeDocument = documents::DocumentKind::Liste};
  for (const auto* field : columns) {
    const auto heading = documents::resolveAlignment(settings, documents::kHeaderRowId, field->cle,
                                                     core::fieldTypeName(field->type));
    document.entetes.push_back(core::shortColumnLabel(*field));
    document.alignementsEntetes.push_back(heading);
    document.alignements.push_back(heading.h);
  }
  document.lignes.reserve(rows);
  document.alignementsCellules.reserve(rows);
  for (std::size_t n = 0; n < rows; ++n) {
    const Json fields = record(module, n);
    const std::string rowId = "00000000-0000-4000-8000-" + padded(n, 12);
    auto& line = document.lignes.emplace_back();
    auto& cells = document.alignementsCellules.emplace_back();
    for (const auto* field : columns) {
      const auto found = fields.find(field->cle);
      line.push_back(core::displayValue(*field, found == fields.end() ? Json() : *found, kCurrency));
      cells.push_back(
          documents::resolveAlignment(settings, rowId, field->cle, core::fieldTypeName(field->type)));
    }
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
