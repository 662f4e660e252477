/*
 * Finds and replaces {{name}} placeholders in the XML parts of a .docx or .odt archive.
 * readArchive unpacks the template, holdsText picks the parts that carry text, and parsePart loads
 * each one with pugixml. paragraphsOf then gathers each paragraph's text nodes, so placeholdersIn
 * can search the joined text even when a placeholder is split over several runs. fillParagraph
 * maps each match back onto the nodes by their start offsets, rewrites only the nodes it changed
 * and turns line feeds into break elements. The parts are then serialized again, and writeArchive
 * repacks the whole archive.
 */
#include "templates/placeholder_filling.h"

#include "core/text.h"
#include "templates/template_archive.h"

#include <pugixml.hpp>

#include <algorithm>
#include <sstream>

namespace lexora::templates {

namespace {

// A placeholder name longer than this is text that merely holds braces.
constexpr std::size_t kMaxPlaceholderName = 200;

// Holds the element names that differ between the two formats, so the walking and filling code
// reads them from here instead of testing the format.
struct FormatParts {
  std::vector<std::string_view> paragraphs;  // elements whose texts are joined
  std::string_view textElement;              // the element holding a run's text; empty: any text node
  std::string_view lineBreak;
};

// .docx text sits in w:t elements inside w:p. In .odt, any text node under text:p or text:h
// counts, so textElement is left empty.
FormatParts formatParts(TemplateFormat format) {
  if (format == TemplateFormat::Docx) return {{"w:p"}, "w:t", "w:br"};
  return {{"text:p", "text:h"}, "", "text:line-break"};
}

// The XML parts where text is written: body, headers, footers and notes of a
// .docx; content and styles (headers and footers) of an .odt.
bool holdsText(std::string_view name, TemplateFormat format) {
  if (format == TemplateFormat::Odt) return name == "content.xml" || name == "styles.xml";
  // Only files directly under word/ pass. "word/header1.xml" is kept, while
  // "word/theme/theme1.xml" fails on the second slash, searched for from index 5.
  if (!name.starts_with("word/") || !name.ends_with(".xml") || name.find('/', 5) != std::string_view::npos) {
    return false;
  }
  const std::string_view base = name.substr(5);
  return base == "document.xml" || base.starts_with("header") || base.starts_with("footer") ||
         base == "footnotes.xml" || base == "endnotes.xml";
}

struct Paragraph {
  std::vector<pugi::xml_node> texts;  // text nodes in document order
};

bool isParagraph(const pugi::xml_node& node, const FormatParts& parts) {
  return node.type() == pugi::node_element &&
         std::ranges::find(parts.paragraphs, std::string_view(node.name())) != parts.paragraphs.end();
}

// The paragraphs of a part with their text nodes; a paragraph inside a text
// box of another keeps its own texts. Walked with an explicit stack, so deep
// nesting cannot exhaust the call stack.
std::vector<Paragraph> paragraphsOf(pugi::xml_document& document, const FormatParts& parts) {
  std::vector<Paragraph> paragraphs;
  std::vector<std::pair<pugi::xml_node, std::size_t>> stack;  // node, index of its paragraph + 1 (0: none)
  stack.emplace_back(document.document_element(), 0);
  while (!stack.empty()) {
    auto [node, owner] = stack.back();
    stack.pop_back();
    // A nested paragraph becomes the owner of everything beneath it, so its texts never join the
    // outer paragraph's. Later siblings were pushed with the outer owner and still go to it.
    if (isParagraph(node, parts)) {
      paragraphs.emplace_back();
      owner = paragraphs.size();
    }
    if (owner != 0 && (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) &&
        (parts.textElement.empty() || std::string_view(node.parent().name()) == parts.textElement)) {
      paragraphs[owner - 1].texts.push_back(node);
    }
    std::vector<pugi::xml_node> children;
    for (pugi::xml_node child : node.children()) children.push_back(child);
    // Children are pushed in reverse so they pop first to last, which keeps document order within
    // each paragraph.
    for (auto child = children.rbegin(); child != children.rend(); ++child) stack.emplace_back(*child, owner);
  }
  return paragraphs;
}

struct Found {
  std::size_t begin;  // offset of "{{" in the joined text
  std::size_t end;    // offset past "}}"
  std::string name;
};

// Scans left to right for "{{", takes the nearest "}}" after it, and resumes after that close.
// When another "{{" comes before the close, the scan moves to it. In "{{a {{b}}" only "b" is
// found, with begin 4 and end 9.
std::vector<Found> placeholdersIn(std::string_view text) {
  std::vector<Found> found;
  std::size_t at = text.find("{{");
  while (at != std::string_view::npos) {
    const std::size_t close = text.find("}}", at + 2);
    // An opening with no "}}" anywhere after it cannot close, and neither can any later one.
    if (close == std::string_view::npos) break;
    const std::size_t reopen = text.find("{{", at + 2);
    if (reopen != std::string_view::npos && reopen < close) {
      at = reopen;
      continue;
    }
    const std::string_view name = core::trimText(text.substr(at + 2, close - at - 2));
    // Blank or overlong names are skipped, but the scan still resumes past their "}}", so "{{ }}"
    // is left in place and never reported.
    if (!name.empty() && name.size() <= kMaxPlaceholderName) found.push_back({at, close + 2, std::string(name)});
    at = text.find("{{", close + 2);
  }
  return found;
}

std::string joinedText(const Paragraph& paragraph) {
  std::string joined;
  for (const pugi::xml_node& text : paragraph.texts) joined += text.value();
  return joined;
}

void noteOnce(std::vector<std::string>& names, const std::string& name) {
  if (std::ranges::find(names, name) == names.end()) names.push_back(name);
}

// parse_doctype keeps a DOCTYPE as a node so the loop below can find and refuse it.
// parse_ws_pcdata keeps whitespace-only text nodes, so a run holding only a space survives
// filling.
Status parsePart(pugi::xml_document& document, const std::string& data) {
  // Entities other than XML's own are never expanded; a document type
  // declaration, where entities would be declared, is refused outright.
  const pugi::xml_parse_result parsed =
      document.load_buffer(data.data(), data.size(), pugi::parse_default | pugi::parse_doctype | pugi::parse_declaration | pugi::parse_ws_pcdata, pugi::encoding_utf8);
  if (!parsed) return Error{"Modèle refusé : une partie XML du document est illisible."};
  for (pugi::xml_node node : document.children()) {
    if (node.type() == pugi::node_doctype) return Error{"Modèle refusé : une déclaration DOCTYPE n'est pas admise."};
  }
  // A part with no root element is refused rather than written back empty.
  if (!document.document_element()) return Error{"Modèle refusé : une partie XML du document est vide."};
  return Done{};
}

// Splits a text node holding line feeds into texts and line breaks, in the
// same run.
void writeLineBreaks(pugi::xml_node text, const FormatParts& parts) {
  // For "a\nb\n", getline yields "a" and "b", and the trailing feed adds an empty line. The node
  // keeps "a", followed by a break, "b", a break and an empty text.
  const std::string value = text.value();
  if (value.find('\n') == std::string::npos) return;
  std::vector<std::string> lines;
  std::istringstream stream(value);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  if (value.back() == '\n') lines.emplace_back();
  text.set_value(lines.front().c_str());
  // In a .docx the unit repeated is the w:t element, in an .odt the text node.
  pugi::xml_node unit = parts.textElement.empty() ? text : text.parent();
  for (std::size_t index = 1; index < lines.size(); ++index) {
    pugi::xml_node lineBreak = unit.parent().insert_child_after(pugi::node_element, unit);
    lineBreak.set_name(std::string(parts.lineBreak).c_str());
    if (parts.textElement.empty()) {
      unit = unit.parent().insert_child_after(pugi::node_pcdata, lineBreak);
      unit.set_value(lines[index].c_str());
    } else {
      unit = unit.parent().insert_child_after(pugi::node_element, lineBreak);
      unit.set_name(std::string(parts.textElement).c_str());
      // Each new w:t gets xml:space so the leading and trailing spaces of its line are kept.
      unit.append_attribute("xml:space") = "preserve";
      unit.append_child(pugi::node_pcdata).set_value(lines[index].c_str());
    }
  }
}

// Writes the values into one paragraph, the last placeholder first so the
// offsets of the earlier ones stay true.
void fillParagraph(Paragraph& paragraph, const FormatParts& parts, const PlaceholderValues& values,
                   std::vector<std::string>& unknown) {
  // Works on copies of the node texts. starts[i] is the joined offset where node i begins, and
  // segmentAt finds the node holding an offset as the last one whose start is not after it.
  const std::string joined = joinedText(paragraph);
  const std::vector<Found> found = placeholdersIn(joined);
  if (found.empty()) return;
  std::vector<std::string> texts;
  std::vector<std::size_t> starts;
  std::size_t offset = 0;
  for (const pugi::xml_node& node : paragraph.texts) {
    starts.push_back(offset);
    texts.emplace_back(node.value());
    offset += texts.back().size();
  }
  std::vector<bool> touched(texts.size(), false);
  const auto segmentAt = [&](std::size_t at) {
    // An empty node shares its start with the next node, and upper_bound then picks the later one,
    // which actually holds the character.
    return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin()) - 1;
  };
  for (const Found& placeholder : found) {
    // Unknown names are noted in forward order here, because the replacement loop below runs
    // backwards.
    if (!values(placeholder.name)) noteOnce(unknown, placeholder.name);
  }
  for (auto it = found.rbegin(); it != found.rend(); ++it) {
    const std::optional<std::string> value = values(it->name);
    if (!value) continue;
    const std::size_t first = segmentAt(it->begin);
    // end - 1 is the final '}'. For texts "{{na" and "me}} x" and a placeholder spanning 0 to 8:
    // first is 0, last is 1, lastLocal is 4 and tail is " x". Node 0 becomes the value and node 1
    // becomes " x".
    const std::size_t last = segmentAt(it->end - 1);
    const std::size_t firstLocal = it->begin - starts[first];
    const std::size_t lastLocal = it->end - starts[last];
    std::string tail = texts[last].substr(lastLocal);
    // Every node after the first that the placeholder touches is emptied, so the value carries
    // only the first node's run formatting.
    for (std::size_t index = first + 1; index <= last; ++index) {
      texts[index].clear();
      touched[index] = true;
    }
    texts[first] = texts[first].substr(0, firstLocal) + *value + (first == last ? tail : std::string());
    if (first != last) texts[last] = tail;
    touched[first] = true;
  }
  for (std::size_t index = 0; index < texts.size(); ++index) {
    if (!touched[index]) continue;
    pugi::xml_node node = paragraph.texts[index];
    node.set_value(texts[index].c_str());
    if (!parts.textElement.empty()) {
      pugi::xml_node element = node.parent();
      // A rewritten w:t may now start or end with a space, so xml:space is added once if the
      // element lacks it.
      if (!element.attribute("xml:space")) element.append_attribute("xml:space") = "preserve";
    }
    // Splitting happens after the node's final text is set. The inserted siblings are not in
    // paragraph.texts, so the indices of later nodes still match.
    writeLineBreaks(node, parts);
  }
}

// Collects pugixml's output into a string that replaces the archive entry's data.
struct StringWriter final : pugi::xml_writer {
  std::string text;
  void write(const void* data, std::size_t size) override { text.append(static_cast<const char*>(data), size); }
};

}  // namespace

std::optional<TemplateFormat> templateFormatOf(std::string_view fileName) {
  const std::string lower = core::lowerCase(fileName);
  if (lower.ends_with(".docx")) return TemplateFormat::Docx;
  if (lower.ends_with(".odt")) return TemplateFormat::Odt;
  return std::nullopt;
}

Result<std::vector<std::string>> templatePlaceholders(std::string_view bytes, TemplateFormat format) {
  auto entries = readArchive(bytes);
  if (!entries) return entries.failure();
  const FormatParts parts = formatParts(format);
  std::vector<std::string> names;
  bool sawBody = false;
  for (const ArchiveEntry& entry : *entries) {
    if (!holdsText(entry.name, format)) continue;
    // The archive counts as a template only when its main part is present. Headers alone, or none
    // of the expected parts, are refused.
    sawBody = sawBody || entry.name == "word/document.xml" || entry.name == "content.xml";
    pugi::xml_document document;
    if (const Status parsed = parsePart(document, entry.data); !parsed) return parsed.failure();
    for (const Paragraph& paragraph : paragraphsOf(document, parts)) {
      for (const Found& found : placeholdersIn(joinedText(paragraph))) noteOnce(names, found.name);
    }
  }
  if (!sawBody) return Error{"Modèle refusé : ce n'est pas un document .docx ou .odt valide."};
  return names;
}

Result<FilledTemplate> fillTemplate(std::string_view bytes, TemplateFormat format, const PlaceholderValues& values) {
  auto entries = readArchive(bytes);
  if (!entries) return entries.failure();
  const FormatParts parts = formatParts(format);
  FilledTemplate filled;
  bool sawBody = false;
  for (ArchiveEntry& entry : entries.value()) {
    if (!holdsText(entry.name, format)) continue;
    sawBody = sawBody || entry.name == "word/document.xml" || entry.name == "content.xml";
    // A part without "{{" keeps the exact bytes read and is not parsed or rewritten.
    if (entry.data.find("{{") == std::string::npos) continue;
    pugi::xml_document document;
    if (const Status parsed = parsePart(document, entry.data); !parsed) return parsed.failure();
    for (Paragraph& paragraph : paragraphsOf(document, parts)) fillParagraph(paragraph, parts, values, filled.unknown);
    StringWriter writer;
    // format_no_declaration stops pugixml from adding its own declaration, while the one read
    // through parse_declaration is written back as a node. format_raw adds no indentation to the
    // text.
    document.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    entry.data = std::move(writer.text);
  }
  if (!sawBody) return Error{"Modèle refusé : ce n'est pas un document .docx ou .odt valide."};
  auto archive = writeArchive(*entries);
  if (!archive) return archive.failure();
  filled.bytes = std::move(archive).value();
  return filled;
}

}  // namespace lexora::templates
