// The SZDD expander on crafted streams (a GOOD/BAD table of hand-built files), through its
// pull interface, and the original-name rule.
#include "platform/lzexpand/lzerror.h"
#include "platform/testing/fixture.h"
#include "platform/lzexpand/szdd.h"
#include "platform/lzexpand/tests/szdd_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The fuzz target's entry point; every crafted file and every corpus file is also fed to it, and
// it must return 0.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace px::lz {
namespace {

using testing::bytesOf;
using testing::szddFile;

// One crafted file, the value copyExpanded must return (a byte count or an LZERROR_ code) and the
// exact bytes it must write.
struct ExpandCase {
  const char* name;
  std::vector<BYTE> file;
  long result;                // what copyExpanded returns
  std::vector<BYTE> expanded; // what it writes
};

// Flag bits are taken least significant first: 0xFF = eight literals; 0x00 = eight pairs.
std::vector<ExpandCase> expandCases() {
  const std::vector<BYTE> abc = bytesOf("abc");
  const std::vector<BYTE> plain = bytesOf("no signature here, copied as it is");
  // An SZDD pair takes its offset from the first byte plus the second byte's high nibble times
  // 256, and its length from the low nibble plus 3. So 0xF0 0xFE copies 17 bytes from 0xFF0,
  // running past 0xFFF to 0. And 0xF0 0xFF asks for 18 bytes where a stated length of 4 leaves
  // room for only 3.
  return {
      {"literals", szddFile(3, {0x07, 'a', 'b', 'c'}), 3, abc},
      {"a match into the initial fill gives blanks", szddFile(3, {0x00, 0x00, 0x00}), 3, bytesOf("   ")},
      // 'x' lands at 4080 (0xFF0); a pair at 0xFF0 of length 5 repeats it over its own output.
      {"an overlapping match repeats bytes", szddFile(6, {0x01, 'x', 0xF0, 0xF2}), 6, bytesOf("xxxxxx")},
      {"a match wraps round the ring end",
       szddFile(18, {0x01, 'q', 0xF0, 0xFE}), 18, bytesOf("qqqqqqqqqqqqqqqqqq")},
      {"a stated length shorter than the stream stops there", szddFile(2, {0x07, 'a', 'b', 'c'}), 2, bytesOf("ab")},
      {"a stated length longer than the stream stops at the input end",
       szddFile(1000, {0x07, 'a', 'b', 'c'}), 3, abc},
      {"a match past the stated length is cut", szddFile(4, {0x01, 'x', 0xF0, 0xFF}), 4, bytesOf("xxxx")},
      {"a flag byte at the very end", szddFile(10, {0x03, 'a', 'b', 0x01}), 2, bytesOf("ab")},
      {"a pair cut after its first byte", szddFile(10, {0x01, 'a', 0xF0}), 1, bytesOf("a")},
      {"a stated length of 0 writes nothing", szddFile(0, {0x07, 'a', 'b', 'c'}), 0, {}},
      {"a header with no stream", szddFile(5, {}), 0, {}},
      {"a file without the signature is copied", plain, static_cast<long>(plain.size()), plain},
      {"an empty file is copied", {}, 0, {}},
      {"a short file that starts like the signature is copied", {0x53, 0x5A, 0x44}, 3, {0x53, 0x5A, 0x44}},
      {"the signature alone is a truncated header", szddFile(0, {}, 'A', 0, 8), LZERROR_READ, {}},
      {"a 13-byte header is truncated", szddFile(0, {}, 'A', 0, 13), LZERROR_READ, {}},
      {"mode B is unknown", szddFile(3, {0x07, 'a', 'b', 'c'}, 'B'), LZERROR_UNKNOWNALG, {}},
      {"mode 0 is unknown", szddFile(3, {0x07, 'a', 'b', 'c'}, 0), LZERROR_UNKNOWNALG, {}},
      // A stored name character that would make a path does not change the data.
      {"a backslash as the stored name character", szddFile(3, {0x07, 'a', 'b', 'c'}, 'A', '\\'), 3, abc},
      {"a colon as the stored name character", szddFile(3, {0x07, 'a', 'b', 'c'}, 'A', ':'), 3, abc},
      {"a full stop as the stored name character", szddFile(3, {0x07, 'a', 'b', 'c'}, 'A', '.'), 3, abc},
  };
}

// Each row goes through copyExpanded with an in-memory reader and writer, and through the fuzz
// entry; SCOPED_TRACE names the row on any failure.
TEST(SzddExpand, CraftedFilesExpandOrFailAsTheFormatSays) {
  for (const ExpandCase& c : expandCases()) {
    SCOPED_TRACE(c.name);
    MemoryReader in(c.file);
    MemoryWriter out;
    EXPECT_EQ(copyExpanded(in, out), c.result);
    EXPECT_EQ(out.bytes(), c.expanded);
    EXPECT_EQ(LLVMFuzzerTestOneInput(c.file.data(), c.file.size()), 0);
  }
}

TEST(SzddExpand, HeaderFieldsAreRead) {
  // The arguments are the stated length, the stream, the mode and the stored name character; a
  // length with four distinct bytes shows that the whole field is read, in the right order.
  const std::vector<BYTE> file = szddFile(0x12345678, {}, 'A', 'T');
  const SzddHeader header = probeSzddHeader(file);
  EXPECT_EQ(header.kind, SzddKind::Szdd);
  EXPECT_EQ(header.missing_last_char, 'T');
  EXPECT_EQ(header.expanded_bytes, 0x12345678u);
}

// A reader that fails after handing out a number of bytes.
class FailingReader final : public ByteReader {
 public:
  FailingReader(std::vector<BYTE> data, std::size_t fail_after) : data_(std::move(data)), fail_after_(fail_after) {}
  // A read that would cross fail_after is cut to end there, so it succeeds short and the next call
  // returns -1.
  long read(std::span<BYTE> into) override {
    if (position_ >= fail_after_) return -1;
    const std::size_t count = std::min({into.size(), data_.size() - position_, fail_after_ - position_});
    std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(position_), count, into.begin());
    position_ += count;
    return static_cast<long>(count);
  }
  bool seek(DWORD offset) override {
    position_ = offset;
    return offset <= data_.size();
  }

 private:
  std::vector<BYTE> data_;
  std::size_t fail_after_;
  std::size_t position_ = 0;
};

TEST(SzddExpand, ReadAndWriteErrorsAreReported) {
  std::vector<BYTE> stream;
  // 2000 groups, each an all-literal flag followed by the letters a to h, give 18000 stream bytes
  // that expand to 16000.
  for (int i = 0; i < 2000; ++i) {
    stream.push_back(0xFF);
    for (int k = 0; k < 8; ++k) stream.push_back(static_cast<BYTE>('a' + k));
  }
  const std::vector<BYTE> file = szddFile(16000, stream);

  // Failing after 5 bytes hits the header; failing after 9000 hits the middle of the stream.
  FailingReader failing_in_header(file, 5);
  MemoryWriter sink;
  EXPECT_EQ(copyExpanded(failing_in_header, sink), LZERROR_READ);

  FailingReader failing_in_stream(file, 9000);
  EXPECT_EQ(copyExpanded(failing_in_stream, sink), LZERROR_READ);

  MemoryReader in(file);
  // The writer takes at most 5000 of the 16000 bytes, so the write failure comes partway through,
  // and whatever was written stays within that limit.
  MemoryWriter small_disk(5000);
  EXPECT_EQ(copyExpanded(in, small_disk), LZERROR_WRITE);
  EXPECT_LE(small_disk.bytes().size(), 5000u);

  FailingReader failing_plain(bytesOf("plain file, long enough to fail"), 20);
  EXPECT_EQ(copyExpanded(failing_plain, sink), LZERROR_READ);
}

TEST(SzddExpander, PiecewiseReadsAndRestartGiveTheSameBytes) {
  // Literals then matches that reach back across several pieces.
  std::vector<BYTE> stream = {0xFF, 'T', 'h', 'e', ' ', 'c', 'a', 't', ' ', 0x00};
  for (int i = 0; i < 8; ++i) {
    stream.push_back(0xF0);  // back to "The cat " at 0xFF0, 8 bytes
    stream.push_back(0xF5);
  }
  // One flag of eight literals and one flag of eight 8-byte pairs give 8 + 64 = 72 bytes, which is
  // the stated length.
  const std::vector<BYTE> file = szddFile(72, stream);
  MemoryReader whole_in(file);
  MemoryWriter whole_out;
  ASSERT_EQ(copyExpanded(whole_in, whole_out), 72);

  MemoryReader in(file);
  ASSERT_TRUE(in.seek(kSzddHeaderBytes));
  SzddExpander expander(in, 72);
  std::vector<BYTE> pieces;
  // The sizes add up to 142: after the first seven take 42 bytes, the 100-byte request gets the
  // last 30, and only the got bytes of each piece are kept.
  for (std::size_t size : {1u, 2u, 3u, 5u, 7u, 11u, 13u, 100u}) {
    std::vector<BYTE> piece(size);
    const long got = expander.read(piece);
    ASSERT_GE(got, 0);
    pieces.insert(pieces.end(), piece.begin(), piece.begin() + got);
  }
  EXPECT_EQ(pieces, whole_out.bytes());
  EXPECT_EQ(expander.position(), 72u);

  // The reader goes back to the first stream byte before restart(), so the second pass reads the
  // same input and must give the same 72 bytes in one call.
  ASSERT_TRUE(in.seek(kSzddHeaderBytes));
  expander.restart();
  std::vector<BYTE> again(72);
  EXPECT_EQ(expander.read(again), 72);
  EXPECT_EQ(again, whole_out.bytes());
}

// The trailing underscore takes the stored character in the name's case: 'T' gives "txt" in a
// lower-case name and 's' gives "SYS" in an upper-case one. A lone "_" gives "X", while a stored
// 0, a name without an underscore or an empty name comes back unchanged.
TEST(SzddExpandedName, StoredLastCharacterReplacesTheUnderscore) {
  struct Case {
    const char* compressed;
    BYTE missing;
    const char* expanded;
  } cases[] = {
      {"README.TX_", 'T', "README.TXT"},
      {"readme.tx_", 'T', "readme.txt"},
      {"C:\\SETUP\\DRV.SY_", 's', "C:\\SETUP\\DRV.SYS"},
      {"A.1_", '2', "A.12"},
      {"README.TX_", 0, "README.TX_"},
      {"README.TXT", 'T', "README.TXT"},
      {"_", 'x', "X"},
      {"", 'x', ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(expandedName(c.compressed, c.missing), c.expanded) << c.compressed;
  }
}

TEST(SzddExpand, SeedCorpusExpandsOrFailsAsItsNamesSayThroughTheFuzzEntry) {
  const auto files = px::testing::corpusFiles("platform/lzexpand/fuzz/corpus");
  // Requiring five files makes a missing or emptied corpus fail, instead of passing with nothing
  // checked.
  ASSERT_GE(files.size(), 5u);
  for (const auto& file : files) {
    MemoryReader in(file.bytes);
    MemoryWriter out;
    // A name containing "truncated" must give a negative result; every other file must expand or
    // copy.
    EXPECT_EQ(copyExpanded(in, out) >= 0, file.name.find("truncated") == std::string::npos) << file.name;
    EXPECT_EQ(LLVMFuzzerTestOneInput(file.bytes.data(), file.bytes.size()), 0) << file.name;
  }
}

}  // namespace
}  // namespace px::lz
