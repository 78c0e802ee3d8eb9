/*
 * Tests of the DOS and Windows file calls over the machine drives: OpenFile and its search order
 * and error codes, the _l handle calls, the C runtime streams, directory searches and their 8.3
 * order, temp names and file replacement. Many tests inject failures through failures() to check
 * for partial writes and refused creates, and several end by checking that openFileCount() is 0,
 * so no path may leave a handle open. Tests that arm a rule clear it again unless the rule's last
 * use ends the test.
 */
#include "platform/kernel/files.h"
#include "platform/core/failures.h"
#include "platform/kernel/dosfiles.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/drives.h"
#include "platform/kernel/environment.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/tests/kernel_files_fixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

namespace px {
namespace {

// Adds openFound, which opens a name for reading with OpenFile and answers "path contents", or
// "error N" with the OFSTRUCT error code when the open fails.
class FileTest : public testing::DriveTest {
 protected:
  std::string openFound(const char* name) {
    OFSTRUCT of;
    const HFILE file = OpenFile(name, &of, OF_READ);
    if (file == HFILE_ERROR) return "error " + std::to_string(of.nErrCode);
    // The buffer is zeroed and at most 31 bytes are read, so the contents always end with a
    // terminator before they are joined to the path.
    char buffer[32] = {};
    _lread(file, buffer, sizeof buffer - 1);
    _lclose(file);
    return std::string(of.szPathName) + " " + buffer;
  }
};

TEST_F(FileTest, OpenFileSearchesCurrentWindowsSystemModuleDirectoryThenPath) {
  // The module folder comes from this hook, and the hook is reset at the end so that later tests
  // use the default.
  setModuleDirectoryHook([] { return std::string("C:\\PX4100"); });
  setMachineEnv("PATH", "C:\\TOOLS;C:\\MORE");
  // Files are added from the last place searched to the first, so each new copy must win over all
  // the earlier ones; the order checked is current folder, Windows folder, system folder, module
  // folder, then PATH entries from left to right.
  writeHost("C/MORE/APP.DAT", "path2");
  writeHost("C/TOOLS/APP.DAT", "path1");
  EXPECT_EQ(openFound("app.dat"), "C:\\TOOLS\\APP.DAT path1");
  writeHost("C/PX4100/APP.DAT", "module");
  EXPECT_EQ(openFound("app.dat"), "C:\\PX4100\\APP.DAT module");
  writeHost("C/WINDOWS/SYSTEM/APP.DAT", "system");
  EXPECT_EQ(openFound("app.dat"), "C:\\WINDOWS\\SYSTEM\\APP.DAT system");
  writeHost("C/WINDOWS/APP.DAT", "windows");
  EXPECT_EQ(openFound("app.dat"), "C:\\WINDOWS\\APP.DAT windows");
  writeHost("C/TEMP/APP.DAT", "current");
  dos::chdir("C:\\TEMP");
  // The name is matched without regard to case, and the path is answered in upper case.
  EXPECT_EQ(openFound("App.Dat"), "C:\\TEMP\\APP.DAT current");
  // A name with a directory is not searched.
  EXPECT_EQ(openFound("\\APP.DAT"), "error 2");
  setModuleDirectoryHook(nullptr);
}

TEST_F(FileTest, OpenFileStylesAndErrorCodes) {
  OFSTRUCT of;
  // A missing file gives code 2, and the path it reports is the full upper-case name under the
  // current folder, here the root of C:.
  EXPECT_EQ(OpenFile("nothere.txt", &of, OF_READ), HFILE_ERROR);
  EXPECT_EQ(of.nErrCode, 2);
  EXPECT_STREQ(of.szPathName, "C:\\NOTHERE.TXT");
  EXPECT_EQ(OpenFile("C:\\NODIR\\X.TXT", &of, OF_READ), HFILE_ERROR);
  EXPECT_EQ(of.nErrCode, 3);
  // Code 3 is for a missing folder, and code 5 is for opening a folder; OF_CREATE in a missing
  // folder also gives 3.
  EXPECT_EQ(OpenFile("C:\\WINDOWS", &of, OF_READ), HFILE_ERROR);
  EXPECT_EQ(of.nErrCode, 5);
  EXPECT_EQ(OpenFile("C:\\NODIR\\X.TXT", &of, OF_CREATE), HFILE_ERROR);
  EXPECT_EQ(of.nErrCode, 3);

  const HFILE created = OpenFile("c:\\temp\\new.dat", &of, OF_CREATE | OF_WRITE | OF_SHARE_EXCLUSIVE);
  ASSERT_GE(created, 5);
  EXPECT_STREQ(of.szPathName, "C:\\TEMP\\NEW.DAT");
  EXPECT_EQ(of.fFixedDisk, 1);
  EXPECT_EQ(of.cBytes, sizeof(OFSTRUCT));
  EXPECT_EQ(_lwrite(created, "hello", 5), 5u);
  _lclose(created);

  // OF_EXIST opens and closes again at once, so the count of open files is still 0 afterwards.
  const HFILE existed = OpenFile("C:\\TEMP\\NEW.DAT", &of, OF_EXIST | OF_SHARE_DENY_NONE);
  EXPECT_GE(existed, 5);
  EXPECT_EQ(openFileCount(), 0u);
  // OF_READWRITE does not truncate; OF_PARSE only fills in the path.
  const HFILE rw = OpenFile("C:\\TEMP\\NEW.DAT", &of, OF_READWRITE);
  // Seeking to the end from origin 2 answers 5, the length written before, which shows the file
  // was not truncated.
  EXPECT_EQ(_llseek(rw, 0, 2), 5);
  _lclose(rw);
  dos::chdir("C:\\WINDOWS");
  // OF_PARSE resolves the ".." parts from the current folder C:\WINDOWS without touching the disk
  // and answers 0.
  EXPECT_EQ(OpenFile("..\\x\\..\\whatever.txt", &of, OF_PARSE), 0);
  EXPECT_STREQ(of.szPathName, "C:\\WHATEVER.TXT");
  ASSERT_TRUE(setFileReadOnly("C:\\TEMP\\NEW.DAT", true));
  EXPECT_EQ(OpenFile("C:\\TEMP\\NEW.DAT", &of, OF_WRITE), HFILE_ERROR);
  EXPECT_EQ(of.nErrCode, 5);
  // A read-only file refuses both OF_WRITE and OF_DELETE; a delete that succeeds answers 1.
  EXPECT_EQ(OpenFile("C:\\TEMP\\NEW.DAT", &of, OF_DELETE), HFILE_ERROR);
  setFileReadOnly("C:\\TEMP\\NEW.DAT", false);
  EXPECT_EQ(OpenFile("C:\\TEMP\\NEW.DAT", &of, OF_DELETE), 1);
  EXPECT_FALSE(hostExists("C/TEMP/NEW.DAT"));
  // OF_REOPEN uses the structure's path.
  std::strcpy(of.szPathName, "C:\\WINDOWS\\WIN.INI");
  // With OF_REOPEN the name is null and the path is taken from the structure filled in above.
  const HFILE again = OpenFile(nullptr, &of, OF_REOPEN | OF_READ);
  EXPECT_GE(again, 5);
  _lclose(again);
  EXPECT_EQ(openFileCount(), 0u);
}

TEST_F(FileTest, HandleCallsFollowDosSemantics) {
  // Handles are given out from 5 upwards, so the next open gets 6.
  const HFILE file = _lcreat("C:\\TEMP\\DATA.BIN", 0);
  ASSERT_EQ(file, 5);
  const HFILE second = _lopen("C:\\WINDOWS\\WIN.INI", OF_READ);
  EXPECT_EQ(second, 6);
  std::string block(70000, 'z');
  // _hwrite takes more than 64 KB at once; the seek of -10 from the current position then lands at
  // 69990.
  EXPECT_EQ(_hwrite(file, block.data(), static_cast<long>(block.size())), 70000);
  EXPECT_EQ(_llseek(file, -10, 1), 69990);
  EXPECT_EQ(_lwrite(file, "", 0), 0u);  // truncates here
  EXPECT_EQ(_llseek(file, 0, 2), 69990);
  // A seek to before the start fails, and the position can then still be set to 0.
  EXPECT_EQ(_llseek(file, -1, 0), HFILE_ERROR);
  EXPECT_EQ(_llseek(file, 0, 0), 0);
  std::string in(70000, '\0');
  // _lread takes at most 65535 bytes here, and _hread then gets the remaining 69990 - 65535 = 4455
  // bytes up to the truncated end.
  EXPECT_EQ(_lread(file, in.data(), 65535), 65535u);
  EXPECT_EQ(_hread(file, in.data(), 70000), 69990 - 65535);
  EXPECT_EQ(_lread(file, in.data(), 10), 0u);
  // Writing through a handle opened for reading fails with error 5, which lastFileError reports.
  EXPECT_EQ(_lwrite(second, "x", 1), static_cast<UINT>(HFILE_ERROR));  // opened for reading
  EXPECT_EQ(lastFileError(), 5);
  EXPECT_EQ(_lclose(file), 0);
  EXPECT_EQ(_lclose(second), 0);
  // A closed handle is no longer valid: closing it again and reading from it both fail.
  EXPECT_EQ(_lclose(file), HFILE_ERROR);
  EXPECT_EQ(_lread(file, in.data(), 1), static_cast<UINT>(HFILE_ERROR));
  EXPECT_EQ(_lopen("C:\\TEMP\\NONE.BIN", OF_READ), HFILE_ERROR);
  EXPECT_EQ(lastFileError(), 2);
}

// Each handle keeps its own position, whatever the others of the same file do; a write past
// the end leaves zeros between; a read that met the end does not keep the end: bytes the file
// gains afterwards (here on the host) are read next.
TEST_F(FileTest, EveryHandleReadsAndWritesAtItsOwnPosition) {
  writeHost("C/TEMP/POS.BIN", "abcdefghij");
  const HFILE a = _lopen("C:\\TEMP\\POS.BIN", OF_READWRITE);
  const HFILE b = _lopen("C:\\TEMP\\POS.BIN", OF_READ);
  ASSERT_NE(a, HFILE_ERROR);
  ASSERT_NE(b, HFILE_ERROR);
  char got[32] = {};
  // Each step runs in table order against the two handles and answers a string to compare; the
  // shared got buffer is reused by every read.
  struct Step {
    const char* what;
    std::function<std::string()> run;
    std::string expected;
  } steps[] = {
      {"a reads 3", [&] { return std::string(got, _lread(a, got, 3)); }, "abc"},
      {"b reads 2", [&] { return std::string(got, _lread(b, got, 2)); }, "ab"},
      {"a writes 2 at 3", [&] { return std::to_string(_lwrite(a, "XY", 2)); }, "2"},
      {"b reads on from 2", [&] { return std::string(got, _lread(b, got, 4)); }, "cXYf"},
      {"a stands at 5", [&] { return std::to_string(_llseek(a, 0, 1)); }, "5"},
      {"a seeks past the end", [&] { return std::to_string(_llseek(a, 14, 0)); }, "14"},
      {"a writes there", [&] { return std::to_string(_lwrite(a, "Z", 1)); }, "1"},
      {"b reads to the end", [&] { return std::string(got, _lread(b, got, sizeof got)); },
       std::string("ghij\0\0\0\0Z", 9)},
      {"b reads nothing more", [&] { return std::to_string(_lread(b, got, sizeof got)); }, "0"},
      {"the host appends", [&] {
         // The host appends here behind the back of both handles, so the next read by b must see
         // the two new bytes.
         std::ofstream(hostPath("C/TEMP/POS.BIN"), std::ios::app | std::ios::binary) << "++";
         return std::string();
       }, ""},
      {"b reads what came", [&] { return std::string(got, _lread(b, got, sizeof got)); }, "++"},
      {"a seeks back from the end", [&] { return std::to_string(_llseek(a, -3, 2)); }, "14"},
      {"a reads to the end", [&] { return std::string(got, _lread(a, got, sizeof got)); }, "Z++"},
  };
  // The trace of positions: a reads 3 and writes "XY" at 3 to 5; b, at 2, reads "cXYf"; a seeks to
  // 14, which is past the end at 10, and writes "Z", so 10 to 13 become zeros.
  for (const Step& step : steps) EXPECT_EQ(step.run(), step.expected) << step.what;
  _lclose(a);
  _lclose(b);
  // Final content: the ten bytes with XY at 3, four zero bytes, Z at 14 and the host's "++", 17
  // bytes in all.
  EXPECT_EQ(readHost("C/TEMP/POS.BIN"), std::string("abcXYfghij\0\0\0\0Z++", 17));
}

// "x" with "w": a file is made only where no entry of its name exists; an entry that exists is
// left as it was, answered with EEXIST before any failure point is asked.
TEST_F(FileTest, AnExclusiveStreamMakesOnlyANewFile) {
  writeHost("C/TEMP/HELD.TXT", "held");
  std::filesystem::create_directories(hostPath("C/TEMP/FOLDER"));
  // "x" is accepted only together with "w"; read or append modes with "x" fail with EINVAL, and an
  // existing file or folder fails with EEXIST.
  struct Case {
    const char* path;
    const char* mode;
    bool opens;
    int error;  // errno when it does not
  } cases[] = {
      {"C:\\TEMP\\NEW.TXT", "wbx", true, 0},
      {"C:\\TEMP\\NEW2.TXT", "w+x", true, 0},
      {"C:\\TEMP\\HELD.TXT", "wbx", false, EEXIST},
      {"C:\\TEMP\\FOLDER", "wbx", false, EEXIST},
      {"C:\\NODIR\\NEW.TXT", "wbx", false, ENOENT},
      {"C:\\TEMP\\HELD.TXT", "rbx", false, EINVAL},
      {"C:\\TEMP\\HELD.TXT", "ax", false, EINVAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.mode);
    // errno is cleared before each open so that a value left over from an earlier case cannot pass
    // the check.
    errno = 0;
    dos::Stream* stream = dos::fopen(c.path, c.mode);
    EXPECT_EQ(stream != nullptr, c.opens);
    if (stream == nullptr) {
      EXPECT_EQ(errno, c.error);
      continue;
    }
    EXPECT_EQ(dos::fputs("new", stream), 0);
    if (std::strchr(c.mode, '+') != nullptr) {  // a stream written first reads back what it wrote
      dos::rewind(stream);
      char back[8] = {};
      EXPECT_STREQ(dos::fgets(back, sizeof back, stream), "new");
    }
    dos::fclose(stream);
  }
  EXPECT_EQ(readHost("C/TEMP/NEW.TXT"), "new");
  EXPECT_EQ(readHost("C/TEMP/HELD.TXT"), "held");
  // With every create refused, an existing name still answers EEXIST, because that check comes
  // first, while a new name answers EACCES from the refused create.
  failures().arm("kernel.file.create", FailureRule::always());
  errno = 0;
  EXPECT_EQ(dos::fopen("C:\\TEMP\\HELD.TXT", "wbx"), nullptr);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(dos::fopen("C:\\TEMP\\OTHER.TXT", "wbx"), nullptr);
  EXPECT_EQ(errno, EACCES);
  failures().clear();
  EXPECT_EQ(readHost("C/TEMP/HELD.TXT"), "held");
  EXPECT_EQ(openFileCount(), 0u);
}

TEST_F(FileTest, SeeksPast2GbFailAndLeaveTheFileWhereItWas) {
  // Sparse files of 3 GB and of 4 GB + 50 MB: the second's size cut to 32 bits is 50 MB.
  constexpr long k3Gb = 3L << 30;
  constexpr long k4GbPlus50Mb = (4L << 30) + (50L << 20);
  writeHost("C/TEMP/BIG3.DAT", "");
  writeHost("C/TEMP/BIG4.DAT", "");
  // resize_file makes sparse files on most hosts, so no gigabytes are actually written.
  std::filesystem::resize_file(hostPath("C/TEMP/BIG3.DAT"), k3Gb);
  std::filesystem::resize_file(hostPath("C/TEMP/BIG4.DAT"), k4GbPlus50Mb);
  // The largest positive 32-bit value is the last position _llseek can answer.
  constexpr LONG kLargest = 0x7FFFFFFF;
  struct Case {
    const char* what;
    const char* file;
    LONG start;    // where the file is before the seek
    LONG offset;
    int origin;
    LONG result;   // what _llseek answers
    LONG after;    // where the file is afterwards
  };
  // The 3 GB back-seek offset is kLargest - 3 GB, which is negative and lands exactly on kLargest;
  // the 4 GB case moves back (2 GB + 50 MB) / 2 from 4 GB + 50 MB to 3 GB + 25 MB, which is still
  // past the limit.
  const Case cases[] = {
      {"to the last 32-bit position", "C:\\TEMP\\BIG3.DAT", 0, kLargest, 0, kLargest, kLargest},
      {"one on from there", "C:\\TEMP\\BIG3.DAT", kLargest, 1, 1, HFILE_ERROR, kLargest},
      {"one on to there", "C:\\TEMP\\BIG3.DAT", kLargest - 1, 1, 1, kLargest, kLargest},
      {"to the end of 3 GB", "C:\\TEMP\\BIG3.DAT", 100, 0, 2, HFILE_ERROR, 100},
      {"back from the end of 3 GB", "C:\\TEMP\\BIG3.DAT", 100, static_cast<LONG>(kLargest - k3Gb), 2, kLargest,
       kLargest},
      {"to the end of 4 GB + 50 MB, not to 50 MB", "C:\\TEMP\\BIG4.DAT", 100, 0, 2, HFILE_ERROR, 100},
      {"back from the end of 4 GB + 50 MB to past 3 GB", "C:\\TEMP\\BIG4.DAT", 0, -(k4GbPlus50Mb - (2L << 30)) / 2, 2,
       HFILE_ERROR, 0},
      {"before the start", "C:\\TEMP\\BIG3.DAT", 100, -101, 1, HFILE_ERROR, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HFILE file = _lopen(c.file, OF_READ);
    ASSERT_NE(file, HFILE_ERROR);
    // Each case first sets its start position, then checks the answer, then the position
    // afterwards, which must be unchanged whenever the seek failed.
    ASSERT_EQ(_llseek(file, c.start, 0), c.start);
    EXPECT_EQ(_llseek(file, c.offset, c.origin), c.result);
    if (c.result == HFILE_ERROR) {
      EXPECT_EQ(lastFileError(), doserr::kSeekError);
    }
    EXPECT_EQ(_llseek(file, 0, 1), c.after);
    _lclose(file);
  }
}

TEST_F(FileTest, DiskFullAndWriteFailureStopWritesShort) {
  HFILE file = _lcreat("C:\\TEMP\\BIG.WAV", 0);
  // With 1000 bytes free, the first 600 bytes leave 400; the next 600-byte write lands only those
  // 400, and a third write gets 0.
  setDriveFreeSpace('C', 1000);
  std::string block(600, 'a');
  EXPECT_EQ(_lwrite(file, block.data(), 600), 600u);
  EXPECT_EQ(driveFreeBytes('C'), 400u);
  EXPECT_EQ(_lwrite(file, block.data(), 600), 400u);  // what fits
  EXPECT_EQ(_lwrite(file, block.data(), 600), 0u);
  _llseek(file, 0, 0);
  // Writing again from the start replaces bytes that already exist, so it needs no free space.
  EXPECT_EQ(_lwrite(file, block.data(), 600), 600u);  // overwriting needs no new space
  _lclose(file);
  // OpenFile accepts a null OFSTRUCT for OF_DELETE; removing the file returns its 1000 bytes to
  // the drive's free space.
  OpenFile("C:\\TEMP\\BIG.WAV", nullptr, OF_DELETE);
  EXPECT_EQ(driveFreeBytes('C'), 1000u);  // given back

  setDriveWriteFailAfter('C', 100);
  dos::Stream* s = dos::fopen("C:\\TEMP\\LOG.TXT", "wb");
  // With writes failing after 100 bytes, fwrite of 60 items of 10 bytes completes 10 items, and
  // the stream's error flag is set.
  EXPECT_EQ(dos::fwrite(block.data(), 10, 60, s), 10u);
  EXPECT_TRUE(dos::ferror(s));
  dos::fclose(s);
  EXPECT_EQ(std::filesystem::file_size(hostPath("C/TEMP/LOG.TXT")), 100u);
  setDriveWriteFailAfter('C', std::nullopt);

  file = _lcreat("C:\\TEMP\\INJECT.BIN", 0);
  // nth(2) fails only the second write, which answers 0; always(5) carries an error code, so the
  // write answers HFILE_ERROR instead.
  failures().arm("kernel.file.write", FailureRule::nth(2));
  EXPECT_EQ(_lwrite(file, "abc", 3), 3u);
  EXPECT_EQ(_lwrite(file, "abc", 3), 0u);
  failures().arm("kernel.file.write", FailureRule::always(5));
  EXPECT_EQ(_lwrite(file, "abc", 3), static_cast<UINT>(HFILE_ERROR));
  failures().arm("kernel.file.read", FailureRule::always());
  _llseek(file, 0, 0);
  char buffer[4];
  EXPECT_EQ(_lread(file, buffer, 3), static_cast<UINT>(HFILE_ERROR));
  _lclose(file);
  // The open rule's code 32 is what OpenFile reports in nErrCode.
  failures().arm("kernel.file.open", FailureRule::always(32));
  OFSTRUCT of;
  EXPECT_EQ(OpenFile("C:\\WINDOWS\\WIN.INI", &of, OF_READ), HFILE_ERROR);
  EXPECT_EQ(of.nErrCode, 32);
  failures().arm("kernel.file.create", FailureRule::always());
  EXPECT_EQ(dos::fopen("C:\\TEMP\\NEW.TXT", "w"), nullptr);
  EXPECT_EQ(openFileCount(), 0u);
}

// A write that does not fit lands in part and then fails the call, whatever stops it: a full
// drive, a drive that stops writing, or the failure rule of a write that stops half-way. The
// bytes that landed are in the file at the position, after what was there, and the position
// follows them; the call answers their count (or HFILE_ERROR when the rule has a code).
TEST_F(FileTest, AWriteThatDoesNotFitLandsInPartAndFailsTheCall) {
  // The rule reports this code, and lastFileError must return it when the write answers
  // HFILE_ERROR.
  constexpr long kWriteFault = 29;  // a DOS error the rule reports
  struct Row {
    const char* what;
    std::function<void()> arm;
    long answer;      // what _hwrite of 600 bytes answers
    long landed;      // bytes of it in the file
  };
  // Free space and write-stop limits count only bytes written after they are set, so 250 of the
  // 600 bytes land; the half-way rule lands 300.
  const Row rows[] = {
      {"drive full after 250 more bytes", [] { setDriveFreeSpace('C', 250); }, 250, 250},
      {"drive stops writing after 250 bytes", [] { setDriveWriteFailAfter('C', 250); }, 250, 250},
      {"write stops half-way", [] { failures().arm("kernel.file.write.part", FailureRule::nth(1)); }, 300, 300},
      {"write stops half-way with an error",
       [] { failures().arm("kernel.file.write.part", FailureRule::nth(1, kWriteFault)); }, HFILE_ERROR, 300},
  };
  std::string block(600, '\0');
  // The block cycles through a to z, so a landed prefix can be told apart by its content.
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>('a' + i % 26);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const HFILE file = _lcreat("C:\\TEMP\\PART.BIN", 0);
    ASSERT_NE(file, HFILE_ERROR);
    // Ten bytes are written before the rule is armed, so the partial write must land after them
    // and the position must end at 10 plus the landed count.
    ASSERT_EQ(_hwrite(file, "0123456789", 10), 10);
    row.arm();
    EXPECT_EQ(_hwrite(file, block.data(), 600), row.answer);
    if (row.answer == HFILE_ERROR) {
      EXPECT_EQ(lastFileError(), kWriteFault);
    }
    EXPECT_EQ(_llseek(file, 0, 1), 10 + row.landed);
    // All three limits are cleared before the close, so the close cannot meet the rule armed for
    // this row.
    failures().clear();
    setDriveWriteFailAfter('C', std::nullopt);
    setDriveFreeSpace('C', std::nullopt);
    _lclose(file);
    EXPECT_EQ(readHost("C/TEMP/PART.BIN"),
              "0123456789" + block.substr(0, static_cast<std::size_t>(row.landed)));
  }

  // The same rule through a C stream (its error flag set) and the profile writer (nothing
  // changes: the file is replaced only when whole).
  failures().arm("kernel.file.write.part", FailureRule::nth(1));
  dos::Stream* s = dos::fopen("C:\\TEMP\\LOG.BIN", "wb");
  // Through a stream the half-way rule lands 300 of 600 one-byte items and sets the error flag.
  EXPECT_EQ(dos::fwrite(block.data(), 1, 600, s), 300u);
  EXPECT_TRUE(dos::ferror(s));
  dos::fclose(s);
  EXPECT_EQ(readHost("C/TEMP/LOG.BIN"), block.substr(0, 300));
  writeHost("C/TEMP/SET.INI", "[a]\r\nk=1\r\n");
  failures().arm("kernel.file.write.part", FailureRule::nth(1));
  // The profile writer fails when the write is partial, and the old file stays as it was, byte for
  // byte.
  EXPECT_FALSE(WritePrivateProfileString("a", "k", "2", "C:\\TEMP\\SET.INI"));
  EXPECT_EQ(readHost("C/TEMP/SET.INI"), "[a]\r\nk=1\r\n");
  EXPECT_EQ(openFileCount(), 0u);
}

TEST_F(FileTest, ReadOnlyDrivesAndFilesRefuseChanges) {
  writeHost("D/SETUP.INF", "cd");
  // The CD-ROM D: opens only for reading; creates, folder creation and write access checks are
  // refused with EACCES or -1.
  EXPECT_EQ(_lopen("D:\\SETUP.INF", OF_READWRITE), HFILE_ERROR);
  const HFILE file = _lopen("D:\\setup.inf", OF_READ);
  EXPECT_GE(file, 5);
  _lclose(file);
  EXPECT_EQ(_lcreat("D:\\NEW.TXT", 0), HFILE_ERROR);
  EXPECT_EQ(dos::mkdir("D:\\DIR"), -1);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(dos::access("D:\\SETUP.INF", 0), 0);
  EXPECT_EQ(dos::access("D:\\SETUP.INF", 2), -1);
  // Attribute 1 makes the file read-only on disk, but the handle from this create can still write.
  const HFILE locked = _lcreat("C:\\TEMP\\LOCKED.TXT", 1);  // created read-only, handle writable
  EXPECT_EQ(_lwrite(locked, "ok", 2), 2u);
  _lclose(locked);
  EXPECT_EQ(dos::access("C:\\TEMP\\LOCKED.TXT", 2), -1);
  EXPECT_EQ(dos::remove("C:\\TEMP\\LOCKED.TXT"), -1);
  unsigned attributes = 0;
  // The file keeps the read-only and archive bits until _A_NORMAL clears them, and only then can
  // it be removed.
  EXPECT_EQ(dos::_dos_getfileattr("C:\\TEMP\\LOCKED.TXT", &attributes), 0u);
  EXPECT_EQ(attributes, dos::_A_RDONLY | dos::_A_ARCH);
  EXPECT_EQ(dos::_dos_setfileattr("C:\\TEMP\\LOCKED.TXT", dos::_A_NORMAL), 0u);
  EXPECT_EQ(dos::remove("C:\\TEMP\\LOCKED.TXT"), 0);
}

TEST_F(FileTest, TempFileNamesAreUniqueEmptyFilesInTemp) {
  std::set<std::string> names;
  for (int i = 0; i < 50; ++i) {
    char buffer[144];
    // Drive 0 and unique 0 ask for a new name, and the file is made empty in the TEMP folder; 50
    // rounds check that no name repeats.
    const int unique = GetTempFileName(0, "WBF", 0, buffer);
    ASSERT_NE(unique, 0);
    EXPECT_EQ(std::string(buffer).substr(0, 12), "C:\\TEMP\\~WBF");
    EXPECT_TRUE(names.insert(buffer).second) << buffer;
    EXPECT_TRUE(resolveDosPath(buffer).exists);
  }
  for (const auto& name : names) EXPECT_EQ(std::filesystem::file_size(resolveDosPath(name).host), 0u);
  // A unique number only builds the name.
  char buffer[144];
  // A given unique number is written as hex into the name and answered back, the prefix is cut to
  // three upper-case letters, and no file is made.
  EXPECT_EQ(GetTempFileName(0, "abcdef", 0x12AB, buffer), 0x12AB);
  EXPECT_STREQ(buffer, "C:\\TEMP\\~ABC12AB.TMP");
  EXPECT_FALSE(resolveDosPath(buffer).exists);
  // TEMP pointing nowhere falls back to the drive's root; a refused create gives 0.
  setMachineEnv("TEMP", "C:\\NOTEMP");
  EXPECT_NE(GetTempFileName(0, "X", 0, buffer), 0);
  EXPECT_EQ(std::string(buffer).substr(0, 5), "C:\\~X");
  failures().arm("kernel.file.create", FailureRule::always());
  EXPECT_EQ(GetTempFileName(0, "X", 0, buffer), 0);
  EXPECT_STREQ(buffer, "");
}

TEST_F(FileTest, TextStreamsTranslateLineEndsAndStopAtCtrlZ) {
  // The literal is split after \x1A so that the following hex letters a and f are not read as part
  // of the escape.
  writeHost("C/CONFIG.SYS", std::string("FILES=30\r\nDEVICE=X\r\rLAST\x1A" "after", 29));
  dos::Stream* in = dos::fopen("C:\\CONFIG.SYS", "r");
  ASSERT_NE(in, nullptr);
  char line[64];
  std::vector<std::string> lines;
  std::vector<long> positions;
  while (dos::fgets(line, sizeof line, in)) {
    lines.push_back(line);
    positions.push_back(dos::ftell(in));
  }
  // In text mode only \r\n becomes \n; the lone \r characters stay, and Ctrl-Z ends the data, so
  // "after" is never read.
  EXPECT_EQ(lines, (std::vector<std::string>{"FILES=30\n", "DEVICE=X\r\rLAST"}));
  // ftell counts host bytes: 10 after the first line with its \r\n, and 24 where the Ctrl-Z stops
  // reading.
  EXPECT_EQ(positions, (std::vector<long>{10, 24}));
  EXPECT_TRUE(dos::feof(in));
  dos::fseek(in, 10, 0);
  EXPECT_EQ(dos::fgetc(in), 'D');
  dos::fclose(in);

  dos::Stream* out = dos::fopen("C:\\CONFIG.SYS", "w");
  dos::fputs("DEVICE=ROMGATE.SYS /T:I\n", out);
  dos::fprintf(out, "FILES=%d\n", 30);
  dos::fputc('X', out);
  dos::fclose(out);
  // Text-mode writes turn each \n into \r\n, and fputc of 'X' adds no line end.
  EXPECT_EQ(readHost("C/CONFIG.SYS"), "DEVICE=ROMGATE.SYS /T:I\r\nFILES=30\r\nX");

  dos::Stream* append = dos::fopen("C:\\CONFIG.SYS", "ab");
  // A binary append writes the \n unchanged.
  dos::fwrite("\n", 1, 1, append);
  dos::fclose(append);
  EXPECT_EQ(readHost("C/CONFIG.SYS"), "DEVICE=ROMGATE.SYS /T:I\r\nFILES=30\r\nX\n");
  dos::Stream* update = dos::fopen("C:\\CONFIG.SYS", "r+b");
  char head[7] = {};
  dos::fread(head, 1, 6, update);
  EXPECT_STREQ(head, "DEVICE");
  // In r+b the write lands at position 6, over the existing '=', so the first 8 bytes stay the
  // same; the end is 25 + 10 + 1 + 1 = 37 bytes.
  dos::fwrite("=", 1, 1, update);
  dos::fseek(update, 0, 2);
  EXPECT_EQ(dos::ftell(update), 37);
  dos::fclose(update);
  EXPECT_EQ(readHost("C/CONFIG.SYS").substr(0, 8), "DEVICE=R");
  EXPECT_EQ(dos::fopen("C:\\NONE.TXT", "r"), nullptr);
  EXPECT_EQ(errno, ENOENT);
  // An unknown mode letter fails the open.
  EXPECT_EQ(dos::fopen("C:\\CONFIG.SYS", "q"), nullptr);
  EXPECT_EQ(openFileCount(), 0u);
}

TEST_F(FileTest, FindFirstListsInEightDotThreeOrderWithDosAttributeRules) {
  writeHost("C/SND/zeta.wav", "1");
  writeHost("C/SND/Alpha.wav", "22");
  writeHost("C/SND/readme", "333");
  writeHost("C/SND/b.voc", "4444");
  writeHost("C/SND/.hidden/x.wav", "5");
  std::filesystem::create_directories(hostPath("C/SND/SUB"));
  // Collects every name a search hands out, from findfirst until findnext stops returning 0.
  auto list = [](const char* pattern, unsigned attributes) {
    std::vector<std::string> names;
    dos::find_t f;
    for (unsigned r = dos::_dos_findfirst(pattern, attributes, &f); r == 0; r = dos::_dos_findnext(&f)) names.push_back(f.name);
    return names;
  };
  using V = std::vector<std::string>;
  // Names come back as upper-case 8.3 names in sorted order; "*" alone matches only names without
  // an extension, and "?" one character.
  struct Case {
    const char* pattern;
    unsigned attributes;
    V names;
  } cases[] = {
      {"C:\\SND\\*.*", dos::_A_NORMAL, V{"ALPHA.WAV", "B.VOC", "README", "ZETA.WAV"}},
      {"c:\\snd\\*.wav", dos::_A_NORMAL, V{"ALPHA.WAV", "ZETA.WAV"}},
      {"C:\\SND\\*.*", dos::_A_SUBDIR, V{".", "..", "ALPHA.WAV", "B.VOC", "README", "SUB", "ZETA.WAV"}},
      {"C:\\SND\\*.*", dos::_A_SUBDIR | dos::_A_HIDDEN, V{".", "..", "ALPHA.WAV", "B.VOC", "HIDDEN~1", "README", "SUB", "ZETA.WAV"}},
      {"C:\\SND\\*", dos::_A_NORMAL, V{"README"}},
      {"C:\\SND\\?.*", dos::_A_NORMAL, V{"B.VOC"}},
      {"C:\\SND\\NONE.*", dos::_A_NORMAL, V{}},
      {"C:\\*.SYS", dos::_A_NORMAL, V{"CONFIG.SYS"}},
  };
  for (const auto& c : cases) EXPECT_EQ(list(c.pattern, c.attributes), c.names) << c.pattern << " " << c.attributes;

  dos::chdir("C:\\SND");
  dos::find_t f;
  ASSERT_EQ(dos::_dos_findfirst("B.VOC", 0, &f), 0u);
  EXPECT_EQ(f.size, 4u);
  EXPECT_EQ(f.attrib, dos::_A_ARCH);
  // Bits 9 and up of wr_date hold the year less 1980, so the check asks for 1995 or later.
  EXPECT_GE(f.wr_date >> 9, 1995 - 1980);
  // A missing folder answers 3, and a pattern without matches answers 18.
  EXPECT_EQ(dos::_dos_findfirst("C:\\NODIR\\*.*", 0, &f), 3u);
  EXPECT_EQ(dos::_dos_findfirst("C:\\SND\\*.MID", 0, &f), 18u);
}

TEST_F(FileTest, InterleavedSearchesEachReadTheirOwnFolder) {
  writeHost("C/A/ONE.WAV", "1");
  writeHost("C/A/THREE.WAV", "333");
  writeHost("C/B/TWO.WAV", "22");
  writeHost("C/B/FOUR.WAV", "4444");
  std::filesystem::create_directories(hostPath("C/A/SUB"));
  dos::find_t a, b;
  // The first entry of A is "." with _A_SUBDIR; B starts at FOUR.WAV, the first name in order.
  ASSERT_EQ(dos::_dos_findfirst("C:\\A\\*.*", dos::_A_SUBDIR, &a), 0u);  // "."
  ASSERT_EQ(dos::_dos_findfirst("C:\\B\\*.WAV", 0, &b), 0u);
  std::vector<std::pair<std::string, DWORD>> seen{{b.name, b.size}};
  // The two searches alternate; B runs out after TWO.WAV while A still goes on, and A's fifth
  // findnext answers 18.
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(dos::_dos_findnext(&a), 0u);
    seen.emplace_back(a.name, a.size);
    if (dos::_dos_findnext(&b) == 0) seen.emplace_back(b.name, b.size);
  }
  EXPECT_EQ(dos::_dos_findnext(&a), 18u);
  using Seen = std::vector<std::pair<std::string, DWORD>>;
  EXPECT_EQ(seen, (Seen{{"FOUR.WAV", 4}, {"..", 0}, {"TWO.WAV", 2}, {"ONE.WAV", 1}, {"SUB", 0}, {"THREE.WAV", 3}}));
}

// A find-next goes on after the name it handed out last, wherever that name stands now: a
// file made or removed through the file calls makes the search neither repeat nor skip one.
TEST_F(FileTest, FindNextGoesOnAfterTheLastNameWhenTheFolderChanges) {
  struct Case {
    // With B.TXT handed out, a new A.TXT sorts before it and is not seen, a new BB.TXT sorts after
    // it and is seen, and removing the current B.TXT or the next C.TXT neither repeats nor skips a
    // name.
    const char* change;  // "+NAME" made, "-NAME" removed, after B.TXT was handed out
    std::vector<std::string> rest;
  } cases[] = {
      {"+A.TXT", {"C.TXT", "D.TXT"}},
      {"-B.TXT", {"C.TXT", "D.TXT"}},
      {"+BB.TXT", {"BB.TXT", "C.TXT", "D.TXT"}},
      {"-C.TXT", {"D.TXT"}},
  };
  int folder = 0;
  for (const auto& c : cases) {
    // Each case gets its own folder, F1 to F4, so the changes of one case do not reach the next.
    const std::string dir = "C:\\F" + std::to_string(++folder) + "\\";
    for (const char* name : {"B.TXT", "C.TXT", "D.TXT"}) writeHost("C/F" + std::to_string(folder) + "/" + name, "x");
    dos::find_t f;
    ASSERT_EQ(dos::_dos_findfirst((dir + "*.TXT").c_str(), 0, &f), 0u);
    ASSERT_STREQ(f.name, "B.TXT");
    const std::string target = dir + (c.change + 1);
    if (c.change[0] == '+') {
      // Opening with "w" and closing at once makes an empty file through the file calls.
      dos::fclose(dos::fopen(target.c_str(), "w"));
    } else {
      ASSERT_EQ(dos::remove(target.c_str()), 0);
    }
    std::vector<std::string> rest;
    while (dos::_dos_findnext(&f) == 0) rest.push_back(f.name);
    EXPECT_EQ(rest, c.rest) << c.change;
  }
}

// DOS directory order is the order of the 8.3 names' text, aliases among them: "A-" (0x2D)
// before "A.B" (0x2E), a code-page byte after '~'.
TEST_F(FileTest, FindOrderIsTheTextOrderOfTheShortNames) {
  // "ab" and "AB" are different names on a case-sensitive host, so one keeps AB and the other gets
  // the alias AB~1; "my file.txt" gets MYFILE~1.TXT.
  for (const char* name : {"ab", "AB", "a.b", "a-", "a", "z", "~a", "a!", "\x82.TXT", "b.a", "my file.txt", "a.a"})
    writeHost(std::string("C/ORD/") + name, "");
  std::vector<std::string> names;
  dos::find_t f;
  for (unsigned r = dos::_dos_findfirst("C:\\ORD\\*.*", 0, &f); r == 0; r = dos::_dos_findnext(&f)) names.push_back(f.name);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "A!", "A-", "A.A", "A.B", "AB", "AB~1", "B.A", "MYFILE~1.TXT", "Z", "~A",
                                             "\x82.TXT"}));
}

// "." carries the time of the folder searched, ".." that of its parent, each as the host
// has it now.
TEST_F(FileTest, DotEntriesCarryTheTimesOfTheFolderAndItsParent) {
  writeHost("C/TOP/SUB/F.TXT", "x");
  // Sets a folder's host time to noon on the given day of March 1996, shifted from the system
  // clock to the file clock through the difference from now.
  auto setDay = [this](const char* folder, int day) {
    std::tm tm{};
    tm.tm_year = 1996 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    const auto since = std::chrono::system_clock::from_time_t(std::mktime(&tm)) - std::chrono::system_clock::now();
    std::filesystem::last_write_time(hostPath(folder), std::filesystem::file_time_type::clock::now() + since);
  };
  auto dotDays = [] {
    std::vector<std::pair<std::string, int>> days;
    dos::find_t f;
    for (unsigned r = dos::_dos_findfirst("C:\\TOP\\SUB\\*.*", dos::_A_SUBDIR, &f); r == 0 && f.name[0] == '.';
         r = dos::_dos_findnext(&f))
      days.emplace_back(f.name, f.wr_date & 0x1F);
    return days;
  };
  setDay("C/TOP/SUB", 5);
  setDay("C/TOP", 9);
  using Days = std::vector<std::pair<std::string, int>>;
  EXPECT_EQ(dotDays(), (Days{{".", 5}, {"..", 9}}));
  // New times set after the first listing must show on the next search, so the dot entries' times
  // are not kept from before.
  setDay("C/TOP/SUB", 6);
  setDay("C/TOP", 10);
  EXPECT_EQ(dotDays(), (Days{{".", 6}, {"..", 10}}));
}

// A search started again asks the host afresh: a file grown behind the listing's back shows
// its new size, and a folder put in the place of the one listed shows its own entries. The
// folders' times lie an hour back, so their listings are kept between the searches.
TEST_F(FileTest, ASearchStartedAgainReportsWhatTheHostHoldsNow) {
  auto settle = [this](const char* folder) {
    // The folder time is set an hour back.
    std::filesystem::last_write_time(hostPath(folder), std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  };
  writeHost("C/SND/A.WAV", "1");
  settle("C/SND");
  auto first = [](const char* pattern) {
    dos::find_t f;
    const unsigned r = dos::_dos_findfirst(pattern, 0, &f);
    return r == 0 ? std::make_pair(std::string(f.name), f.size) : std::make_pair(std::string("error ") + std::to_string(r), DWORD{0});
  };
  EXPECT_EQ(first("C:\\SND\\*.WAV"), std::make_pair(std::string("A.WAV"), DWORD{1}));
  // The file grows on the host without a call through the kernel, and the next search reports its
  // new size of 5.
  std::ofstream(hostPath("C/SND/A.WAV"), std::ios::app) << "2345";
  EXPECT_EQ(first("C:\\SND\\*.WAV"), std::make_pair(std::string("A.WAV"), DWORD{5}));
  // A new SND folder takes the place of the renamed one, and the search must list the new folder's
  // entry, while OLD still lists A.WAV.
  std::filesystem::rename(hostPath("C/SND"), hostPath("C/OLD"));
  writeHost("C/SND/B.WAV", "22");
  settle("C/SND");
  EXPECT_EQ(first("C:\\SND\\*.WAV"), std::make_pair(std::string("B.WAV"), DWORD{2}));
  EXPECT_EQ(first("C:\\OLD\\*.WAV"), std::make_pair(std::string("A.WAV"), DWORD{5}));
}

TEST_F(FileTest, FindDatesComeFromHostTimesClampedToDosRange) {
  writeHost("C/OLD.TXT", "x");
  writeHost("C/NEW.TXT", "x");
  writeHost("C/MID.TXT", "x");
  auto setTime = [this](const char* name, std::time_t t) {
    // Moves a host time to the file clock the same way as setDay above, through its distance from
    // now.
    const auto since = std::chrono::system_clock::from_time_t(t) - std::chrono::system_clock::now();
    std::filesystem::last_write_time(hostPath(name), std::filesystem::file_time_type::clock::now() + since);
  };
  std::tm tm{};
  tm.tm_year = 1995 - 1900;
  tm.tm_mon = 5;
  tm.tm_mday = 17;
  tm.tm_hour = 13;
  tm.tm_min = 45;
  tm.tm_sec = 31;
  tm.tm_isdst = -1;
  setTime("C/MID.TXT", std::mktime(&tm));
  setTime("C/OLD.TXT", 0);
  setTime("C/NEW.TXT", static_cast<std::time_t>(4500000000LL));
  dos::find_t f;
  ASSERT_EQ(dos::_dos_findfirst("C:\\MID.TXT", 0, &f), 0u);
  // The DOS date packs year less 1980 in bits 9 and up, month in bits 5 to 8 and day in bits 0 to
  // 4; tm_mon 5 is June, so the month field is 6.
  EXPECT_EQ(f.wr_date, ((1995 - 1980) << 9) | (6 << 5) | 17);
  // DOS times keep seconds in units of two, so 31 seconds becomes 15.
  EXPECT_EQ(f.wr_time, (13 << 11) | (45 << 5) | 15);
  ASSERT_EQ(dos::_dos_findfirst("C:\\OLD.TXT", 0, &f), 0u);
  // Time 0 comes before 1980, so the date is held at the first DOS date, 1 January 1980.
  EXPECT_EQ(f.wr_date, (0 << 9) | (1 << 5) | 1);
  ASSERT_EQ(dos::_dos_findfirst("C:\\NEW.TXT", 0, &f), 0u);
  // A time past the DOS range is held at the last date, year field 127 (2107), 31 December.
  EXPECT_EQ(f.wr_date, (127 << 9) | (12 << 5) | 31);
}

TEST_F(FileTest, DirectoryAndRenameRulesOfTheCRuntime) {
  struct Case {
    const char* what;
    int result;
    int error;
  };
  writeHost("C/TEMP/A.TXT", "a");
  writeHost("C/TEMP/B.TXT", "b");
  // The calls run while the table is built, one row after another in order, so each row sees what
  // the rows before it did; the loop checks only results, and errno is checked by the calls after
  // it.
  const Case cases[] = {
      {"mkdir existing", dos::mkdir("C:\\TEMP"), EACCES},
      {"mkdir over file", dos::mkdir("C:\\TEMP\\A.TXT"), EACCES},
      {"mkdir parent missing", dos::mkdir("C:\\NO\\DIR"), ENOENT},
      {"mkdir new", dos::mkdir("C:\\TEMP\\SUB"), 0},
      {"remove directory", dos::remove("C:\\TEMP\\SUB"), EACCES},
      {"remove missing", dos::unlink("C:\\TEMP\\NONE.TXT"), ENOENT},
      {"rename onto existing", dos::rename("C:\\TEMP\\A.TXT", "C:\\TEMP\\B.TXT"), EACCES},
      {"rename missing", dos::rename("C:\\TEMP\\NONE.TXT", "C:\\TEMP\\C.TXT"), ENOENT},
      {"rename across drives", dos::rename("C:\\TEMP\\A.TXT", "A:\\A.TXT"), EXDEV},
      {"rename into directory", dos::rename("C:\\TEMP\\A.TXT", "C:\\TEMP\\SUB\\moved.txt"), 0},
      {"rmdir not empty", dos::rmdir("C:\\TEMP\\SUB"), EACCES},
      {"remove file", dos::remove("C:\\TEMP\\SUB\\MOVED.TXT"), 0},
      {"rmdir empty", dos::rmdir("C:\\TEMP\\SUB"), 0},
      {"access missing", dos::access("C:\\TEMP\\SUB", 0), ENOENT},
  };
  for (const auto& c : cases) {
    if (c.error == 0) {
      EXPECT_EQ(c.result, 0) << c.what;
    } else {
      EXPECT_EQ(c.result, -1) << c.what;
    }
  }
  EXPECT_EQ(readHost("C/TEMP/B.TXT"), "b");
  errno = 0;
  // errno is cleared once before these three calls, and each call sets its own value before it is
  // checked.
  EXPECT_EQ(dos::mkdir("C:\\TEMP"), -1);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(dos::mkdir("C:\\NO\\DIR"), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(dos::rename("C:\\TEMP\\B.TXT", "A:\\B.TXT"), -1);
  EXPECT_EQ(errno, EXDEV);
  failures().arm("kernel.file.delete", FailureRule::always());
  // A refused delete fails the call and leaves the file on the host.
  EXPECT_EQ(dos::remove("C:\\TEMP\\B.TXT"), -1);
  EXPECT_TRUE(hostExists("C/TEMP/B.TXT"));
}

TEST_F(FileTest, ReplaceFileMovesTheTemporaryOverTheTargetInOneStep) {
  writeHost("C/SND/Long Take.wav", "old");
  writeHost("C/SND/NEW.TMP", "new");
  // The long host name is reached through its alias LONGTA~1.WAV, and the open handle is kept
  // across the replace.
  const HFILE reader = _lopen("C:\\SND\\LONGTA~1.WAV", OF_READ);
  EXPECT_TRUE(pxReplaceFile("C:\\SND\\NEW.TMP", "C:\\SND\\LONGTA~1.WAV"));
  EXPECT_EQ(readHost("C/SND/Long Take.wav"), "new");
  EXPECT_FALSE(hostExists("C/SND/NEW.TMP"));
  char buffer[4] = {};
  // The handle still reads the old content after the replace.
  EXPECT_EQ(_lread(reader, buffer, 3), 3u);  // an open handle keeps reading the old file
  EXPECT_STREQ(buffer, "old");
  _lclose(reader);
  writeHost("C/SND/T2.TMP", "x");
  // A target that does not exist yet is simply made, under the upper-case name.
  EXPECT_TRUE(pxReplaceFile("C:\\SND\\T2.TMP", "C:\\SND\\fresh.wav"));
  EXPECT_TRUE(hostExists("C/SND/FRESH.WAV"));
  writeHost("C/SND/T3.TMP", "x");
  ASSERT_TRUE(setFileReadOnly("C:\\SND\\FRESH.WAV", true));
  // A read-only target refuses the replace, and so does a failed rename; in both cases the
  // temporary stays.
  EXPECT_FALSE(pxReplaceFile("C:\\SND\\T3.TMP", "C:\\SND\\FRESH.WAV"));
  failures().arm("kernel.file.rename", FailureRule::always());
  EXPECT_FALSE(pxReplaceFile("C:\\SND\\T3.TMP", "C:\\SND\\OTHER.WAV"));
  EXPECT_TRUE(hostExists("C/SND/T3.TMP"));
}

TEST_F(FileTest, FileLoggingIsOffByDefaultAndRecordsCallsWhenOn) {
  HFILE file = _lcreat("C:\\TEMP\\LOG.BIN", 0);
  _lclose(file);
  // Nothing is logged while logging is off, so the create and close above leave no entries of kind
  // "file".
  EXPECT_EQ(log().count("file"), 0u);
  setFileLogging(true);
  file = _lopen("C:\\TEMP\\LOG.BIN", OF_WRITE);
  _lwrite(file, "abcd", 4);
  _lclose(file);
  const auto entries = log().ofKind("file");
  // The open, the write and the close make three entries, and entries[1] is the write with its
  // path and size.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[1]["call"], "write");
  EXPECT_EQ(entries[1]["path"], "C:\\TEMP\\LOG.BIN");
  EXPECT_EQ(entries[1].number("size"), 4);

  // A read logs what it got, under the file's DOS path.
  file = _lopen("C:\\TEMP\\LOG.BIN", OF_READ);
  char got[16];
  EXPECT_EQ(_lread(file, got, sizeof got), 4u);
  _lclose(file);
  const auto more = log().ofKind("file");
  // The three calls after the first three bring the total to six, so more[4] is the read, with the
  // 4 bytes it got rather than the 16 asked for.
  ASSERT_EQ(more.size(), 6u);
  EXPECT_EQ(more[4]["call"], "read");
  EXPECT_EQ(more[4]["path"], "C:\\TEMP\\LOG.BIN");
  EXPECT_EQ(more[4].number("size"), 4);
}

}  // namespace
}  // namespace px
