/*
 * Manages the template folder under the user's documents folder: listing, reading, adding and
 * removing .docx and .odt files by bare name. Each operation checks the name with
 * checkedTemplateName before building a path, and refuses symbolic links and anything that is not
 * a regular file. Adding first reads the bytes as a template, then writes them beside the target
 * and renames them into place.
 */
#include "templates/template_library.h"

#include "core/profile.h"
#include "templates/template_archive.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace lexora::templates {

namespace {

constexpr std::size_t kMaxTemplateName = 160;
constexpr std::size_t kMaxListedTemplates = 500;

// A bare file name of a template: no folder part, no hidden file, no control
// character, a .docx or .odt extension.
Result<TemplateFormat> checkedTemplateName(std::string_view name) {
  // Both separators and control characters below 0x20 are refused. A leading '.' is refused as
  // well, which also covers the ".ajout-" temporaries, so those are never listed, read or removed.
  const bool bare = !name.empty() && name.size() <= kMaxTemplateName && name.front() != '.' &&
                    std::ranges::none_of(name, [](char c) {
                      return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
                    });
  const auto format = templateFormatOf(name);
  if (!bare || !format) return Error{"Nom de modèle invalide : un fichier .docx ou .odt est attendu."};
  return *format;
}

Status ensureFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // symlink_status makes a link that points at a folder count as a failure.
  if (error || !std::filesystem::is_directory(std::filesystem::symlink_status(folder))) {
    return Error{"Le dossier des modèles n'a pas pu être créé : " + folder.string()};
  }
  return Done{};
}

}  // namespace

std::filesystem::path templatesFolder(const std::filesystem::path& documents) {
  return documents / core::applicationFolderName() / "Modèles";
}

Result<std::vector<TemplateFile>> listTemplates(const std::filesystem::path& documents) {
  const std::filesystem::path folder = templatesFolder(documents);
  if (const Status made = ensureFolder(folder); !made) return made.failure();
  std::vector<TemplateFile> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    // At most kMaxListedTemplates files are taken, in the directory's order and before sorting, so
    // any later ones are left out.
    if (found.size() >= kMaxListedTemplates) break;
    // Links are skipped even when they point at a regular file.
    if (!entry.is_regular_file(error) || entry.is_symlink(error)) continue;
    const std::string name = entry.path().filename().string();
    if (const auto format = checkedTemplateName(name)) found.push_back({name, *format});
  }
  if (error) return Error{"Le dossier des modèles n'a pas pu être lu : " + folder.string()};
  std::ranges::sort(found, {}, &TemplateFile::name);
  return found;
}

Result<std::string> readTemplate(const std::filesystem::path& documents, std::string_view name) {
  if (const auto checked = checkedTemplateName(name); !checked) return checked.failure();
  const std::filesystem::path path = templatesFolder(documents) / std::string(name);
  std::error_code error;
  const auto status = std::filesystem::symlink_status(path, error);
  // symlink_status keeps a link in the folder from being followed.
  if (error || !std::filesystem::is_regular_file(status)) return Error{"Modèle introuvable : " + std::string(name) + "."};
  const auto size = std::filesystem::file_size(path, error);
  // The size is checked before allocating, against the same limit readArchive applies.
  if (error || size > kMaxTemplateBytes) return Error{"Modèle refusé : le fichier dépasse 20 Mo."};
  std::ifstream in(path, std::ios::binary);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  // A short read, for example when the file shrank after its size was taken, fails here.
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
    return Error{"Le modèle n'a pas pu être lu : " + std::string(name) + "."};
  }
  return bytes;
}

Status addTemplate(const std::filesystem::path& documents, std::string_view name, std::string_view bytes) {
  const auto format = checkedTemplateName(name);
  if (!format) return format.failure();
  // Only bytes whose archive reads and whose text parts parse, with a body present, are stored.
  // The placeholder names themselves are not used.
  if (const auto read = templatePlaceholders(bytes, *format); !read) return read.failure();
  const std::filesystem::path folder = templatesFolder(documents);
  if (const Status made = ensureFolder(folder); !made) return made.failure();
  const std::filesystem::path target = folder / std::string(name);
  std::error_code error;
  const auto existing = std::filesystem::symlink_status(target, error);
  // An existing regular file of that name is replaced, while a folder or link of that name is
  // refused.
  if (std::filesystem::exists(existing) && !std::filesystem::is_regular_file(existing)) {
    return Error{"Un élément qui n'est pas un fichier porte déjà ce nom : " + std::string(name) + "."};
  }
  // Written beside, then renamed: a half-written template is never listed.
  const std::filesystem::path temporary = folder / (".ajout-" + std::string(name));
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      std::filesystem::remove(temporary, error);
      return Error{"Le modèle n'a pas pu être enregistré dans " + folder.string() + "."};
    }
  }
  // The temporary and the target are in the same folder, so rename swaps the template in one step.
  std::filesystem::rename(temporary, target, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    return Error{"Le modèle n'a pas pu être enregistré dans " + folder.string() + "."};
  }
  return Done{};
}

Status removeTemplate(const std::filesystem::path& documents, std::string_view name) {
  if (const auto checked = checkedTemplateName(name); !checked) return checked.failure();
  const std::filesystem::path path = templatesFolder(documents) / std::string(name);
  std::error_code error;
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error))) {
    return Error{"Modèle introuvable : " + std::string(name) + "."};
  }
  // remove returning false, for example when the file vanished after the check, is reported as a
  // failure.
  if (!std::filesystem::remove(path, error) || error) return Error{"Le modèle n'a pas pu être retiré : " + std::string(name) + "."};
  return Done{};
}

}  // namespace lexora::templates
