#pragma once

#include "documents/pdf_text.h"

namespace lexora::documents {

// The colours every PDF draws with, named once.
inline constexpr Color kBlue = rgb(0x1D3F91);       // brand, headings
inline constexpr Color kGold = rgb(0xE8A808);       // accent
inline constexpr Color kMuted = rgb(0x475569);
inline constexpr Color kSlate = rgb(0x334155);
inline constexpr Color kGrey = rgb(0x5A6070);
inline constexpr Color kQuiet = rgb(0x64748B);
inline constexpr Color kWhite = rgb(0xFFFFFF);
inline constexpr Color kLightFill = rgb(0xF8FAFC);  // boxes, every second table row
inline constexpr Color kBlueFill = rgb(0xEEF2FF);
inline constexpr Color kGoldFill = rgb(0xFFFBEB);
inline constexpr Color kTotalsFill = rgb(0xE4E7EC);
inline constexpr Color kRule = rgb(0xCBD5E1);
inline constexpr Color kTableRule = rgb(0x94A3B8);

}  // namespace lexora::documents
