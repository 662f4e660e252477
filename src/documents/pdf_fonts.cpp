/*
 * Opens the four embedded faces through FreeType, hands each to cairo for drawing, and measures
 * glyph indexes and advances on demand, caching them per face. Each face's FreeType library and
 * face are attached to its cairo font face as user data and are freed when cairo drops its last
 * reference; Face's destructor drops the reference PdfFonts holds. The ascent and line height of
 * the regular face are kept for layout.
 */
#include "documents/pdf_fonts.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <utility>

namespace lexora::documents {

namespace {

// Characters below this bound (Latin, Greek, Cyrillic) are looked up in a
// table; the rare others in a map.
constexpr char32_t kTableBound = 0x0530;

// What cairo owns: one FreeType library and face, released when cairo drops
// its last reference to the font face (its caches may keep it past the
// rendering).
struct FreeTypeHandles {
  // Each face gets its own FreeType library.
  FT_Library library = nullptr;
  FT_Face face = nullptr;

  ~FreeTypeHandles() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

// Only the key's address matters to cairo; its contents are unused.
const cairo_user_data_key_t kHandlesKey{};

void releaseHandles(void* handles) { delete static_cast<FreeTypeHandles*>(handles); }

}  // namespace

struct PdfFonts::Face {
  cairo_font_face_t* cairo = nullptr;
  FT_Face face = nullptr;  // owned through `cairo`
  double unitsPerEm = 1;
  std::vector<GlyphMetrics> table;
  std::vector<bool> known;
  std::unordered_map<char32_t, GlyphMetrics> others;

  ~Face() {
    if (cairo) cairo_font_face_destroy(cairo);
  }

  GlyphMetrics measure(char32_t code) const {
    GlyphMetrics metrics;
    // A character with no glyph gets index 0, the face's missing glyph.
    metrics.index = FT_Get_Char_Index(face, code);
    FT_Fixed advance = 0;
    // FT_LOAD_NO_SCALE gives the advance in font units; 1187 units over 2048 per em is about 0.58
    // em. If the call fails the advance stays 0.
    if (FT_Get_Advance(face, static_cast<FT_UInt>(metrics.index), FT_LOAD_NO_SCALE, &advance) == 0) {
      metrics.advance = static_cast<double>(advance) / unitsPerEm;
    }
    return metrics;
  }
};

PdfFonts::PdfFonts() = default;
PdfFonts::PdfFonts(PdfFonts&&) noexcept = default;
PdfFonts& PdfFonts::operator=(PdfFonts&&) noexcept = default;
PdfFonts::~PdfFonts() = default;

Result<PdfFonts> PdfFonts::open() {
  const Error failure{"Les polices du document PDF n'ont pas pu être chargées.", ErrorKind::Failure};
  PdfFonts fonts;
  for (int style = 0; style < kFontStyleCount; ++style) {
    auto handles = std::make_unique<FreeTypeHandles>();
    const auto bytes = fontData(static_cast<FontStyle>(style));
    // A failure here frees this style's handles through the unique_ptr; faces already opened go
    // with `fonts`.
    if (FT_Init_FreeType(&handles->library) != 0) return failure;
    if (FT_New_Memory_Face(handles->library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &handles->face) !=
        0) {
      return failure;
    }
    auto face = std::make_unique<Face>();
    face->face = handles->face;
    // A face reporting no units per em is measured as if it had 1000.
    face->unitsPerEm = handles->face->units_per_EM > 0 ? handles->face->units_per_EM : 1000;
    face->cairo = cairo_ft_font_face_create_for_ft_face(handles->face, 0);
    if (cairo_font_face_status(face->cairo) != CAIRO_STATUS_SUCCESS ||
        cairo_font_face_set_user_data(face->cairo, &kHandlesKey, handles.get(), releaseHandles) !=
            CAIRO_STATUS_SUCCESS) {
      return failure;
    }
    // Once attached as user data the handles belong to cairo, so the unique_ptr gives them up.
    handles.release();
    // The table has a slot for each character below the bound, filled on first use; `known` marks
    // the slots measured.
    face->table.resize(kTableBound);
    face->known.resize(kTableBound);
    if (style == 0) {
      const FT_Face regular = face->face;
      fonts.ascent_ = regular->ascender / face->unitsPerEm;
      // The descender is negative, so subtracting it gives the full height from ascender to
      // descender.
      fonts.lineHeight_ = (regular->ascender - regular->descender) / face->unitsPerEm;
    }
    fonts.faces_[static_cast<std::size_t>(style)] = std::move(face);
  }
  return fonts;
}

cairo_font_face_t* PdfFonts::cairoFace(FontStyle style) const { return faces_[static_cast<std::size_t>(style)]->cairo; }

const GlyphMetrics& PdfFonts::glyph(FontStyle style, char32_t code) {
  Face& face = *faces_[static_cast<std::size_t>(style)];
  // Characters below the bound are found by index; others go through the map, whose entries keep
  // their address when more are inserted, so returned references stay valid.
  if (code < kTableBound) {
    if (!face.known[code]) {
      face.table[code] = face.measure(code);
      face.known[code] = true;
    }
    return face.table[code];
  }
  auto found = face.others.find(code);
  if (found == face.others.end()) found = face.others.emplace(code, face.measure(code)).first;
  return found->second;
}

}  // namespace lexora::documents
