// A lossless PNG writer: 8-bit RGB, no filters, zlib at a fixed level, no time or text
// chunks, so the same pixels always give the same bytes.
#pragma once

#include "platform/gdi/surface.h"

#include <cstdint>
#include <vector>

namespace px::gdi {

// The part of `surface` inside `rect` (clipped to the surface); an empty area gives no bytes.
std::vector<std::uint8_t> encodePng(const Surface& surface, const RECT& rect);

}  // namespace px::gdi
