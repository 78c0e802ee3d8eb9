// Raster operations. A ternary operation's code carries its truth table in bits 16-23: bit
// (P*4 + S*2 + D) is the result for pattern bit P, source bit S and destination bit D. Every
// operation, all 256 of them, is worked out from that table; the 16 binary ones of SetROP2
// are the ternary ones that ignore the source.
#pragma once

#include "platform/gdi/gdi_types.h"
#include "platform/gdi/surface.h"

#include <cstdint>
#include <span>

namespace px::gdi {

using Rop3 = std::uint8_t;

constexpr Rop3 ropTable(DWORD rop) { return static_cast<Rop3>((rop >> 16) & 0xFF); }
constexpr Rop3 kPatCopy = 0xF0;
constexpr Rop3 kSrcCopy = 0xCC;

// The ternary table of a SetROP2 mode, the pen or brush standing as the pattern.
Rop3 rop3FromRop2(int rop2);

bool ropUsesSource(Rop3 rop);
bool ropUsesPattern(Rop3 rop);
bool ropReadsDest(Rop3 rop);

Pixel applyRop(Rop3 rop, Pixel pattern, Pixel source, Pixel dest);
// The same worked out term by term from the table: the slow general form the quick one is
// checked against.
Pixel applyRopByTerms(Rop3 rop, Pixel pattern, Pixel source, Pixel dest);

// One row: dest[i] = rop(pattern[i], source[i], dest[i]). `source` and `pattern` may be empty
// when the operation does not read them.
void ropRow(Rop3 rop, std::span<Pixel> dest, std::span<const Pixel> source, std::span<const Pixel> pattern);

}  // namespace px::gdi
