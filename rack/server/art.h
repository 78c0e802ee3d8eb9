// RACK's invented art, drawn by code: the HAND cursor, the colour-keyed pictures LEUCHT (the
// knob's pointer lamp), CDLOGO and CDBUTTON (the tray) in pure red, green and blue on black,
// and the sample skin set that demonstrations run on.
#pragma once

#include "platform/gdi/surface.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace rack {

px::gdi::Surface leuchtPicture();
px::gdi::Surface cdLogoPicture();
px::gdi::Surface cdButtonPicture();
// The cursor as its resource holds it: the hot spot (x, y as 16-bit words) followed by a
// 32 x 64 monochrome DIB, the XOR mask above the AND mask.
std::vector<std::uint8_t> handCursorResource();

// The sample skin: file name and the BMP file's bytes (40-byte headers).
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> sampleSkinFiles();

}  // namespace rack
