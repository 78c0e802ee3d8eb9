// The decoders' parts against plain models of what they do: the CRC register against a CRC-32
// taken bit by bit, the window's match copies against copies byte by byte into one growing
// output, the bit reader against the member's bits one at a time. Each runs over random
// lengths, offsets and alignments, so that every fast path and the general code behind it
// are both taken.
#include "install/arj/bit_reader.h"
#include "install/arj/crc32.h"
#include "install/arj/member_sink.h"
#include "install/arj/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace install::arj {
namespace {

// The CRC register advanced one bit at a time (no tables).
DWORD bitwiseCrc32(DWORD crc, std::span<const BYTE> bytes) {
  for (const BYTE byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ kCrcPolynomial : crc >> 1;
  }
  return crc;
}

std::vector<BYTE> noiseBytes(std::mt19937& random, std::size_t size_bytes) {
  std::vector<BYTE> bytes(size_bytes);
  for (BYTE& b : bytes) b = static_cast<BYTE>(random());
  return bytes;
}

TEST(Crc32, TablesGiveTheBitwiseCrcAtEveryLengthAndAlignment) {
  std::mt19937 random(58);
  const std::vector<BYTE> data = noiseBytes(random, 4096);
  const std::span<const BYTE> all(data);
  for (std::size_t offset = 0; offset < 16; ++offset) {
    for (std::size_t length = 0; length <= 64; ++length) {
      const auto bytes = all.subspan(offset, length);
      ASSERT_EQ(updateCrc32(kCrcInitial, bytes), bitwiseCrc32(kCrcInitial, bytes))
          << "offset " << offset << ", length " << length;
    }
  }
  for (int round = 0; round < 200; ++round) {
    const std::size_t offset = random() % 64;
    const std::size_t length = random() % (data.size() - offset);
    const auto bytes = all.subspan(offset, length);
    const DWORD start = static_cast<DWORD>(random());
    ASSERT_EQ(updateCrc32(start, bytes), bitwiseCrc32(start, bytes)) << "offset " << offset << ", length " << length;
    // A run in two pieces split anywhere gives the same register.
    const std::size_t split = length == 0 ? 0 : random() % length;
    ASSERT_EQ(updateCrc32(updateCrc32(start, bytes.first(split)), bytes.subspan(split)), updateCrc32(start, bytes));
  }
  // The check value of the ISO 3309 CRC-32.
  const std::string check = "123456789";
  EXPECT_EQ(crc32Of({reinterpret_cast<const BYTE*>(check.data()), check.size()}), 0xCBF43926u);
}

// Collects what the window hands out.
class CollectingOutput final : public MemberOutput {
 public:
  bool write(std::span<const BYTE> bytes) override {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return true;
  }
  bool commit() override { return true; }
  const std::vector<BYTE>& bytes() const { return bytes_; }

 private:
  std::vector<BYTE> bytes_;
};

// The window's rules on one growing output: a match copies byte by byte from distance + 1
// back, only from bytes produced and at most kWindowBytes - 1 back, cut at the original size.
struct WindowModel {
  DWORD original_bytes;
  std::vector<BYTE> out;

  void putLiteral(BYTE value) { out.push_back(value); }
  bool copyMatch(unsigned distance, unsigned length) {
    if (distance >= out.size() || distance >= kWindowBytes) return false;
    const bool runs_past_the_end = length > original_bytes - out.size();
    length = std::min<DWORD>(length, original_bytes - static_cast<DWORD>(out.size()));
    for (unsigned i = 0; i < length; ++i) out.push_back(out[out.size() - distance - 1]);
    return !runs_past_the_end;
  }
};

// Random literals and matches until the original size is reached or a match is refused.
// Distances come from a mix: short ones that overlap the copy (runs), ones near the window's
// length (from the previous pass, across its end), any within the output, and now and then
// one too far.
void runRandomMatches(std::uint32_t seed, DWORD original_bytes) {
  std::mt19937 random(seed);
  CollectingOutput output;
  MemberSink sink(&output, false);
  Window window(sink, original_bytes);
  WindowModel model{original_bytes, {}};
  bool going = true;
  while (going && window.wantsMore()) {
    if (random() % 3 == 0 || model.out.empty()) {
      const auto value = static_cast<BYTE>(random());
      window.putLiteral(value);
      model.putLiteral(value);
      continue;
    }
    const unsigned length = 3 + random() % (random() % 4 == 0 ? 254 : 16);
    const unsigned reach = static_cast<unsigned>(std::min<std::size_t>(model.out.size(), kWindowBytes));
    unsigned distance = 0;
    switch (random() % 5) {
      case 0: distance = random() % 12; break;
      case 1: distance = reach - 1 - random() % std::min(reach, 300u); break;
      case 2: distance = random() % reach; break;
      case 3: distance = random() % 40; break;
      default: distance = random() % 1000 == 0 ? kWindowBytes + random() % 10 : random() % reach; break;
    }
    // Short outputs refuse the short distances that reach before their first byte.
    if (distance >= reach && random() % 50 != 0) distance = reach - 1;
    const bool expected = model.copyMatch(distance, length);
    going = window.copyMatch(distance, length);
    ASSERT_EQ(going, expected) << "distance " << distance << ", length " << length;
  }
  window.finish();
  EXPECT_EQ(window.produced(), model.out.size());
  // Most runs go to the original size; a few stop at a refused match.
  if (going) {
    EXPECT_EQ(model.out.size(), original_bytes);
  }
  ASSERT_EQ(output.bytes().size(), model.out.size());
  EXPECT_TRUE(output.bytes() == model.out) << "seed " << seed;
  EXPECT_EQ(sink.crc(), crc32Of(model.out));
}

TEST(Window, MatchCopiesEqualCopiesByteByByte) {
  // Sizes below, at and well beyond the window's, so that matches cross its end many times.
  const DWORD sizes[] = {1, 40, 1000, kWindowBytes - 1, kWindowBytes, kWindowBytes + 1, 3 * kWindowBytes + 77, 200000};
  std::uint32_t seed = 1;
  for (const DWORD size : sizes) {
    for (int round = 0; round < 4; ++round) {
      SCOPED_TRACE("size " + std::to_string(size) + ", seed " + std::to_string(seed));
      runRandomMatches(seed++, size);
    }
  }
}

// Each kind of copy on its own, checked byte by byte: steps of eight and four with and without
// a short last step, runs that overlap their own output at every distance below eight.
TEST(Window, EveryLengthAtEveryShortDistanceCopiesByteByByte) {
  for (unsigned distance = 0; distance < 20; ++distance) {
    for (unsigned length = 3; length <= 40; ++length) {
      CollectingOutput output;
      MemberSink sink(&output, false);
      const DWORD original = 64 + length;
      Window window(sink, original);
      WindowModel model{original, {}};
      for (unsigned i = 0; i < 64; ++i) {
        window.putLiteral(static_cast<BYTE>('a' + i % 26));
        model.putLiteral(static_cast<BYTE>('a' + i % 26));
      }
      ASSERT_TRUE(window.copyMatch(distance, length));
      ASSERT_TRUE(model.copyMatch(distance, length));
      window.finish();
      ASSERT_EQ(output.bytes(), model.out) << "distance " << distance << ", length " << length;
    }
  }
}

// A member's bits one at a time: its bytes most significant bit first, zeros after them.
struct BitModel {
  std::vector<BYTE> member;
  std::size_t position_bits = 0;

  unsigned bit(std::size_t index) const {
    return index / 8 < member.size() ? (member[index / 8] >> (7 - index % 8)) & 1u : 0u;
  }
  unsigned peek(unsigned count) const {
    unsigned value = 0;
    for (unsigned i = 0; i < count; ++i) value = value << 1 | bit(position_bits + i);
    return value;
  }
};

TEST(BitReader, BitsEqualTheMembersBitsOneAtATime) {
  std::mt19937 random(4);
  // Sizes around the reader's input chunk, and ones the reader gets through in a few steps.
  const std::size_t sizes[] = {0, 1, 7, 8, 9, 15, 100, BitReader::kInputChunkBytes - 3, BitReader::kInputChunkBytes,
                               BitReader::kInputChunkBytes + 5, 3 * BitReader::kInputChunkBytes + 1, 20000};
  for (const std::size_t size : sizes) {
    SCOPED_TRACE("member of " + std::to_string(size) + " bytes");
    // The archive goes on after the member: the reader must not take those bytes.
    std::vector<BYTE> archive = noiseBytes(random, size);
    const std::size_t start = random() % 5;
    archive.insert(archive.begin(), start, 0xAA);
    archive.insert(archive.end(), 64, 0xFF);
    MemoryInput input(archive);
    ASSERT_TRUE(input.seek(start));
    BitReader bits(input, static_cast<DWORD>(size));
    BitModel model{std::vector<BYTE>(archive.begin() + static_cast<std::ptrdiff_t>(start),
                                     archive.begin() + static_cast<std::ptrdiff_t>(start + size)),
                   0};
    // Bit reads of every width until well past the member's end.
    while (model.position_bits < 8 * size + 80) {
      ASSERT_EQ(bits.peek16(), model.peek(16)) << "at bit " << model.position_bits;
      const unsigned count = random() % 17;
      if (random() % 2 == 0) {
        ASSERT_EQ(bits.take(count), model.peek(count)) << "at bit " << model.position_bits;
      } else {
        bits.skip(count);
      }
      model.position_bits += count;
    }
    // Past the end the reader has fed more zero bytes than it holds.
    EXPECT_TRUE(bits.overrun());
  }
}

TEST(BitReader, OverrunOnlyOnceBitsBeyondTheMemberAreUsed) {
  std::mt19937 random(9);
  for (const std::size_t size : {std::size_t{16}, std::size_t{5000}}) {
    const std::vector<BYTE> member = noiseBytes(random, size);
    MemoryInput input(member);
    BitReader bits(input, static_cast<DWORD>(size));
    for (std::size_t used = 0; used + 16 <= 8 * size; used += 16) {
      ASSERT_FALSE(bits.overrun()) << "after " << used << " bits";
      bits.skip(16);
    }
    bits.skip(16);
    bits.skip(16);
    bits.skip(16);
    bits.skip(16);
    EXPECT_TRUE(bits.overrun());
  }
}

}  // namespace
}  // namespace install::arj
