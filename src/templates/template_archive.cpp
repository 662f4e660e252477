/*
 * Unpacks a template's zip archive into memory under fixed bounds, and packs entries back into a
 * new in-memory archive, both with libzip. readArchive checks the input size, the entry count and,
 * for each entry, its name, encryption, declared size and packing ratio before readEntry inflates
 * it. readEntry checks again against what actually comes out. writeArchive builds the output in a
 * buffer source it keeps alive past closing the archive, then reads that buffer back into a
 * string.
 */
#include "templates/template_archive.h"

#include <zip.h>

#include <memory>

namespace lexora::templates {

namespace {

// zip_discard closes without writing anything, so an early return in writeArchive drops the
// half-built archive.
struct ZipArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
struct ZipSourceCloser {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipArchiveCloser>;
using ZipFile = std::unique_ptr<zip_file_t, ZipFileCloser>;
using ZipSource = std::unique_ptr<zip_source_t, ZipSourceCloser>;

Error archiveRefusal(std::string_view reason) { return Error{"Modèle refusé : " + std::string(reason) + "."}; }

// Rejects names that are empty or absolute, that hold a backslash, colon or NUL, or that have a
// ".." component. "a/../b" fails, while "a/..b" passes.
bool isSafeEntryName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos) return false;
  if (name.find(':') != std::string_view::npos || name.find('\0') != std::string_view::npos) return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find('/', start), name.size());
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

// Inflates one entry, stopping as soon as it passes what its header declared
// or the bounds: a lying header cannot make it grow further.
Result<std::string> readEntry(zip_t* archive, zip_uint64_t index, const zip_stat_t& stat, std::size_t& inflatedSoFar) {
  ZipFile file(zip_fopen_index(archive, index, 0));
  if (!file) return archiveRefusal("une partie de l'archive est illisible");
  std::string data;
  // The reservation is bounded because readArchive has already refused declared sizes over
  // kMaxEntryBytes.
  data.reserve(static_cast<std::size_t>(stat.size));
  char chunk[64 * 1024];
  for (;;) {
    const zip_int64_t read = zip_fread(file.get(), chunk, sizeof chunk);
    if (read < 0) return archiveRefusal("une partie de l'archive est endommagée");
    if (read == 0) break;
    data.append(chunk, static_cast<std::size_t>(read));
    inflatedSoFar += static_cast<std::size_t>(read);
    // inflatedSoFar is shared across entries, so the archive's total stays under kMaxInflatedBytes
    // even when every header understates its size.
    if (data.size() > stat.size || data.size() > kMaxEntryBytes || inflatedSoFar > kMaxInflatedBytes) {
      return archiveRefusal("l'archive est trop volumineuse une fois décompressée");
    }
  }
  // Fewer bytes than declared is also refused as damage.
  if (data.size() != stat.size) return archiveRefusal("une partie de l'archive est endommagée");
  return data;
}

}  // namespace

Result<std::vector<ArchiveEntry>> readArchive(std::string_view bytes) {
  if (bytes.size() > kMaxTemplateBytes) return archiveRefusal("le fichier dépasse 20 Mo");
  zip_error_t error;
  zip_error_init(&error);
  ZipSource source(zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error));
  zip_error_fini(&error);
  if (!source) return archiveRefusal("le fichier n'a pas pu être lu");
  zip_error_init(&error);
  // ZIP_CHECKCONS makes libzip run its extra consistency checks when opening.
  ZipArchive archive(zip_open_from_source(source.get(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
  zip_error_fini(&error);
  // On this failure the source still belongs to ZipSource, which frees it.
  if (!archive) return archiveRefusal("ce n'est pas un document .docx ou .odt valide");
  // The archive owns the source from here.
  static_cast<void>(source.release());

  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  if (count < 0 || static_cast<std::size_t>(count) > kMaxArchiveEntries) {
    return archiveRefusal("l'archive contient trop de fichiers");
  }
  std::vector<ArchiveEntry> entries;
  std::size_t declared = 0;
  std::size_t inflated = 0;
  for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(count); ++index) {
    zip_stat_t stat;
    if (zip_stat_index(archive.get(), index, 0, &stat) != 0) return archiveRefusal("une partie de l'archive est illisible");
    const std::string_view name = stat.name == nullptr ? std::string_view() : std::string_view(stat.name);
    if (!isSafeEntryName(name)) return archiveRefusal("un chemin de l'archive sort du document");
    if (stat.encryption_method != ZIP_EM_NONE) return archiveRefusal("l'archive est chiffrée");
    // Each declared size is clipped to one past the total bound before it is added, so a huge
    // header value trips the check instead of wrapping the sum.
    declared += static_cast<std::size_t>(std::min<zip_uint64_t>(stat.size, kMaxInflatedBytes + 1));
    if (stat.size > kMaxEntryBytes || declared > kMaxInflatedBytes ||
        stat.size > kMaxPackingRatio * stat.comp_size + 4096) {
      return archiveRefusal("l'archive est trop volumineuse une fois décompressée");
    }
    // Folder entries are checked like the rest, but they carry no data and are not returned. The
    // name is known to be non-empty here.
    if (name.back() == '/') continue;
    auto data = readEntry(archive.get(), index, stat, inflated);
    if (!data) return data.failure();
    entries.push_back({std::string(name), std::move(data).value()});
  }
  return entries;
}

Result<std::string> writeArchive(const std::vector<ArchiveEntry>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  ZipSource target(zip_source_buffer_create(nullptr, 0, 0, &error));
  zip_error_fini(&error);
  if (!target) return Error{"Le document n'a pas pu être composé."};
  // The target outlives the archive written into it, so it is kept here.
  zip_source_keep(target.get());
  zip_error_init(&error);
  ZipArchive archive(zip_open_from_source(target.get(), ZIP_TRUNCATE, &error));
  zip_error_fini(&error);
  if (!archive) return Error{"Le document n'a pas pu être composé."};
  for (const ArchiveEntry& entry : entries) {
    // The buffer is not copied here, so the entries must outlive zip_close, which is when the data
    // is read.
    zip_source_t* part = zip_source_buffer(archive.get(), entry.data.data(), entry.data.size(), 0);
    if (part == nullptr) return Error{"Le document n'a pas pu être composé."};
    const zip_int64_t index = zip_file_add(archive.get(), entry.name.c_str(), part, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      // The part is freed here only because zip_file_add failed. Once it is added, the archive
      // owns it.
      zip_source_free(part);
      return Error{"Le document n'a pas pu être composé."};
    }
    const zip_int32_t method = entry.name == "mimetype" ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
    if (zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index), method, 0) != 0) {
      return Error{"Le document n'a pas pu être composé."};
    }
  }
  if (zip_close(archive.get()) != 0) return Error{"Le document n'a pas pu être composé."};
  // A successful zip_close frees the archive, so the pointer is released rather than discarded
  // again.
  static_cast<void>(archive.release());

  zip_stat_t stat;
  // The kept target now holds the written archive, which is read back in one call of its full
  // size.
  if (zip_source_stat(target.get(), &stat) != 0 || zip_source_open(target.get()) != 0) {
    return Error{"Le document n'a pas pu être composé."};
  }
  std::string bytes(static_cast<std::size_t>(stat.size), '\0');
  const zip_int64_t read = zip_source_read(target.get(), bytes.data(), bytes.size());
  zip_source_close(target.get());
  if (read < 0 || static_cast<std::size_t>(read) != bytes.size()) return Error{"Le document n'a pas pu être composé."};
  return bytes;
}

}  // namespace lexora::templates
