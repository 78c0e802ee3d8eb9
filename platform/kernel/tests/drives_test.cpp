/*
 * Tests of the machine drive set-up that the DriveTest fixture provides: the default C: layout and
 * its files, the drive types GetDriveType answers, the Windows and system folders, free-space
 * accounting and the machine environment. Each test goes through the kernel calls and then checks
 * the host folders behind the drives with the fixture's host helpers.
 */
#include "platform/kernel/drives.h"
#include "platform/kernel/environment.h"
#include "platform/kernel/tests/kernel_files_fixture.h"
#include "platform/testing/filesizelimit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace px {
namespace {

using testing::DriveTest;

TEST_F(DriveTest, DefaultLayoutIsMadeOnceAndExistingFilesAreLeftAlone) {
  // The fixture has already laid out the drives, so every default entry exists before the test
  // begins; a second setupMachineDrives must keep a file a user changed.
  for (const char* path : {"C/WINDOWS/WIN.INI", "C/WINDOWS/SYSTEM.INI", "C/WINDOWS/SYSTEM", "C/CONFIG.SYS", "C/TEMP", "C/PX4100", "A", "D"}) {
    EXPECT_TRUE(hostExists(path)) << path;
  }
  EXPECT_NE(readHost("C/WINDOWS/SYSTEM.INI").find("[boot]\r\nshell=progman.exe\r\n"), std::string::npos);
  writeHost("C/WINDOWS/WIN.INI", "[mine]\r\n");
  setupMachineDrives();
  EXPECT_EQ(readHost("C/WINDOWS/WIN.INI"), "[mine]\r\n");
}

// A start on a full disk leaves no cut file behind: the next start writes each whole.
TEST_F(DriveTest, DefaultFilesAreWrittenWholeOrNotAtAll) {
  // Each file is read whole first so that the second start can be compared byte for byte, then
  // removed so that both starts have to make it.
  const std::vector<const char*> files = {"C/WINDOWS/WIN.INI", "C/WINDOWS/SYSTEM.INI", "C/CONFIG.SYS", "C/AUTOEXEC.BAT"};
  std::vector<std::string> whole;
  for (const char* path : files) {
    whole.push_back(readHost(path));
    std::filesystem::remove(hostPath(path));
  }
  {
    // The size limit lasts only for this block, so only the first start meets the full disk and
    // the second start writes freely.
    const px::testing::FileSizeLimit fullDisk(8);
    setupMachineDrives();
  }
  for (const char* path : files) EXPECT_FALSE(hostExists(path)) << path;
  setupMachineDrives();
  for (std::size_t i = 0; i < files.size(); ++i) EXPECT_EQ(readHost(files[i]), whole[i]) << files[i];
}

TEST_F(DriveTest, DriveTypesAsGetDriveTypeAnswers) {
  mapDrive('N', hostPath("net"), DRIVE_REMOTE);
  Drive& gone = mapDrive('G', hostPath("gone"), DRIVE_FIXED);
  std::filesystem::remove(gone.folder);
  // Drives are counted from 0 for A:, so 2 is C: and 3 is D:; 26 and -1 fall outside A: to Z: and
  // answer unknown, and a mapped drive whose folder is gone answers no root directory.
  struct Case {
    int drive;
    UINT type;
  } cases[] = {{0, DRIVE_REMOVABLE}, {1, DRIVE_UNKNOWN}, {2, DRIVE_FIXED}, {3, DRIVE_REMOTE},
               {'N' - 'A', DRIVE_REMOTE}, {'G' - 'A', DRIVE_NO_ROOT_DIR}, {26, DRIVE_UNKNOWN}, {-1, DRIVE_UNKNOWN}};
  for (const auto& c : cases) EXPECT_EQ(GetDriveType(c.drive), c.type) << c.drive;
  unmapDrive('N');
  EXPECT_EQ(GetDriveType('N' - 'A'), DRIVE_UNKNOWN);
}

TEST_F(DriveTest, WindowsAndSystemDirectoriesHaveNoTrailingBackslash) {
  char buffer[32];
  // Answers are lengths without the terminator: 10 for C:\WINDOWS and 17 for C:\WINDOWS\SYSTEM,
  // both without a closing backslash.
  EXPECT_EQ(GetWindowsDirectory(buffer, sizeof buffer), 10u);
  EXPECT_STREQ(buffer, "C:\\WINDOWS");
  EXPECT_EQ(GetSystemDirectory(buffer, sizeof buffer), 17u);
  EXPECT_STREQ(buffer, "C:\\WINDOWS\\SYSTEM");
  char small[4] = "abc";
  // When the buffer is too small the answer is 11, the length plus its terminator, and the buffer
  // keeps its old text.
  EXPECT_EQ(GetWindowsDirectory(small, sizeof small), 11u);
  EXPECT_STREQ(small, "abc");
  setWindowsDirectory("D:\\WIN");
  EXPECT_EQ(GetWindowsDirectory(buffer, sizeof buffer), 6u);
}

TEST_F(DriveTest, FreeBytesFollowTheCapAndTheDriveState) {
  // C: starts with some free space, and a set value replaces it exactly; the CD-ROM D:, an
  // unmapped letter and drive A: without media all report 0.
  EXPECT_GT(driveFreeBytes('C'), 0u);
  setDriveFreeSpace('C', 12345);
  EXPECT_EQ(driveFreeBytes('C'), 12345u);
  EXPECT_EQ(driveFreeBytes('D'), 0u);   // CD-ROM
  EXPECT_EQ(driveFreeBytes('Q'), 0u);   // unmapped
  setDriveMedia('A', false);
  EXPECT_EQ(driveFreeBytes('A'), 0u);
}

TEST_F(DriveTest, MachineEnvironmentHasPathAndTempAndCanBeSet) {
  // Names are looked up without regard to case, so "path" finds PATH and "TarvoPath" is read back
  // as TARVOPATH.
  EXPECT_EQ(machineEnv("TEMP"), "C:\\TEMP");
  EXPECT_EQ(machineEnv("path"), "C:\\WINDOWS;C:\\WINDOWS\\SYSTEM");
  EXPECT_FALSE(machineEnv("TARVOPATH"));
  setMachineEnv("TarvoPath", "C:\\TARVO");
  EXPECT_EQ(machineEnv("TARVOPATH"), "C:\\TARVO");
  unsetMachineEnv("TARVOPATH");
  EXPECT_FALSE(machineEnv("TARVOPATH"));
}

}  // namespace
}  // namespace px
