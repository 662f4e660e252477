#pragma once

#include <span>

namespace lexora::documents {

// The four Roboto faces compiled into the program: normal (Roboto-Regular),
// bold (Roboto-Medium), italic (Roboto-Italic), bold italic
// (Roboto-MediumItalic).
enum class FontStyle { Regular, Bold, Italic, BoldItalic };

inline constexpr int kFontStyleCount = 4;

// The bytes of a face's TrueType file; they live as long as the program.
std::span<const unsigned char> fontData(FontStyle style);

}  // namespace lexora::documents
