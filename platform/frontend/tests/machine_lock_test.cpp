// One run to a machine folder: the lock a session holds for its life.
#include "platform/frontend/machine_lock.h"
#include "platform/frontend/session.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace px::frontend {
namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary folder with a machine subfolder, so no two tests share a lock.
// TearDown passes an error_code so that a failed removal cannot throw out of it.
class MachineLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("pxlock-" + std::to_string(rd()));
    fs::create_directories(dir_ / "machine");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // A missing lock file reads as "" like an empty one: the stream fails to open, the insertion
  // copies nothing and the string stays empty.
  std::string lockFileText() const {
    std::ifstream in(dir_ / "machine" / MachineLock::kFileName);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir_;
};

// The lock file holds the holder's process id and a newline. A second lock taken in the same
// process is refused with MachineInUse, whose text names the folder and that id, and the first
// lock is let go when its scope ends.
TEST_F(MachineLockTest, ASecondLockOnTheFolderNamesTheHolderAndAFreedOneIsTakenAgain) {
  const std::string self = std::to_string(getpid());
  {
    const MachineLock first(dir_ / "machine");
    EXPECT_EQ(lockFileText(), self + "\n");
    try {
      const MachineLock second(dir_ / "machine");
      ADD_FAILURE() << "a second lock on a held folder";
    } catch (const MachineInUse& e) {
      EXPECT_NE(std::string(e.what()).find("the machine folder " + (dir_ / "machine").string() + " is in use by process " + self),
                std::string::npos)
          << e.what();
    }
    EXPECT_EQ(lockFileText(), self + "\n") << "the refused lock left the holder's id";
  }
  // This passes whether the lock is let go by emptying the file or by removing it, since
  // lockFileText reads both as "".
  EXPECT_EQ(lockFileText(), "") << "a lock let go leaves no id behind";
  EXPECT_NO_THROW(const MachineLock again(dir_ / "machine"));
}

// A session on a folder another run holds stops before it writes anything: not its log, not
// the machine's drives.
TEST_F(MachineLockTest, ASessionOnAHeldFolderFailsBeforeTouchingAFile) {
  // The holder lives for the whole test, so the Session constructor meets a folder that is already
  // held.
  const MachineLock holder(dir_ / "machine");
  SessionConfig config;
  config.machineDir = dir_ / "machine";
  config.log = dir_ / "log.jsonl";
  EXPECT_THROW(const Session session(config), SessionError);
  EXPECT_FALSE(fs::exists(dir_ / "log.jsonl"));
  EXPECT_FALSE(fs::exists(dir_ / "machine" / "C"));
}

}  // namespace
}  // namespace px::frontend
