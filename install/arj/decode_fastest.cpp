// Method 4. A length code: up to 7 one bits ended by a 0 (no 0 after the seventh); k ones
// give 2^k - 1 plus the next k bits (0 for k = 0). Value 0: the next 8 bits are a literal.
// Value v > 0: a match of v + 2 bytes whose distance code is up to 4 one bits ended by a 0
// (the width grows from 9 to at most 13); k ones give 512 * (2^k - 1) plus the next 9 + k bits.
#include "install/arj/decoders.h"

#include "install/arj/bit_reader.h"
#include "install/arj/window.h"

#include <bit>
#include <cstdint>

namespace install::arj {

namespace {

constexpr unsigned kMaxLengthOnes = 7;
constexpr unsigned kMaxDistanceOnes = 4;   // width 9 .. 13
constexpr unsigned kDistanceBaseBits = 9;
constexpr unsigned kDistanceStep = 512;
constexpr unsigned kMatchLengthBias = 2;
constexpr unsigned kLiteralBits = 8;

// Counts one bits up to `max_ones` and consumes them with the 0 that ends them (none after
// the last allowed one).
inline unsigned takeOnes(BitReader& bits, unsigned max_ones) {
  const auto leading = static_cast<unsigned>(std::countl_one(static_cast<std::uint16_t>(bits.peek16())));
  const unsigned ones = leading < max_ones ? leading : max_ones;
  bits.skip(ones < max_ones ? ones + 1 : ones);
  return ones;
}

unsigned readLengthValue(BitReader& bits) {
  const unsigned ones = takeOnes(bits, kMaxLengthOnes);
  return ones == 0 ? 0 : (1u << ones) - 1 + bits.take(ones);
}

unsigned readDistance(BitReader& bits) {
  const unsigned ones = takeOnes(bits, kMaxDistanceOnes);
  return kDistanceStep * ((1u << ones) - 1) + bits.take(kDistanceBaseBits + ones);
}

}  // namespace

DecodeResult decodeFastest(ArchiveInput& input, MemberData member, MemberSink& sink, ProgressTicker& ticker) {
  BitReader bits(input, member.compressed_bytes);
  Window window(sink, member.original_bytes);
  DecodeResult result = DecodeResult::Done;
  while (window.wantsMore() && !bits.overrun()) {
    ticker.beforeStep(window.produced());
    const unsigned value = readLengthValue(bits);
    if (value == 0) {
      window.putLiteral(static_cast<BYTE>(bits.take(kLiteralBits)));
    } else if (!window.copyMatch(readDistance(bits), value + kMatchLengthBias)) {
      result = DecodeResult::BadData;
      break;
    }
  }
  window.finish();
  ticker.finishMember(window.produced());
  if (result != DecodeResult::Done) return result;
  if (window.writeFailed()) return DecodeResult::WriteFailed;
  return bits.overrun() ? DecodeResult::Truncated : DecodeResult::Done;
}

}  // namespace install::arj
