// Files compressed by Debian's mscompress, expanded here and by msexpand.
#include "platform/lzexpand/szdd.h"
#include "platform/testing/fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace px::lz {
namespace {

std::vector<BYTE> readHostFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeHostFile(const std::filesystem::path& path, const std::vector<BYTE>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// Runs `command` in `directory` with stderr dropped and returns std::system's status; the tests
// expect 0.
int shell(const std::filesystem::path& directory, const std::string& command) {
  return std::system(("cd '" + directory.string() + "' && " + command + " 2>/dev/null").c_str());
}

// Fixed seed 11, so every run gives the same text. Words picked from the list include the byte
// 0xE4, so the data is not all ASCII.
std::vector<BYTE> sampleText(std::size_t size_bytes) {
  static const char* const kWords[] = {"wave ", "deck ", "mixer ", "line\r\n", "volume ", "\xE4", "0x220 "};
  std::vector<BYTE> out;
  std::uint32_t state = 11;
  while (out.size() < size_bytes) {
    state = state * 1103515245u + 12345u;
    const std::string word = kWords[(state >> 16) % std::size(kWords)];
    out.insert(out.end(), word.begin(), word.end());
  }
  out.resize(size_bytes);
  return out;
}

// Fixed seed 5; each byte is the top byte of the generator's state, which gives the compressor
// little to match.
std::vector<BYTE> noise(std::size_t size_bytes) {
  std::vector<BYTE> out(size_bytes);
  std::uint32_t state = 5;
  for (BYTE& b : out) b = static_cast<BYTE>((state = state * 1664525u + 1013904223u) >> 24);
  return out;
}

class SzddPeerTest : public px::testing::MachineTest {};

TEST_F(SzddPeerTest, MscompressFilesExpandToTheOriginalAndMatchMsexpand) {
  // The test is skipped unless both tools are installed.
  if (!px::testing::requireTool("mscompress") || !px::testing::requireTool("msexpand")) return;
  // Debian's mscompress writes zero literals for files under about 16 bytes (its own fault:
  // msexpand gives the same zeros back), so the tiny cases live in the crafted table.
  const std::vector<std::pair<std::string, std::vector<BYTE>>> files = {
      {"short.txt", sampleText(17)},
      {"ring.txt", sampleText(4096)},
      {"text.txt", sampleText(300000)},
      {"noise.bin", noise(20000)},
      {"blanks.txt", std::vector<BYTE>(10000, ' ')},
  };
  for (const auto& [name, original] : files) {
    SCOPED_TRACE(name);
    writeHostFile(machineDir() / name, original);
    // The compressor writes `name` + "_" next to the original.
    ASSERT_EQ(shell(machineDir(), "mscompress " + name), 0);
    const std::vector<BYTE> compressed = readHostFile(machineDir() / (name + "_"));
    ASSERT_EQ(probeSzddHeader(compressed).kind, SzddKind::Szdd);

    MemoryReader in(compressed);
    MemoryWriter out;
    EXPECT_EQ(copyExpanded(in, out), static_cast<long>(original.size()));
    EXPECT_EQ(out.bytes(), original);

    // The other expander reads the compressed file on stdin and writes peer.out; its bytes must
    // equal ours.
    ASSERT_EQ(shell(machineDir(), "msexpand < " + name + "_ > peer.out"), 0);
    EXPECT_EQ(readHostFile(machineDir() / "peer.out"), out.bytes());
  }
}

// Long runs (every match the longest, the ring's end crossed inside matches), text with noise
// in it and a file of a megabyte, expanded whole and through the expander in pieces of sizes
// around a flag group's largest output (144 bytes), so that a piece ends inside a match.
TEST_F(SzddPeerTest, RunsAndLongFilesExpandWholeAndInPieces) {
  if (!px::testing::requireTool("mscompress")) return;
  std::vector<BYTE> mixed = sampleText(200000);
  const std::vector<BYTE> random = noise(40000);
  // Every 9000 bytes, a 2000-byte slice is overwritten with noise taken from offset at % 38000, so
  // the slices differ. The bound at + 2000 < size keeps each slice inside `mixed`.
  for (std::size_t at = 500; at + 2000 < mixed.size(); at += 9000) {
    std::copy_n(random.begin() + static_cast<std::ptrdiff_t>(at % 38000), 2000, mixed.begin() + static_cast<std::ptrdiff_t>(at));
  }
  const std::vector<std::pair<std::string, std::vector<BYTE>>> files = {
      {"run.bin", std::vector<BYTE>(70001, 'A')},
      {"zeros.bin", std::vector<BYTE>(3 * 4096 + 5, 0)},
      {"mixed.bin", mixed},
      {"long.txt", sampleText(1 << 20)},
  };
  for (const auto& [name, original] : files) {
    SCOPED_TRACE(name);
    writeHostFile(machineDir() / name, original);
    ASSERT_EQ(shell(machineDir(), "mscompress " + name), 0);
    const std::vector<BYTE> compressed = readHostFile(machineDir() / (name + "_"));
    const SzddHeader header = probeSzddHeader(compressed);
    ASSERT_EQ(header.kind, SzddKind::Szdd);
    // The header's length must equal the original size before any expansion is compared.
    ASSERT_EQ(header.expanded_bytes, original.size());

    MemoryReader whole_in(compressed);
    MemoryWriter whole_out;
    EXPECT_EQ(copyExpanded(whole_in, whole_out), static_cast<long>(original.size()));
    EXPECT_TRUE(whole_out.bytes() == original);

    // 143, 144 and 145 sit around the largest group output of 144, so only requests with at least
    // 144 bytes of room can take a whole group; pieces of 1 are always taken item by item.
    for (const std::size_t piece_bytes : {std::size_t{1}, std::size_t{143}, std::size_t{144}, std::size_t{145},
                                          std::size_t{1000}, kRingBytes}) {
      SCOPED_TRACE("pieces of " + std::to_string(piece_bytes));
      MemoryReader in(compressed);
      ASSERT_TRUE(in.seek(kSzddHeaderBytes));
      SzddExpander expander(in, header.expanded_bytes);
      std::vector<BYTE> pieces;
      std::vector<BYTE> piece(piece_bytes);
      // Reading stops at the first 0 or negative, appending only the `got` bytes of each piece.
      for (long got = 0; (got = expander.read(piece)) > 0;) pieces.insert(pieces.end(), piece.begin(), piece.begin() + got);
      EXPECT_TRUE(pieces == original);
    }
  }
}

}  // namespace
}  // namespace px::lz
