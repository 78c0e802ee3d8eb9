// Methods 1, 2 and 3. Each block starts with its symbol count (16 bits), the pre-tree code
// lengths (19 symbols, count in 5 bits, special index 3), the literal/length code lengths
// (510 symbols, count in 9 bits, sent through the pre-tree) and the position code lengths
// (17 symbols, count in 5 bits). A literal/length symbol below 256 is a byte; a symbol s of
// 256 or more is a match of length s - 253, whose position symbol j gives the distance
// 0 (j = 0) or 2^(j-1) plus j - 1 more bits.
#include "install/arj/decoders.h"

#include "install/arj/huffman.h"
#include "install/arj/window.h"

#include <array>
#include <memory>
#include <optional>

namespace install::arj {

namespace {

constexpr unsigned NC = 510;   // literal/length alphabet: 256 bytes + lengths 3..256 - 2
constexpr unsigned NP = 17;    // position alphabet
constexpr unsigned NT = 19;    // pre-tree alphabet
constexpr unsigned CBIT = 9;   // bits of the literal/length count
constexpr unsigned PBIT = 5;   // bits of the position count
constexpr unsigned TBIT = 5;   // bits of the pre-tree count
constexpr unsigned kPreTreeSpecialIndex = 3;
constexpr unsigned kLiteralTableBits = 12;
constexpr unsigned kShortTableBits = 8;
constexpr unsigned kFirstMatchSymbol = 256;
constexpr unsigned kMatchLengthBias = 253;   // symbol 256 is a match of 3 bytes
constexpr unsigned kBlockCountBits = 16;
constexpr std::uint32_t kBlockOfZeroCount = 65536;  // a count of 0 wraps round

struct StaticCodes {
  HuffmanCode literal{NC, kLiteralTableBits};
  HuffmanCode position{NP, kShortTableBits};
  HuffmanCode pretree{NT, kShortTableBits};
};

// One code length of the pre-tree or position list: the top 3 bits; a 7 grows by each
// further 1 bit. 3 bits are used for values below 7, value - 3 otherwise.
unsigned readShortLength(BitReader& bits) {
  const unsigned peek = bits.peek16();
  unsigned length = peek >> 13;
  if (length == 7) {
    for (unsigned mask = 1u << 12; (peek & mask) != 0; mask >>= 1) ++length;
  }
  bits.skip(length < 7 ? 3 : length - 3);
  return length;
}

// The pre-tree or position code lengths. `special_index`: after that many lengths, 2 bits
// give a count of zero lengths that follow.
bool readShortLengths(BitReader& bits, HuffmanCode& code, unsigned count_bits,
                      std::optional<unsigned> special_index) {
  const unsigned alphabet = code.alphabetSize();
  const unsigned count = bits.take(count_bits);
  if (count == 0) return code.buildSingle(bits.take(count_bits));
  if (count > alphabet) return false;
  std::array<BYTE, NT> lengths{};
  unsigned i = 0;
  while (i < count) {
    const unsigned length = readShortLength(bits);
    if (length > kMaxCodeBits) return false;
    lengths[i++] = static_cast<BYTE>(length);
    if (special_index && i == *special_index) {
      for (unsigned zeros = bits.take(2); zeros > 0 && i < alphabet; --zeros) lengths[i++] = 0;
    }
  }
  return code.build(std::span<const BYTE>(lengths).first(alphabet));
}

// The literal/length code lengths, each sent as a pre-tree symbol c: 0 one zero length,
// 1 4 bits + 3 zero lengths, 2 9 bits + 20 zero lengths, 3 to 18 the length c - 2.
bool readLiteralLengths(BitReader& bits, StaticCodes& codes) {
  const unsigned count = bits.take(CBIT);
  if (count == 0) return codes.literal.buildSingle(bits.take(CBIT));
  if (count > NC) return false;
  std::array<BYTE, NC> lengths{};
  unsigned i = 0;
  while (i < count) {
    const unsigned c = codes.pretree.decode(bits);
    if (c > 2) {
      lengths[i++] = static_cast<BYTE>(c - 2);
      continue;
    }
    const unsigned zeros = c == 0 ? 1 : c == 1 ? bits.take(4) + 3 : bits.take(CBIT) + 20;
    if (zeros > count - i) return false;
    i += zeros;
  }
  return codes.literal.build(lengths);
}

bool readBlockCodes(BitReader& bits, StaticCodes& codes) {
  return readShortLengths(bits, codes.pretree, TBIT, kPreTreeSpecialIndex) && readLiteralLengths(bits, codes) &&
         readShortLengths(bits, codes.position, PBIT, std::nullopt);
}

unsigned readDistance(BitReader& bits, const HuffmanCode& position) {
  const unsigned j = position.decode(bits);
  return j == 0 ? 0 : (1u << (j - 1)) + bits.take(j - 1);
}

}  // namespace

DecodeResult decodeStaticHuffman(ArchiveInput& input, MemberData member, MemberSink& sink, ProgressTicker& ticker) {
  auto codes = std::make_unique<StaticCodes>();
  BitReader bits(input, member.compressed_bytes);
  Window window(sink, member.original_bytes);
  std::uint32_t block_left = 0;
  DecodeResult result = DecodeResult::Done;
  while (window.wantsMore() && !bits.overrun()) {
    ticker.beforeStep(window.produced());
    if (block_left == 0) {
      block_left = bits.take(kBlockCountBits);
      if (block_left == 0) block_left = kBlockOfZeroCount;
      if (!readBlockCodes(bits, *codes)) {
        result = DecodeResult::BadTable;
        break;
      }
    }
    --block_left;
    const unsigned symbol = codes->literal.decode(bits);
    if (symbol < kFirstMatchSymbol) {
      window.putLiteral(static_cast<BYTE>(symbol));
    } else if (!window.copyMatch(readDistance(bits, codes->position), symbol - kMatchLengthBias)) {
      result = DecodeResult::BadData;
      break;
    }
  }
  // Symbols left in the block once the original size is reached: the data holds more than
  // the header says.
  if (result == DecodeResult::Done && block_left > 0 && !window.writeFailed()) result = DecodeResult::BadData;
  window.finish();
  ticker.finishMember(window.produced());
  if (result != DecodeResult::Done) return result;
  if (window.writeFailed()) return DecodeResult::WriteFailed;
  return bits.overrun() ? DecodeResult::Truncated : DecodeResult::Done;
}

}  // namespace install::arj
