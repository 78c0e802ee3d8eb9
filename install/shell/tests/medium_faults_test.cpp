// Installations from the built medium that go wrong mid-way: drive C: fills up inside the
// 2 MB samples member, or Esc is pressed while disk 2's first member is extracted. The file
// being replaced stays as it was, nothing half-written or temporary is left, the post-copy
// steps do not run and the program ends with "Installation Error".
#include "install/shell/tests/medium_fixture.h"

namespace install::shell::testing {
namespace {

using MediumFaultTest = MediumTest;

TEST_F(MediumFaultTest, DriveFullInsideTheSamplesMemberKeepsTheOldFile) {
  // The stage archive expands into C:\WINDOWS first; C: fills 1 MB into the samples member.
  const std::string stage = readHostFile(medium_ / "DISK2" / "DATA.ARJ").value_or("");
  ASSERT_GE(stage.size(), 14u);
  std::uint32_t expanded = 0;
  for (int i = 3; i >= 0; --i) expanded = expanded << 8 | static_cast<unsigned char>(stage[10 + i]);
  answerBox("Install Error:", IDOK);
  answerBox("Install Abort:", IDYES);
  installToolsAndSamples([expanded](HWND) {
    px::setDriveWriteFailAfter('C', std::uint64_t{expanded} + 60000 + 50000 + 1'000'000);
  });
  px::setDriveWriteFailAfter('C', std::nullopt);
  expectFailedCleanly();
  EXPECT_EQ(hostText("C/PX4100/HELP.TXT"), readHostFile(medium_ / "payload" / "HELP.TXT").value_or("?"));
  EXPECT_EQ(logValue("Tools", "C:\\PX4100\\HELP.TXT"), "new");
}

TEST_F(MediumFaultTest, EscWhileDiskTwoIsExtractedFinishesTheMemberAndStops) {
  installToolsAndSamples([](HWND) {}, [] {
    // Pressed once the prompt has gone: the next progress call takes it.
    PostMessage(Installer().progress_dialog, WM_KEYDOWN, 27, 0);
  });
  expectFailedCleanly();
  // The member being extracted is finished; nothing after it is started.
  EXPECT_EQ(hostText("C/PX4100/HELP.TXT"), readHostFile(medium_ / "payload" / "HELP.TXT").value_or("?"));
  EXPECT_FALSE(fs::exists(hostPath("C/WINDOWS/DATA.ARJ")));
  EXPECT_EQ(logValue("Tools", "C:\\PX4100\\RECORDER.EXE"), "new");
  EXPECT_EQ(logValue("Samples", "C:\\SAMPLES\\SAMPLES.DAT"), "");
}

}  // namespace
}  // namespace install::shell::testing
