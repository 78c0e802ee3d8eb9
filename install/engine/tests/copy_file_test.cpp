// CopyFileWithProgress: chunks, progress, and what stays on the disk when a copy fails.
#include "install/engine/lz_copy.h"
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
