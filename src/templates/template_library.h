#pragma once

#include "core/result.h"
#include "templates/placeholder_filling.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lexora::templates {

// The practice's templates live in "Modèles" inside the application's
// folder of the documents folder.
std::filesystem::path templatesFolder(const std::filesystem::path& documents);

struct TemplateFile {
  std::string name;  // the file name, extension included
  TemplateFormat format;
};

// The .docx and .odt files of the folder, by name; the folder is created when
// missing. Links and other special files are left out.
Result<std::vector<TemplateFile>> listTemplates(const std::filesystem::path& documents);

// A template's bytes, refused over the size bound or when not a regular file.
Result<std::string> readTemplate(const std::filesystem::path& documents, std::string_view name);

// Copies a template into the folder under `name`, after reading it whole as a
// template (a hostile archive is refused); an existing one of that name is
// replaced.
Status addTemplate(const std::filesystem::path& documents, std::string_view name, std::string_view bytes);

Status removeTemplate(const std::filesystem::path& documents, std::string_view name);

}  // namespace lexora::templates
