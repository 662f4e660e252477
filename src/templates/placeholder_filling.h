#pragma once

#include "core/result.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexora::templates {

// The two word-processor formats a template can take.
enum class TemplateFormat { Docx, Odt };

// By the file name's extension, case ignored: ".docx" or ".odt".
std::optional<TemplateFormat> templateFormatOf(std::string_view fileName);

// A placeholder's value, or nullopt when the name is unknown (the
// placeholder is then left as it was). Values may hold line feeds.
using PlaceholderValues = std::function<std::optional<std::string>(std::string_view name)>;

struct FilledTemplate {
  std::string bytes;
  std::vector<std::string> unknown;  // names left in place, each once, in order of appearance
};

// Every placeholder name of a template, each once, in order of appearance (a
// text box's after the paragraph that holds it):
// the text between "{{" and "}}", trimmed, in the body, tables, headers,
// footers and text boxes.
Result<std::vector<std::string>> templatePlaceholders(std::string_view bytes, TemplateFormat format);

// The template with each placeholder replaced by its value, written in the
// formatting of the first run it stands in, even when the word processor
// split it over several runs; line feeds become line breaks.
Result<FilledTemplate> fillTemplate(std::string_view bytes, TemplateFormat format, const PlaceholderValues& values);

}  // namespace lexora::templates
