// The pictures of the library's ten bitmap resources, drawn by code in the Windows 3.1 dialog
// look on light grey: grey and white edges, black marks.
//
//   RADIOD, RADIOU, RADIOUS, CHECKD, CHECKU, CHECKU_G   19 x 13, the box at the left
//   SPINU, SPIND   22 x 10: normal face x 0-10, pressed face x 11-21
//   SPINL, SPINR   20 x 11: normal face x 0-9, pressed face x 10-19
#pragma once

#include "platform/gdi/surface.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace zvui {

inline constexpr int kButtonBitmapWidth_pixels = 19;
inline constexpr int kButtonBitmapHeight_pixels = 13;
inline constexpr int kButtonBoxSide_pixels = 12;
inline constexpr int kVerticalSpinFaceWidth_pixels = 11;
inline constexpr int kVerticalSpinHeight_pixels = 10;
inline constexpr int kHorizontalSpinFaceWidth_pixels = 10;
inline constexpr int kHorizontalSpinHeight_pixels = 11;

// The picture of a named bitmap (empty surface for a name that is not ours).
px::gdi::Surface bitmapPicture(std::string_view name);
// The same picture as a 4-bit packed DIB, as the resource table holds it.
std::vector<std::uint8_t> bitmapResource(std::string_view name);

}  // namespace zvui
