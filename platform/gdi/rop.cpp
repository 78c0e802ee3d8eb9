/*
 * Evaluates raster operations from the truth table in their code. applyRop answers common codes
 * directly and otherwise sets each result bit by choosing among the eight table entries with the
 * destination, source and pattern bits as selectors; applyRopByTerms ORs one product per set table
 * bit instead. ropRow takes fast paths for fills, copies and inverts, and otherwise evaluates each
 * pixel with ignored inputs set to zero.
 */
#include "platform/gdi/rop.h"

#include <algorithm>

namespace px::gdi {

namespace {

// Bitwise NOT sets the bits above the 24 of colour, so every result is cut back to these.
constexpr Pixel kMask = 0xFFFFFF;

// The operation as a sum of its true minterms.
struct Minterms {
  int count = 0;
  std::uint8_t terms[8] = {};
};

// Example: 0xAA has bits 1, 3, 5 and 7 set, the entries with D = 1, giving four terms.
Minterms mintermsOf(Rop3 rop) {
  Minterms m;
  for (int index = 0; index < 8; ++index)
    if (rop & (1u << index)) m.terms[m.count++] = static_cast<std::uint8_t>(index);
  return m;
}

Pixel evaluate(const Minterms& m, Pixel p, Pixel s, Pixel d) {
  Pixel result = 0;
  for (int i = 0; i < m.count; ++i) {
    const int index = m.terms[i];
    result |= ((index & 4) ? p : ~p) & ((index & 2) ? s : ~s) & ((index & 1) ? d : ~d);
  }
  return result & kMask;
}

}  // namespace

Rop3 rop3FromRop2(int rop2) {
  // Example: R2_COPYPEN (13) gives table 12, bits 2 and 3, the entries with P = 1; those set
  // indices 4 to 7, which is 0xF0, kPatCopy.
  const unsigned table = static_cast<unsigned>(rop2 - 1) & 0xF;  // bit (P*2 + D)
  Rop3 rop = 0;
  for (int index = 0; index < 8; ++index) {
    const int p = (index >> 2) & 1;
    const int d = index & 1;
    if (table & (1u << (p * 2 + d))) rop = static_cast<Rop3>(rop | (1u << index));
  }
  return rop;
}

// Shifting by 2 lines each S = 1 entry up with its S = 0 partner under mask 0x33; the source
// matters only if some pair differs. Shifts of 4 and 1 test pattern and destination the same way.
bool ropUsesSource(Rop3 rop) { return ((rop >> 2) & 0x33) != (rop & 0x33); }
bool ropUsesPattern(Rop3 rop) { return ((rop >> 4) & 0x0F) != (rop & 0x0F); }
bool ropReadsDest(Rop3 rop) { return ((rop >> 1) & 0x55) != (rop & 0x55); }

Pixel applyRop(Rop3 rop, Pixel pattern, Pixel source, Pixel dest) {
  switch (rop) {
    case 0x00: return 0;
    case 0xFF: return kMask;
    case kPatCopy: return pattern & kMask;
    case kSrcCopy: return source & kMask;
    case 0xAA: return dest & kMask;
    case 0x55: return ~dest & kMask;
    case 0x5A: return (pattern ^ dest) & kMask;
    case 0xA5: return ~(pattern ^ dest) & kMask;
    case 0xA0: return pattern & dest & kMask;
    case 0xFA: return (pattern | dest) & kMask;
    case 0x66: return (source ^ dest) & kMask;
    case 0x88: return source & dest & kMask;
    case 0xEE: return (source | dest) & kMask;
    default: break;
  }
  // Each result bit picks the table entry its three input bits select: pattern, then source,
  // then destination choose between the halves of the table.
  const auto entry = [rop](int index) -> Pixel { return (rop >> index) & 1 ? ~Pixel{0} : Pixel{0}; };
  const auto choose = [](Pixel select, Pixel ifSet, Pixel ifClear) { return (select & ifSet) | (~select & ifClear); };
  const Pixel p0s0 = choose(dest, entry(1), entry(0));
  const Pixel p0s1 = choose(dest, entry(3), entry(2));
  const Pixel p1s0 = choose(dest, entry(5), entry(4));
  const Pixel p1s1 = choose(dest, entry(7), entry(6));
  return choose(pattern, choose(source, p1s1, p1s0), choose(source, p0s1, p0s0)) & kMask;
}

Pixel applyRopByTerms(Rop3 rop, Pixel pattern, Pixel source, Pixel dest) { return evaluate(mintermsOf(rop), pattern, source, dest); }

void ropRow(Rop3 rop, std::span<Pixel> dest, std::span<const Pixel> source, std::span<const Pixel> pattern) {
  switch (rop) {
    case 0x00: std::fill(dest.begin(), dest.end(), 0); return;
    case 0xFF: std::fill(dest.begin(), dest.end(), kMask); return;
    case kPatCopy: std::copy(pattern.begin(), pattern.begin() + dest.size(), dest.begin()); return;
    case kSrcCopy: std::copy(source.begin(), source.begin() + dest.size(), dest.begin()); return;
    case 0xAA: return;  // D
    case 0x55:
      for (Pixel& d : dest) d = ~d & kMask;
      return;
    default: break;
  }
  const Minterms m = mintermsOf(rop);
  const bool usesSource = ropUsesSource(rop);
  const bool usesPattern = ropUsesPattern(rop);
  for (std::size_t i = 0; i < dest.size(); ++i) {
    // Unused inputs may come as empty spans, so they are read only when the table depends on them;
    // the zero put in their place cannot change the result.
    dest[i] = evaluate(m, usesPattern ? pattern[i] : 0, usesSource ? source[i] : 0, dest[i]);
  }
}

}  // namespace px::gdi
