// pxrun's installation media: --windows sets what GetVersion answers, --drive maps a
// removable drive onto a host folder, change-disk swaps the disk in it, and a program started
// by a DOS path runs in its own directory.
#include "platform/frontend/programs.h"
#include "platform/frontend/script.h"
#include "platform/frontend/script_runner.h"
#include "platform/frontend/session.h"

#include "platform/core/eventlog.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/drives.h"
#include "platform/kernel/files.h"
#include "platform/kernel/modules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace px::frontend {
namespace {

namespace fs = std::filesystem;

class SessionDrivesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerPrograms();
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("pxdrives-" + std::to_string(rd()));
    for (const char* disk : {"disk1", "disk2"}) fs::create_directories(dir_ / disk);
    std::ofstream(dir_ / "disk1" / "INSTALL.INI") << "[Disks]\r\n";
    std::ofstream(dir_ / "disk2" / "DATA2.ARJ") << "second disk";
  }
  void TearDown() override {
    session_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void open(std::optional<std::uint16_t> version, std::vector<DriveMapping> drives) {
    SessionConfig config;
    config.machineDir = dir_ / "machine";
    config.windowsVersion = version;
    config.drives = std::move(drives);
    session_ = std::make_unique<Session>(config);
  }
  std::string run(const std::string& text) {
    const Script script = parseScript(text);
    if (!script.ok()) return script.errors.front().message;
    ScriptRunner runner(*session_);
    const RunResult result = runner.run(script);
    return result.ok ? "" : result.failure;
  }

  fs::path dir_;
  std::unique_ptr<Session> session_;
};

TEST_F(SessionDrivesTest, VersionAndRemovableDriveAreWhatTheOptionsSay) {
  open(0x5F03, {{'A', dir_ / "disk1"}});
  EXPECT_EQ(LOWORD(GetVersion()), 0x5F03);
  EXPECT_EQ(GetDriveType(0), static_cast<UINT>(DRIVE_REMOVABLE));
  EXPECT_TRUE(resolveDosPath("A:\\INSTALL.INI").exists);
}

TEST_F(SessionDrivesTest, ChangeDiskSwapsTheMediumInTheDrive) {
  open(std::nullopt, {{'A', dir_ / "disk1"}});
  EXPECT_EQ(run("change-disk A " + (dir_ / "disk2").string() + "\n"), "");
  EXPECT_TRUE(resolveDosPath("A:\\DATA2.ARJ").exists);
  EXPECT_FALSE(resolveDosPath("A:\\INSTALL.INI").exists);
  EXPECT_NE(run("change-disk C " + (dir_ / "disk1").string() + "\n"), "");   // not removable
  EXPECT_NE(run("change-disk A " + (dir_ / "nowhere").string() + "\n"), "");
  EXPECT_NE(run("change-disk A\n"), "");
}

// A disk set in drive A: the swap key (here pressed by the script) puts in the next disk, and
// after the last the first again, as the note says.
TEST_F(SessionDrivesTest, TheSwapKeyGoesThroughTheDiskSet) {
  fs::create_directories(dir_ / "disk3");
  std::ofstream(dir_ / "disk3" / "DATA3.ARJ") << "third disk";
  open(std::nullopt, {{'A', dir_ / "disk1", {dir_ / "disk2", dir_ / "disk3"}}});
  const struct {
    const char* file;
    const char* note;
  } disks[] = {{"A:\\INSTALL.INI", "A: disk 1 of 3"}, {"A:\\DATA2.ARJ", "A: disk 2 of 3"},
               {"A:\\DATA3.ARJ", "A: disk 3 of 3"}, {"A:\\INSTALL.INI", "A: disk 1 of 3"}};
  for (std::size_t i = 0; i < std::size(disks); ++i) {
    SCOPED_TRACE(disks[i].note);
    if (i > 0) {
      ASSERT_EQ(run(i % 2 ? "key ctrl+f4\n" : "key Ctrl+F4\n"), "");
    }
    EXPECT_EQ(session_->diskSetNote(), disks[i].note);
    EXPECT_TRUE(resolveDosPath(disks[i].file).exists);
    EXPECT_EQ(GetDriveType(0), static_cast<UINT>(DRIVE_REMOVABLE));
  }
  EXPECT_FALSE(resolveDosPath("A:\\DATA2.ARJ").exists);
}

TEST_F(SessionDrivesTest, WithoutADiskSetTheSwapKeyIsAnOrdinaryKey) {
  open(std::nullopt, {{'A', dir_ / "disk1"}});
  EXPECT_EQ(session_->diskSetNote(), "");
  EXPECT_NE(session_->swapDisk(), "");
  EXPECT_EQ(run("key ctrl+f4\n"), "");   // pressed in the machine, nothing changes
  EXPECT_TRUE(resolveDosPath("A:\\INSTALL.INI").exists);
  // A disk set whose later folder is missing is refused at the start.
  EXPECT_THROW(open(std::nullopt, {{'A', dir_ / "disk1", {dir_ / "nowhere"}}}), SessionError);
}

TEST_F(SessionDrivesTest, DriveFreeLeavesRoomForThatManyBytes) {
  open(std::nullopt, {{'A', dir_ / "disk1"}});
  EXPECT_EQ(run("drive-free C 5000\n"), "");
  EXPECT_EQ(driveFreeBytes('C'), 5000u);
  const HFILE file = _lcreat("C:\\FILL.DAT", 0);
  ASSERT_NE(file, HFILE_ERROR);
  const std::string bytes(4000, 'x');
  EXPECT_EQ(_lwrite(file, bytes.data(), 4000), 4000u);
  EXPECT_EQ(driveFreeBytes('C'), 1000u);
  EXPECT_NE(_lwrite(file, bytes.data(), 4000), 4000u);   // more than is left
  _lclose(file);
  EXPECT_NE(run("drive-free Q 5000\n"), "");     // no such drive
  EXPECT_NE(run("drive-free C lots\n"), "");
  EXPECT_NE(run("drive-free C\n"), "");
}

TEST_F(SessionDrivesTest, StopAtPixelFailsWhenTheColourNeverShows) {
  open(std::nullopt, {});
  EXPECT_NE(run("stop-at-pixel 10 10\n"), "");
  EXPECT_NE(run("stop-at-pixel 10 10 red\n"), "");
  // A pixel off the screen never shows a colour: its line fails at once.
  EXPECT_EQ(run("stop-at-pixel 640 10 123456\nwait idle\n"),
            "line 1: stop-at-pixel 640 10 123456: 640 10 is off the 640x480 screen");
  EXPECT_EQ(run("stop-at-pixel 10 -1 123456\n"), "line 1: stop-at-pixel 10 -1 123456: 10 -1 is off the 640x480 screen");
  // Nothing runs, nothing draws: the next line's run ends idle without the colour.
  const std::string failure = run("stop-at-pixel 5 5 123456\nwait idle\n");
  EXPECT_NE(failure.find("never showed"), std::string::npos) << failure;
  EXPECT_EQ(run("wait idle\n"), "");   // the stop is used up by one line
}

TEST_F(SessionDrivesTest, AProgramStartedByItsDosPathRunsInItsDirectory) {
  open(std::nullopt, {{'A', dir_ / "disk1"}});
  fs::create_directories(dir_ / "disk1" / "SETUP");
  std::ofstream(dir_ / "disk1" / "SETUP" / "DEMO.EXE") << moduleFileContent("DEMO");
  ASSERT_GT(session_->start("A:\\SETUP\\DEMO.EXE", ""), 32u);
  const auto started = eventLog().ofKind("winexec");
  ASSERT_FALSE(started.empty());
  EXPECT_EQ(started.back()["dir"], "A:\\SETUP");
}

}  // namespace
}  // namespace px::frontend
