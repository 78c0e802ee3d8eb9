// CopyFileWithProgress: chunks, progress, and what stays on the disk when a copy fails.
#include "install/engine/lz_copy.h"
#include "install/engine/temporary_target.h"
#include "install/engine/tests/engine_test_support.h"

#include "platform/kernel/drives.h"

namespace install::engine {
namespace {

using namespace install::engine::testing;
using namespace install::script;

class CopyFileTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    source = randomBytes(10000, 11);
    writeText(hostPath("A/SOURCE.BIN"), source);
    writeText(hostPath("C/APP/TARGET.BIN"), "the old target");
  }
  void expectOldTargetKept() {
    EXPECT_EQ(readText(hostPath("C/APP/TARGET.BIN")), "the old target");
    EXPECT_TRUE(temporaryFilesIn(hostPath("C")).empty());
    EXPECT_EQ(reader.slots().freeSlots(), profile::kFileSlotCount);
  }
  std::string source;
  std::vector<DWORD> calls;
};

TEST_F(CopyFileTest, ChunkSizeFollowsProgressStepAndProgressCountsSteps) {
  // A step from 1 to 255 is the chunk size; above it chunks are 256 bytes and a call comes
  // once the bytes since the last call reach the step (1000: every 4 chunks, 1024 bytes).
  struct Case {
    DWORD step;
    std::size_t expected_calls;
    DWORD last_value;
  };
  for (const Case c : {Case{7, 1428, 1428}, Case{100, 100, 100}, Case{1000, 9, 9}}) {
    calls.clear();
    engine->StartProgress([this](DWORD value) { calls.push_back(value); return 0; }, c.step);
    ASSERT_EQ(engine->CopyFileWithProgress("A:\\SOURCE.BIN", "C:\\APP\\TARGET.BIN"), kResultDone);
    EXPECT_EQ(readText(hostPath("C/APP/TARGET.BIN")), source);
    EXPECT_EQ(calls.size(), c.expected_calls) << c.step;
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), c.last_value);
    EXPECT_EQ(engine->progress().bytes_done, 10000u);
  }
  // ProgressStep 0: no calls at all.
  calls.clear();
  engine->StartProgress([this](DWORD value) { calls.push_back(value); return 0; }, 0);
  ASSERT_EQ(engine->CopyFileWithProgress("A:\\SOURCE.BIN", "C:\\APP\\NEW.BIN"), kResultDone);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(readText(hostPath("C/APP/NEW.BIN")), source);
}

TEST_F(CopyFileTest, CancelKeepsTheOldTargetAndLeavesNoNewOne) {
  engine->StartProgress([](DWORD value) { return value >= 30 ? 2 : 0; }, 100);
  EXPECT_EQ(engine->CopyFileWithProgress("A:\\SOURCE.BIN", "C:\\APP\\TARGET.BIN"), kResultUserCancelled);
  expectOldTargetKept();
  EXPECT_EQ(engine->CopyFileWithProgress("A:\\SOURCE.BIN", "C:\\APP\\FRESH.BIN"), kResultUserCancelled);
  EXPECT_FALSE(std::filesystem::exists(hostPath("C/APP/FRESH.BIN")));
}

TEST_F(CopyFileTest, FailuresGiveTheirCodesAndLoseNothing) {
  engine->StartProgress(nullptr, 100);
  EXPECT_EQ(engine->CopyFileWithProgress("A:\\MISSING.BIN", "C:\\APP\\TARGET.BIN"), kResultSourceMissing);
  expectOldTargetKept();
  EXPECT_EQ(engine->CopyFileWithProgress("A:\\SOURCE.BIN", "C:\\NODIR\\TARGET.BIN"), kResultTargetFailed);
  EXPECT_EQ(reader.slots().freeSlots(), profile::kFileSlotCount);

  px::setDriveWriteFailAfter('C', 5000);
  EXPECT_EQ(engine->CopyFileWithProgress("A:\\SOURCE.BIN", "C:\\APP\\TARGET.BIN"), kResultWriteFailed);
  px::setDriveWriteFailAfter('C', std::nullopt);
  expectOldTargetKept();

  // A read error in the middle of the source is an error, not the end of the file.
  px::failures().arm("kernel.file.read", px::FailureRule::nth(5));
  EXPECT_EQ(engine->CopyFileWithProgress("A:\\SOURCE.BIN", "C:\\APP\\TARGET.BIN"), kResultWriteFailed);
  px::failures().clear();
  expectOldTargetKept();

  px::setFileReadOnly("C:\\APP\\TARGET.BIN", true);
  EXPECT_NE(engine->CopyFileWithProgress("A:\\SOURCE.BIN", "C:\\APP\\TARGET.BIN"), kResultDone);
  px::setFileReadOnly("C:\\APP\\TARGET.BIN", false);
  expectOldTargetKept();
}

// A failure injected at each file call of the copy, for a new target and over an old one:
// the step reports it, the old target stays as it was, and no temporary file is left.
TEST_F(CopyFileTest, AFailureAtEveryFileCallLeavesNoHalfWrittenTarget) {
  struct Case {
    const char* point;
    int result;
  } cases[] = {
      {"kernel.file.open", kResultSourceMissing},  {"kernel.file.create", kResultTargetFailed},
      {"kernel.file.read", kResultWriteFailed},    {"kernel.file.write", kResultWriteFailed},
      {"kernel.file.write.part", kResultWriteFailed}, {"kernel.file.rename", kResultTargetFailed},
  };
  engine->StartProgress(nullptr, 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.point);
    px::failures().arm(c.point, px::FailureRule::always());
    EXPECT_EQ(engine->CopyFileWithProgress("A:\\SOURCE.BIN", "C:\\APP\\TARGET.BIN"), c.result);
    EXPECT_EQ(engine->CopyFileWithProgress("A:\\SOURCE.BIN", "C:\\APP\\FRESH.BIN"), c.result);
    px::failures().clear();
    expectOldTargetKept();
    EXPECT_FALSE(std::filesystem::exists(hostPath("C/APP/FRESH.BIN")));
  }
}

// The temporary file takes the first "~INSnnnn.TMP" no entry holds, and is made only where none
// holds it: a name the host takes between the look for a free name and the making is passed
// by, and its file left as it was.
TEST_F(CopyFileTest, TheTemporaryFileTakesAFreeNameAndLeavesTakenOnesAlone) {
  writeText(hostPath("C/APP/~INS0000.TMP"), "someone's file");
  std::filesystem::create_directories(hostPath("C/APP/~INS0001.TMP"));
  engine->StartProgress(nullptr, 100);
  ASSERT_EQ(engine->CopyFileWithProgress("A:\\SOURCE.BIN", "C:\\APP\\TARGET.BIN"), kResultDone);
  EXPECT_EQ(readText(hostPath("C/APP/TARGET.BIN")), source);
  EXPECT_EQ(readText(hostPath("C/APP/~INS0000.TMP")), "someone's file");
  EXPECT_TRUE(std::filesystem::is_directory(hostPath("C/APP/~INS0001.TMP")));

  std::vector<std::string> tried;
  int slot = profile::kNoSlot;
  auto temporary = TemporaryTarget::made("C:\\APP\\TARGET.BIN", [&](const std::string& path) {
    tried.push_back(path);
    if (path.ends_with("~INS0002.TMP")) writeText(hostPath("C/APP/~INS0002.TMP"), "made meanwhile");
    slot = reader.slots().OpenFileSlot(path, profile::SlotMode::CreateNew);
    return slot != profile::kNoSlot;
  });
  ASSERT_TRUE(temporary);
  EXPECT_EQ(temporary->path(), "C:\\APP\\~INS0003.TMP");
  EXPECT_EQ(tried, (std::vector<std::string>{"C:\\APP\\~INS0000.TMP", "C:\\APP\\~INS0001.TMP",
                                             "C:\\APP\\~INS0002.TMP", "C:\\APP\\~INS0003.TMP"}));
  EXPECT_EQ(readText(hostPath("C/APP/~INS0002.TMP")), "made meanwhile");
  reader.slots().CloseFileSlot(slot);
  temporary.reset();
  EXPECT_FALSE(std::filesystem::exists(hostPath("C/APP/~INS0003.TMP")));

  // A failure other than a taken name ends the search at once.
  px::failures().arm("kernel.file.create", px::FailureRule::always());
  EXPECT_FALSE(TemporaryTarget::openedIn(reader.slots(), "C:\\APP\\TARGET.BIN", slot));
  px::failures().clear();
  EXPECT_EQ(reader.slots().freeSlots(), profile::kFileSlotCount);
}

TEST_F(CopyFileTest, CopyOntoItselfIsSkipped) {
  writeText(hostPath("C/TARVO/SELF.BIN"), source);
  engine->StartProgress(nullptr, 100);
  EXPECT_EQ(engine->CopyFileWithProgress("C:\\TARVO\\SELF.BIN", "c:\\tarvo\\self.bin"), kResultDone);
  EXPECT_EQ(readText(hostPath("C/TARVO/SELF.BIN")), source);
  // The same for an archive extracted or staged onto itself.
  writeText(hostPath("C/TARVO/DATA.ARJ"), source);
  EXPECT_EQ(engine->ExtractArchive("C:\\TARVO\\DATA", "DATA.TXT", "C:\\TARVO\\DATA.ARJ"), kResultDone);
  EXPECT_TRUE(LzCopyFile("C:\\TARVO\\DATA.ARJ", "C:\\tarvo\\data.arj"));
  EXPECT_EQ(readText(hostPath("C/TARVO/DATA.ARJ")), source);
  EXPECT_TRUE(temporaryFilesIn(hostPath("C")).empty());
}

}  // namespace
}  // namespace install::engine
