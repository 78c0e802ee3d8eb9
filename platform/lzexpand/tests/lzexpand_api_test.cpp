// The Win16 LZ calls on the virtual drives: SZDD files made by mscompress and by hand,
// plain files, bad handles and the lz.read / lz.write failure points.
#include "platform/kernel/drives.h"
#include "platform/lzexpand/lzexpand.h"
#include "platform/lzexpand/tests/szdd_builder.h"
#include "platform/testing/fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace px::lz {
namespace {

using testing::bytesOf;
using testing::szddFile;

// Each test sets up the machine drives and needs LZStart to give 1; TearDown pairs it with LZDone.
class LzApiTest : public px::testing::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    px::setupMachineDrives();
    ASSERT_EQ(LZStart(), 1);
  }
  void TearDown() override {
    LZDone();
    MachineTest::TearDown();
  }

  // Relative paths begin with the drive's directory, so "C/TEMP/X" is the file the tests open as
  // C:\\TEMP\\X.
  void put(const std::string& relative, const std::vector<BYTE>& bytes) {
    std::ofstream(hostPath(relative), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<BYTE> get(const std::string& relative) {
    std::ifstream in(hostPath(relative), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // CopyLZFile from `source` to `target` (DOS paths) as the installer's stage copy does it.
  LONG copy(const char* source, const char* target) {
    // The source's open error is returned before the target is created. Both handles are closed
    // whatever the copy gave.
    OFSTRUCT in_info;
    OFSTRUCT out_info;
    const HFILE in = LZOpenFile(source, &in_info, OF_READ);
    if (in < 0) return in;
    const HFILE out = LZOpenFile(target, &out_info, OF_CREATE);
    const LONG result = CopyLZFile(in, out);
    LZClose(in);
    LZClose(out);
    return result;
  }
};

// The line numbers repeat every 97 lines, giving the compressor matches. The text is cut to
// exactly `size_bytes`.
std::vector<BYTE> sampleText(std::size_t size_bytes) {
  std::vector<BYTE> out;
  for (std::size_t i = 0; out.size() < size_bytes; ++i) {
    const std::string line = "line " + std::to_string(i % 97) + " of the driver setup\r\n";
    out.insert(out.end(), line.begin(), line.end());
  }
  out.resize(size_bytes);
  return out;
}

TEST_F(LzApiTest, StageCopyExpandsMscompressFilesAndCopiesPlainOnes) {
  // The test is skipped when the tool is not installed.
  if (!px::testing::requireTool("mscompress")) return;
  const std::vector<BYTE> original = sampleText(100000);
  put("A/DRIVER.IN", original);  // mscompress appends "_": DRIVER.IN_
  // The file is compressed in place on the host, leaving DRIVER.IN_ next to the original.
  ASSERT_EQ(std::system(("cd '" + hostPath("A").string() + "' && mscompress DRIVER.IN >/dev/null").c_str()), 0);
  EXPECT_EQ(copy("A:\\DRIVER.IN_", "C:\\WINDOWS\\DRIVER.INI"), static_cast<LONG>(original.size()));
  EXPECT_EQ(get("C/WINDOWS/DRIVER.INI"), original);

  put("A/PLAIN.TXT", bytesOf("not compressed"));
  // 14 is the length of "not compressed", copied byte for byte.
  EXPECT_EQ(copy("A:\\PLAIN.TXT", "C:\\TEMP\\PLAIN.TXT"), 14);
  EXPECT_EQ(get("C/TEMP/PLAIN.TXT"), bytesOf("not compressed"));
}

TEST_F(LzApiTest, ReadAndSeekWorkOnTheExpandedData) {
  // "The cat " then matches back to it: 72 bytes of "The cat The cat ...".
  std::vector<BYTE> stream = {0xFF, 'T', 'h', 'e', ' ', 'c', 'a', 't', ' ', 0x00};
  // Flag 0x00 then eight pairs F0 F5. Each pair is a match of 8 at ring position 4080, where the
  // eight literals were written, so the total is 8 + 8 * 8 = 72.
  for (int i = 0; i < 8; ++i) stream.insert(stream.end(), {0xF0, 0xF5});
  put("C/TEMP/CAT.TX_", szddFile(72, stream));
  OFSTRUCT info;
  const HFILE lz = LZOpenFile("C:\\TEMP\\CAT.TX_", &info, OF_READ);
  ASSERT_GE(lz, LZ_FIRST_HANDLE);

  char text[16] = {};
  EXPECT_EQ(LZRead(lz, text, 7), 7);
  EXPECT_STREQ(text, "The cat");
  // Positions 12..14 of "The cat The cat" hold "cat".
  EXPECT_EQ(LZSeek(lz, 12, 0), 12);
  EXPECT_EQ(LZRead(lz, text, 3), 3);
  EXPECT_EQ(std::string(text, 3), "cat");
  // 15 - 13 = 2, and position 2 holds 'e'.
  EXPECT_EQ(LZSeek(lz, -13, 1), 2);   // backwards: expansion starts again
  EXPECT_EQ(LZRead(lz, text, 1), 1);
  EXPECT_EQ(text[0], 'e');
  // 72 - 4 = 68, and 68 % 8 = 4, so the read gives "cat ". Asking for 16 gives 4 because the read
  // is capped at the length.
  EXPECT_EQ(LZSeek(lz, -4, 2), 68);
  EXPECT_EQ(LZRead(lz, text, 16), 4);
  EXPECT_EQ(std::string(text, 4), "cat ");
  // A position past the end and an unknown origin both give LZERROR_BADVALUE.
  EXPECT_EQ(LZSeek(lz, 1, 2), LZERROR_BADVALUE);
  EXPECT_EQ(LZSeek(lz, 0, 7), LZERROR_BADVALUE);
  LZClose(lz);
}

// The end of the data is the header's length, also when the stream stops short of it: a seek
// decodes nothing, and a copy tells the short count so the caller can see the damage.
TEST_F(LzApiTest, SeekToTheEndOfACutStreamGivesTheHeadersLength) {
  // The stream decodes to 8 literals while the header states 72.
  put("C/TEMP/CUT.TX_", szddFile(72, {0xFF, 'T', 'h', 'e', ' ', 'c', 'a', 't', ' '}));
  OFSTRUCT info;
  const HFILE lz = LZOpenFile("C:\\TEMP\\CUT.TX_", &info, OF_READ);
  ASSERT_GE(lz, LZ_FIRST_HANDLE);
  EXPECT_EQ(LZSeek(lz, 0, 2), 72);
  char text[16] = {};
  // At position 72 nothing is left.
  EXPECT_EQ(LZRead(lz, text, 16), 0);
  EXPECT_EQ(LZSeek(lz, 4, 0), 4);
  EXPECT_EQ(LZSeek(lz, 2, 1), 6);
  // From position 6, only bytes 6 and 7 exist, so 2 of the 16 asked come back.
  EXPECT_EQ(LZRead(lz, text, 16), 2);
  EXPECT_EQ(std::string(text, 2), "t ");
  const HFILE out = LZOpenFile("C:\\TEMP\\CUT.TXT", &info, OF_CREATE);
  ASSERT_GE(out, 0);
  EXPECT_EQ(CopyLZFile(lz, out), 8);
  EXPECT_EQ(LZRead(lz, text, 3), 3);   // the handle reads from the start again
  EXPECT_EQ(std::string(text, 3), "The");
  LZClose(lz);
  LZClose(out);
}

TEST_F(LzApiTest, FailuresGiveTheirLzErrorCodes) {
  put("C/TEMP/GOOD.TX_", szddFile(3, {0x07, 'a', 'b', 'c'}));
  put("C/TEMP/MODEB.TX_", szddFile(3, {0x07, 'a', 'b', 'c'}, 'B'));
  put("C/TEMP/SHORT.TX_", szddFile(0, {}, 'A', 0, 10));
  OFSTRUCT info;
  // A missing file gives LZERROR_BADINHANDLE, mode 'B' gives LZERROR_UNKNOWNALG, and a header cut
  // to 10 bytes gives LZERROR_READ.
  EXPECT_EQ(LZOpenFile("C:\\TEMP\\MISSING.TX_", &info, OF_READ), LZERROR_BADINHANDLE);
  EXPECT_EQ(LZOpenFile("C:\\TEMP\\MODEB.TX_", &info, OF_READ), LZERROR_UNKNOWNALG);
  EXPECT_EQ(LZOpenFile("C:\\TEMP\\SHORT.TX_", &info, OF_READ), LZERROR_READ);
  EXPECT_EQ(px::openFileCount(), 0u);  // the refused files were closed again

  const HFILE out = LZOpenFile("C:\\TEMP\\OUT.TXT", &info, OF_CREATE);
  ASSERT_GE(out, 0);
  // -1 is not an open handle.
  EXPECT_EQ(CopyLZFile(-1, out), LZERROR_BADINHANDLE);
  const HFILE in = LZOpenFile("C:\\TEMP\\GOOD.TX_", &info, OF_READ);
  ASSERT_GE(in, LZ_FIRST_HANDLE);
  // 999 is neither a DOS handle nor an LZ handle.
  EXPECT_EQ(CopyLZFile(in, 999), LZERROR_BADOUTHANDLE);

  // Armed with always(), every read fails until it is disarmed.
  px::failures().arm("lz.read", px::FailureRule::always());
  EXPECT_EQ(CopyLZFile(in, out), LZERROR_READ);
  px::failures().disarm("lz.read");
  px::failures().arm("lz.write", px::FailureRule::always());
  EXPECT_EQ(CopyLZFile(in, out), LZERROR_WRITE);
  px::failures().disarm("lz.write");
  // After the two failed copies the same handle still copies all 3 bytes; flag 0x07 makes the
  // three items literals.
  EXPECT_EQ(LZCopy(in, out), 3);
  LZClose(in);
  LZClose(out);
  EXPECT_EQ(get("C/TEMP/OUT.TXT"), bytesOf("abc"));
  EXPECT_EQ(px::openFileCount(), 0u);
}

TEST_F(LzApiTest, ExpandedNameRestoresTheStoredCharacter) {
  put("C/TEMP/SETUP.EX_", szddFile(3, {0x07, 'a', 'b', 'c'}, 'A', 'E'));
  put("C/TEMP/NOCHAR.EX_", szddFile(3, {0x07, 'a', 'b', 'c'}));
  put("C/TEMP/PLAIN.EX_", bytesOf("plain"));
  char name[144] = {};
  EXPECT_EQ(GetExpandedName("C:\\TEMP\\SETUP.EX_", name), 1);
  // The last letter before '_' is the upper-case 'X', so the stored 'E' stays upper case.
  EXPECT_STREQ(name, "C:\\TEMP\\SETUP.EXE");
  EXPECT_EQ(GetExpandedName("C:\\TEMP\\NOCHAR.EX_", name), 1);
  // With a stored character of 0, the name is kept.
  EXPECT_STREQ(name, "C:\\TEMP\\NOCHAR.EX_");
  EXPECT_EQ(GetExpandedName("C:\\TEMP\\PLAIN.EX_", name), 1);
  // A file without the signature keeps its name.
  EXPECT_STREQ(name, "C:\\TEMP\\PLAIN.EX_");
  // A file that can't be opened gives LZERROR_BADINHANDLE.
  EXPECT_EQ(GetExpandedName("C:\\TEMP\\NONE.EX_", name), LZERROR_BADINHANDLE);
}

}  // namespace
}  // namespace px::lz
