// Canonical Huffman codes as the static-Huffman methods (1 to 3) send them: codes ordered by
// length, then by symbol; lengths up to 16; a lookup by the top `table_bits` bits of the bit
// buffer gives the symbol of every code that fits, and a tree node (numbered from the
// alphabet size upward) for longer codes, followed through the child arrays by the next bits,
// a 1 bit choosing the right child.
#pragma once

#include "install/arj/bit_reader.h"

#include <array>
#include <span>
#include <vector>

namespace install::arj {

inline constexpr unsigned kMaxCodeBits = 16;

class HuffmanCode {
 public:
  HuffmanCode(unsigned alphabet_size, unsigned table_bits);

  // Builds the code from one length per symbol (0 = unused). False for a bad table: a length
  // above 16, or lengths whose code space is not exactly 2^16.
  bool build(std::span<const BYTE> lengths);
  // Every lookup gives `symbol` and consumes no bits. False when it lies outside the alphabet.
  bool buildSingle(unsigned symbol);

  unsigned decode(BitReader& bits) const {
    const unsigned peek = bits.peek16();
    unsigned symbol = table_[peek >> (16 - table_bits_)];
    if (symbol >= alphabet_size_) {
      unsigned mask = 1u << (15 - table_bits_);
      do {
        symbol = (peek & mask) ? right_[symbol - alphabet_size_] : left_[symbol - alphabet_size_];
        mask >>= 1;
      } while (symbol >= alphabet_size_);
    }
    bits.skip(lengths_[symbol]);
    return symbol;
  }

  unsigned alphabetSize() const { return alphabet_size_; }

 private:
  unsigned alphabet_size_;
  unsigned table_bits_;
  std::vector<WORD> table_;
  std::vector<WORD> left_;   // children of tree node alphabet_size_ + i
  std::vector<WORD> right_;
  std::vector<BYTE> lengths_;
};

}  // namespace install::arj
