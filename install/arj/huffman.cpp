/*
 * Builds the lookup table and overflow tree that HuffmanCode::decode walks. build counts the
 * lengths, assigns canonical left-aligned 16-bit codes and rejects over- or under-full sets, then
 * fills table slots directly for short codes and grows tree nodes numbered from alphabet_size_ for
 * longer ones. buildSingle makes a code of zero bits: every slot holds one symbol and every length
 * is 0.
 */
#include "install/arj/huffman.h"

#include <algorithm>

namespace install::arj {

namespace {
// Marks an empty slot or child; node numbers stay below 2 * alphabet size, so they never equal it
// while that stays below 0xFFFF.
constexpr WORD kUnset = 0xFFFF;
}

HuffmanCode::HuffmanCode(unsigned alphabet_size, unsigned table_bits)
    : alphabet_size_(alphabet_size),
      table_bits_(table_bits),
      table_(std::size_t{1} << table_bits, 0),
      left_(alphabet_size, kUnset),
      right_(alphabet_size, kUnset),
      lengths_(alphabet_size, 0) {}

bool HuffmanCode::buildSingle(unsigned symbol) {
  if (symbol >= alphabet_size_) return false;
  std::fill(lengths_.begin(), lengths_.end(), BYTE{0});
  std::fill(table_.begin(), table_.end(), static_cast<WORD>(symbol));
  return true;
}

bool HuffmanCode::build(std::span<const BYTE> lengths) {
  if (lengths.size() != alphabet_size_) return false;
  std::array<std::uint32_t, kMaxCodeBits + 1> count{};
  for (BYTE length : lengths) {
    if (length > kMaxCodeBits) return false;
    ++count[length];
  }
  // Left-aligned 16-bit start code of each length; the code space must be filled exactly.
  std::array<std::uint32_t, kMaxCodeBits + 1> next_code{};
  std::uint32_t code = 0;
  // Lengths {1, 2, 2}: length 1 starts at 0x0000 and adds 0x8000, length 2 starts at 0x8000 and
  // adds 2 * 0x4000, total 0x10000, accepted; {1, 1, 1} totals 0x18000 and all zeros total 0, both
  // rejected.
  for (unsigned length = 1; length <= kMaxCodeBits; ++length) {
    next_code[length] = code;
    code += count[length] << (kMaxCodeBits - length);
  }
  if (code != (1u << kMaxCodeBits)) return false;

  // Members are overwritten only after the count check, so a list rejected there leaves the
  // previous code intact.
  std::copy(lengths.begin(), lengths.end(), lengths_.begin());
  std::fill(table_.begin(), table_.end(), kUnset);
  std::fill(left_.begin(), left_.end(), kUnset);
  std::fill(right_.begin(), right_.end(), kUnset);
  unsigned next_node = alphabet_size_;
  const unsigned node_limit = 2 * alphabet_size_;

  for (unsigned symbol = 0; symbol < alphabet_size_; ++symbol) {
    const unsigned length = lengths[symbol];
    if (length == 0) continue;
    const std::uint32_t symbol_code = next_code[length];
    next_code[length] += 1u << (kMaxCodeBits - length);
    // The top table_bits_ bits pick the slot: with 8 table bits, a 3-bit code 0xA000 fills the 32
    // slots 0xA0 to 0xBF.
    const std::size_t index = symbol_code >> (kMaxCodeBits - table_bits_);
    if (length <= table_bits_) {
      std::fill_n(table_.begin() + static_cast<std::ptrdiff_t>(index), std::size_t{1} << (table_bits_ - length),
                  static_cast<WORD>(symbol));
      continue;
    }
    // Walk (and grow) the tree below the table entry, one code bit per level.
    WORD* slot = &table_[index];
    // One level per code bit beyond the table: with 12 table bits, a 14-bit code uses bits 3 and
    // 2.
    for (unsigned bit = kMaxCodeBits - table_bits_; bit-- > kMaxCodeBits - length;) {
      if (*slot == kUnset) {
        // left_ and right_ hold alphabet_size_ nodes each, so no more can be made.
        if (next_node >= node_limit) return false;
        *slot = static_cast<WORD>(next_node++);
      }
      if (*slot < alphabet_size_) return false;  // a shorter code is a prefix of this one
      const std::size_t node = *slot - alphabet_size_;
      slot = ((symbol_code >> bit) & 1u) ? &right_[node] : &left_[node];
    }
    *slot = static_cast<WORD>(symbol);
  }
  return true;
}

}  // namespace install::arj
