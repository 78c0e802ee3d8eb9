// Malformed archives (a BAD table of hand-made files) stop the archive or member with
// result 1, write nothing, read nothing past the input; the same cases run through the fuzz
// entry. Random byte flips of arj-made archives never crash.
#include "install/arj/arj_extractor.h"
#include "install/arj/tests/archive_builder.h"
#include "install/arj/tests/peer_files.h"
#include "platform/testing/fixture.h"

#include <gtest/gtest.h>

#include <functional>

// Every case also passes its bytes to this fuzz entry, which must return 0.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace install::arj {
namespace {

using namespace install::arj::testing;

// A member of `method` whose data is `stream`, claiming `content` as its original.
std::vector<BYTE> oneMemberArchive(BYTE method, std::vector<BYTE> stream, const std::vector<BYTE>& content) {
  // Size and CRC come from `content`, so the header claims what a sound stream would decode to,
  // whatever `stream` holds.
  MemberSpec member;
  member.name = "DATA.BIN";
  member.method = method;
  member.data = std::move(stream);
  member.original_bytes = static_cast<DWORD>(content.size());
  member.original_crc = crc32Of(content);
  return ArchiveBuilder().add(member).finish();
}

// Method 1 streams built bit by bit: a block of `count` symbols with single-symbol codes
// unless a step writes its own lists.
struct StaticStream {
  // Five symbols, as many as the five "A"s the good case claims.
  unsigned block_count = 5;
  // A 5-bit count of 0, then the lone symbol 3; bad cases replace it with their own counts or
  // symbols.
  std::function<void(BitWriter&)> pretree = [](BitWriter& w) { w.put(0, 5); w.put(3, 5); };
  // A 9-bit count of 0, then the lone literal 'A': the good stream decodes to "AAAAA".
  std::function<void(BitWriter&)> literal = [](BitWriter& w) { w.put(0, 9); w.put('A', 9); };
  // The position list in the same single-symbol form, with symbol 0.
  std::function<void(BitWriter&)> position = [](BitWriter& w) { w.put(0, 5); w.put(0, 5); };
  std::vector<BYTE> bytes() const {
    BitWriter w;
    w.put(block_count, 16);
    pretree(w);
    literal(w);
    position(w);
    return w.finish();
  }
};

// One malformed archive, the result ExtractArchive must return, and whether OUT must exist
// afterwards.
struct Case {
  const char* name;
  std::vector<BYTE> archive;
  int result;
  bool member_written = false;  // the member itself was sound and checked out
};

std::vector<BYTE> goodStored() { return ArchiveBuilder().add(storedMember("DATA.BIN", bytesOf("hello, world"))).finish(); }

// Overwrites one byte without fixing any CRC.
std::vector<BYTE> patched(std::vector<BYTE> archive, std::size_t offset, BYTE value) {
  archive[offset] = value;
  return archive;
}

std::vector<BYTE> cut(std::vector<BYTE> archive, std::size_t keep) {
  archive.resize(keep);
  return archive;
}

std::vector<Case> cases() {
  // Stored "hello, world" under DATA.BIN; most cases are this archive with one byte changed or its
  // end cut off.
  const std::vector<BYTE> good = goodStored();
  // Each basic header here is 40 bytes (30 fixed, an 8-letter name, two NULs), so the member
  // header starts at 4 + 40 + 4 + 2 = 50.
  const std::size_t member = firstMemberOffset(good);
  const std::vector<BYTE> five_a = bytesOf("AAAAA");
  // Changes a byte of the member's basic header and recomputes its CRC. By the builder's layout,
  // offset 0 is the first-header size (30), 1 the archiver version, 2 the minimum version, 4 the
  // flags, 5 the method and 6 the file type. Offset 14 is the third byte of the compressed size
  // (adding 0x100000), 16 the low byte of the original size, 20 the low byte of the member CRC, 24
  // the entry-name position, 38 the name's NUL and 39 the comment's NUL.
  auto header_patch = [&](std::size_t basic_offset, BYTE value) {
    std::vector<BYTE> archive = good;
    patchFirstMember(archive, basic_offset, value);
    return archive;
  };
  MemberSpec no_nul = storedMember("DATA.BIN", bytesOf("x"));
  StaticStream pretree_count_31;
  // Count 31 in the 5-bit field, beyond the 19 pre-tree symbols.
  pretree_count_31.pretree = [](BitWriter& w) { w.put(31, 5); };
  StaticStream pretree_single_19;
  pretree_single_19.pretree = [](BitWriter& w) { w.put(0, 5); w.put(19, 5); };
  StaticStream literal_count_511;
  // Count 511, one more than the 510 literal symbols.
  literal_count_511.literal = [](BitWriter& w) { w.put(511, 9); };
  StaticStream literal_single_510;
  literal_single_510.literal = [](BitWriter& w) { w.put(0, 9); w.put(510, 9); };
  StaticStream position_count_31;
  position_count_31.position = [](BitWriter& w) { w.put(31, 5); };
  StaticStream length_17;
  // A count of 1, then a length field of thirteen 1 bits closed by a 0, for the case named after
  // code length 17.
  length_17.pretree = [](BitWriter& w) { w.put(1, 5); w.put(0b1111111111111, 13); w.put(0, 1); };
  StaticStream half_code_space;
  // Two 3-bit lengths, 1 and 0: the single length-1 code fills only half the code space.
  half_code_space.pretree = [](BitWriter& w) { w.put(2, 5); w.put(1, 3); w.put(0, 3); };
  StaticStream match_first;
  // The lone literal symbol is 256, past the byte values, so the first symbol asks for a match
  // with nothing before it.
  match_first.literal = [](BitWriter& w) { w.put(0, 9); w.put(256, 9); };
  StaticStream zero_run_past_count;
  zero_run_past_count.pretree = [](BitWriter& w) { w.put(0, 5); w.put(2, 5); };  // every symbol: 20+ zeros
  // A literal count of 10, which the run of at least 20 zeros overshoots.
  zero_run_past_count.literal = [](BitWriter& w) { w.put(10, 9); w.put(0, 9); };
  MemberSpec stored_longer = storedMember("DATA.BIN", bytesOf("hello, world"));
  // Twelve stored bytes against a claimed size of 5, with the CRC of their first five bytes.
  stored_longer.original_bytes = 5;
  stored_longer.original_crc = crc32Of(bytesOf("hello"));
  BitWriter fastest_match_first;
  fastest_match_first.put(0b100, 3);  // length value 1: a match of 3
  fastest_match_first.put(0, 10);     // distance 0, but nothing produced yet

  // Raw patches: byte 1 is the second byte of the main header id; member+2 and +3 make the size
  // 0x0A29 = 2601; member+10 is basic byte 6, changed without a new CRC. Cuts: 20 bytes end inside
  // the 44 bytes of main header id, size and basic header; member+30 ends inside the member
  // header; size-8 keeps 8 of the 12 data bytes; size-4 drops only the 4-byte end marker, after
  // the member is already written.
  return {
      {"good stored member", good, kArjOk, true},
      {"good method 1 stream", oneMemberArchive(1, StaticStream{}.bytes(), five_a), kArjOk, true},
      {"original size 0", oneMemberArchive(1, {}, {}), kArjOk, true},
      {"wrong header id", patched(good, 1, 0xEB), kArjFailed},
      {"member with wrong id", patched(good, member, 0x61), kArjFailed},
      {"size above 2600", patched(patched(good, member + 2, 0x29), member + 3, 0x0A), kArjFailed},
      {"header CRC mismatch", patched(good, member + 10, 0x7F), kArjFailed},
      {"file ends inside the main header", cut(good, 20), kArjFailed},
      {"file ends inside a member header", cut(good, member + 30), kArjFailed},
      {"file ends inside the member data", cut(good, good.size() - 8), kArjFailed},
      {"no end marker after a good member", cut(good, good.size() - 4), kArjFailed, true},
      {"first-header size beyond the basic header", header_patch(0, 200), kArjFailed},
      {"first-header size below the fixed fields", header_patch(0, 20), kArjFailed},
      {"entry-name position beyond the name", header_patch(24, 40), kArjFailed},
      {"name without NUL", header_patch(38, 'X'), kArjFailed},
      {"comment without NUL", header_patch(39, 'X'), kArjFailed},
      {"compressed size beyond the file", header_patch(14, 0x10), kArjFailed},
      {"original size larger than stored data", header_patch(16, 0xFF), kArjFailed},
      {"wrong member CRC", header_patch(20, 0x00), kArjFailed},
      {"minimum version 4", header_patch(2, 4), kArjFailed},
      {"encrypted", header_patch(4, 0x11), kArjFailed},
      {"method 5", header_patch(5, 5), kArjFailed},
      {"file type 3", header_patch(6, 3), kArjFailed},
      {"file type 2 for a member", header_patch(6, 2), kArjFailed},
      {"method 4 from archiver version 1", [&] { auto a = header_patch(5, 4); patchFirstMember(a, 1, 1); return a; }(), kArjFailed},
      {"pre-tree count 31 > 19", oneMemberArchive(1, pretree_count_31.bytes(), five_a), kArjFailed},
      {"pre-tree single symbol 19", oneMemberArchive(1, pretree_single_19.bytes(), five_a), kArjFailed},
      {"literal count 511 > 510", oneMemberArchive(1, literal_count_511.bytes(), five_a), kArjFailed},
      {"literal single symbol 510", oneMemberArchive(1, literal_single_510.bytes(), five_a), kArjFailed},
      {"position count 31 > 17", oneMemberArchive(2, position_count_31.bytes(), five_a), kArjFailed},
      {"code length 17", oneMemberArchive(3, length_17.bytes(), five_a), kArjFailed},
      {"code space half used", oneMemberArchive(1, half_code_space.bytes(), five_a), kArjFailed},
      {"zero run past the literal count", oneMemberArchive(1, zero_run_past_count.bytes(), five_a), kArjFailed},
      {"method 1 match before the first byte", oneMemberArchive(1, match_first.bytes(), five_a), kArjFailed},
      {"method 4 match before the first byte", oneMemberArchive(4, fastest_match_first.finish(), five_a), kArjFailed},
      {"method 4 data running off the end", oneMemberArchive(4, {0x12}, std::vector<BYTE>(5000, 0)), kArjFailed},
      {"method 1 data running off the end", oneMemberArchive(1, cut(StaticStream{}.bytes(), 3), five_a), kArjFailed},
      // More data than the header's original size: the member is damaged, its first bytes
      // are not a file even when their CRC is the header's.
      {"stored data longer than the original size", ArchiveBuilder().add(stored_longer).finish(), kArjFailed},
      {"method 1 block longer than the original size", oneMemberArchive(1, StaticStream{}.bytes(), bytesOf("AAA")),
       kArjFailed},
  };
}

// Every archive in the seed corpus must extract with "*.*" and pass the fuzz entry; at least three
// must be present, so an empty corpus cannot pass.
TEST(ArjBadInput, SeedCorpusArchivesMadeByArjExtractWholeThroughTheFuzzEntry) {
  const auto files = px::testing::corpusFiles("install/arj/fuzz/corpus");
  ASSERT_GE(files.size(), 3u);
  for (const auto& file : files) {
    SCOPED_TRACE(file.name);
    MemoryFiles memory;
    memory.files["SEED.ARJ"] = std::vector<BYTE>(file.bytes.begin(), file.bytes.end());
    CopyProgress progress;
    ArjExtractor extractor(memory, progress);
    EXPECT_EQ(extractor.ExtractArchive("SEED.ARJ", "*.*", "OUT"), kArjOk);
    EXPECT_EQ(LLVMFuzzerTestOneInput(file.bytes.data(), file.bytes.size()), 0);
  }
}

// The lower-case "test.arj" still opens TEST.ARJ, since archive names are upper-cased.
TEST(ArjBadInput, EachMalformedArchiveFailsWithoutWriting) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    MemoryFiles files;
    files.files["TEST.ARJ"] = c.archive;
    CopyProgress progress;
    ArjExtractor extractor(files, progress);
    EXPECT_EQ(extractor.ExtractArchive("test.arj", "DATA.BIN", "OUT"), c.result);
    // OUT exists only for cases whose member is sound; a failing member leaves no partial output.
    EXPECT_EQ(files.files.contains("OUT"), c.member_written);
    EXPECT_EQ(LLVMFuzzerTestOneInput(c.archive.data(), c.archive.size()), 0);
  }
}

TEST(ArjBadInput, MemberNamesThatLeaveTheDirectoryNeverNameTheOutput) {
  // Members named to escape, one by one and all in one archive: extraction writes only the
  // target it was given; the fuzz entry takes the same archives.
  const std::vector<std::string> names{"..\\EVIL.ARJ", "\\EVIL.ARJ", "C:EVIL.ARJ", "..\\..\\EVIL.ARJ", "C:\\EVIL.ARJ"};
  // One archive per name, plus one holding all five.
  std::vector<std::vector<BYTE>> archives;
  ArchiveBuilder all;
  for (const std::string& name : names) {
    archives.push_back(ArchiveBuilder().add(storedMember(name, bytesOf("evil"))).finish());
    all.add(storedMember(name, bytesOf("evil")));
  }
  archives.push_back(all.finish());
  for (const auto& archive : archives) {
    MemoryFiles files;
    files.files["TEST.ARJ"] = archive;
    CopyProgress progress;
    ArjExtractor extractor(files, progress);
    EXPECT_EQ(extractor.ExtractArchive("TEST.ARJ", "*.*", "OUT"), kArjOk);
    // Only TEST.ARJ and OUT remain: no file is named after any member.
    EXPECT_EQ(files.files.size(), 2u);
    // Whichever member wrote it, OUT holds "evil".
    EXPECT_EQ(files.files["OUT"], bytesOf("evil"));
    EXPECT_EQ(LLVMFuzzerTestOneInput(archive.data(), archive.size()), 0);
  }
}

TEST(ArjBadInput, GoodCraftedStreamsDecodeToTheirContent) {
  MemoryFiles files;
  files.files["TEST.ARJ"] = oneMemberArchive(1, StaticStream{}.bytes(), bytesOf("AAAAA"));
  CopyProgress progress;
  ArjExtractor extractor(files, progress);
  ASSERT_EQ(extractor.ExtractArchive("TEST.ARJ", "DATA.BIN", "OUT"), kArjOk);
  EXPECT_EQ(files.files["OUT"], bytesOf("AAAAA"));
}

class ArjFlipTest : public px::testing::MachineTest {};

TEST_F(ArjFlipTest, RandomByteFlipsNeverCrashOrOverwrite) {
  // Without the arj tool the test returns early and checks nothing.
  if (!px::testing::requireTool("arj")) return;
  const std::vector<BYTE> original = compressibleText(3000, 21);
  writeFile(machineDir() / "data.txt", original);
  // A fixed seed, so every run flips the same bits.
  std::uint32_t state = 99;
  for (int method = 1; method <= 4; ++method) {
    SCOPED_TRACE("method " + std::to_string(method));
    const std::string archive_name = "f" + std::to_string(method) + ".arj";
    // arj packs data.txt with -m and the method number; DATA.TXT matches its name without regard
    // to case.
    ASSERT_EQ(runIn(machineDir(), "arj a -y -m" + std::to_string(method) + " " + archive_name + " data.txt"), 0);
    const std::vector<BYTE> archive = readFile(machineDir() / archive_name);
    for (int trial = 0; trial < 2000; ++trial) {
      std::vector<BYTE> damaged = archive;
      // A linear congruential step: state modulo the size picks the byte, and bits 24 and up pick
      // which of its 8 bits flips.
      state = state * 1664525u + 1013904223u;
      damaged[state % damaged.size()] ^= static_cast<BYTE>(1u << ((state >> 24) % 8));
      MemoryFiles files;
      files.files["F.ARJ"] = damaged;
      CopyProgress progress;
      ArjExtractor extractor(files, progress);
      const int result = extractor.ExtractArchive("F.ARJ", "DATA.TXT", "OUT");
      // Progress is off here (step 0), so no cancel can come; only ok or failed is possible.
      ASSERT_TRUE(result == kArjOk || result == kArjFailed);
      // A damaged member is never written; a sound one before damage further on may be.
      if (result == kArjOk) {
        ASSERT_TRUE(files.files.contains("OUT"));
      }
      if (files.files.contains("OUT")) {
        // Written output equals the original text, so no damaged bytes reach OUT.
        ASSERT_EQ(files.files["OUT"], original);
      }
    }
  }
}

}  // namespace
}  // namespace install::arj
