// The SZDD expander against a plain model of the format (one item at a time, every byte
// through the ring) on random streams: matches that overlap their own output, reach ahead of
// the write position, cross the ring's end; streams cut anywhere; stated lengths shorter and
// longer than the stream; reads of every size, so that whole flag groups and single items are
// both taken.
#include "platform/lzexpand/szdd.h"
#include "platform/lzexpand/tests/szdd_builder.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace px::lz {
namespace {

using testing::szddFile;

// The format read one item at a time; stops at the stated length or where the stream ends.
std::vector<BYTE> modelExpand(const std::vector<BYTE>& stream, DWORD expanded_bytes) {
  std::vector<BYTE> ring(kRingBytes, kRingFillByte);
  std::size_t write = kRingStartPosition;
  std::vector<BYTE> out;
  std::size_t in = 0;
  const auto put = [&](BYTE value) {
    ring[write] = value;
    write = (write + 1) % kRingBytes;
    out.push_back(value);
  };
  while (out.size() < expanded_bytes && in < stream.size()) {
    const BYTE flags = stream[in++];
    for (int item = 0; item < 8 && out.size() < expanded_bytes; ++item) {
      if ((flags >> item) & 1) {
        if (in >= stream.size()) return out;
        put(stream[in++]);
        continue;
      }
      if (in + 2 > stream.size()) return out;
      std::size_t source = stream[in] | (stream[in + 1] & 0xF0) << 4;
      const unsigned length = (stream[in + 1] & 0x0F) + 3;
      in += 2;
      for (unsigned i = 0; i < length && out.size() < expanded_bytes; ++i) {
        put(ring[source]);
        source = (source + 1) % kRingBytes;
      }
    }
  }
  return out;
}

// A random stream of about `groups` flag groups. Match sources are chosen around the write
// position the stream has reached (just behind it, on it, just ahead of it), near the ring's
// end, or anywhere.
std::vector<BYTE> randomStream(std::mt19937& random, std::size_t groups) {
  std::vector<BYTE> stream;
  std::size_t write = kRingStartPosition;
  for (std::size_t group = 0; group < groups; ++group) {
    BYTE flags = 0;
    switch (random() % 4) {
      case 0: flags = 0xFF; break;
      case 1: flags = 0x00; break;
      default: flags = static_cast<BYTE>(random()); break;
    }
    stream.push_back(flags);
    for (int item = 0; item < 8; ++item) {
      if ((flags >> item) & 1) {
        stream.push_back(static_cast<BYTE>(random() % 4 == 0 ? 'a' + random() % 3 : random()));
        write = (write + 1) % kRingBytes;
        continue;
      }
      const unsigned length = 3 + random() % 16;
      std::size_t source = 0;
      switch (random() % 5) {
        case 0: source = write + kRingBytes - 1 - random() % 10; break;  // a run over its own output
        case 1: source = write + random() % 20; break;                    // on or ahead of the write
        case 2: source = kRingBytes - 1 - random() % 20; break;           // across the ring's end
        case 3: source = write + kRingBytes - 20 - random() % 200; break;
        default: source = random(); break;
      }
      source %= kRingBytes;
      stream.push_back(static_cast<BYTE>(source));
      stream.push_back(static_cast<BYTE>(((source >> 4) & 0xF0) | (length - 3)));
      write = (write + length) % kRingBytes;
    }
  }
  return stream;
}

// The expander's bytes, read in pieces of random sizes (0 to 400 bytes).
std::vector<BYTE> readInPieces(const std::vector<BYTE>& file, DWORD expanded_bytes, std::mt19937& random) {
  MemoryReader in(file);
  EXPECT_TRUE(in.seek(kSzddHeaderBytes));
  SzddExpander expander(in, expanded_bytes);
  std::vector<BYTE> out;
  for (int empty_reads = 0; empty_reads < 3;) {
    std::vector<BYTE> piece(random() % 401);
    const long got = expander.read(piece);
    EXPECT_GE(got, 0);
    if (got <= 0) {
      if (!piece.empty()) ++empty_reads;
      continue;
    }
    out.insert(out.end(), piece.begin(), piece.begin() + got);
  }
  EXPECT_EQ(expander.position(), out.size());
  return out;
}

TEST(SzddModel, RandomStreamsExpandAsTheFormatSays) {
  std::mt19937 random(58);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<BYTE> stream = randomStream(random, 1 + random() % 1500);
    // Cut streams, and stated lengths below and above what the stream gives.
    if (round % 3 == 1) stream.resize(random() % stream.size());
    const std::size_t full = modelExpand(stream, 0xFFFFFFFF).size();
    const DWORD stated = static_cast<DWORD>(round % 4 == 2 ? random() % (full + 1) : full + random() % 3 * 100);
    const std::vector<BYTE> expected = modelExpand(stream, stated);
    const std::vector<BYTE> file = szddFile(stated, stream);

    MemoryReader in(file);
    MemoryWriter out;
    EXPECT_EQ(copyExpanded(in, out), static_cast<long>(expected.size()));
    ASSERT_EQ(out.bytes().size(), expected.size());
    EXPECT_TRUE(out.bytes() == expected);
    EXPECT_TRUE(readInPieces(file, stated, random) == expected);
  }
}

}  // namespace
}  // namespace px::lz
