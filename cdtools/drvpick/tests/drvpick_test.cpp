// DRVPICK run as a user runs it: config.sys on the machine, the dialog driven by clicks on its
// controls, the file compared byte for byte afterwards.
#include "cdtools/drvpick/drvpick.h"

#include "platform/kernel/modules.h"
#include "platform/testing/fixture.h"
#include "platform/kernel/drives.h"
#include "platform/testing/modal.h"
#include "platform/user/scripting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>

namespace drvpick {
namespace {

namespace fs = std::filesystem;

// Each case gets a fresh machine from MachineTest with DRVPICK registered. The helpers write and
// read the host's C drive, catch dialog 102 through the ModalScript, and drive it with clicks.
class DrvPickTest : public px::testing::MachineTest {
 protected:
  // The module is registered after the base SetUp, so that startProgram in startDialog can find
  // kModuleName.
  void SetUp() override {
    MachineTest::SetUp();
    registerDrvPickModule();
  }

  // Binary mode returns CR LF pairs and a trailing 0x1A unchanged, as the byte comparisons need; a
  // missing file gives an empty string.
  std::string readHost(const std::string& relative) {
    std::ifstream in(hostPath(relative), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The bytes are written as given, with no line-ending conversion.
  void writeConfig(const std::string& bytes) { std::ofstream(hostPath("C/CONFIG.SYS"), std::ios::binary) << bytes; }

  // Starts DRVPICK and runs until its dialog waits for the user; answers the dialog.
  HWND startDialog() {
    // The handler keeps the handle when dialog 102 opens, and runUntilIdle returns while the modal
    // dialog waits. If the program fails to start or the dialog never opens, the expectations fail
    // and 0 is returned.
    script_.onDialog("#102", [&](HWND dialog) { dialog_ = dialog; });
    EXPECT_NE(px::startProgram(kModuleName), 0);
    runUntilIdle();
    EXPECT_NE(dialog_, 0);
    return dialog_;
  }
  std::string comboText(HWND dialog) {
    char text[32] = {};
    // GetDlgItemText cuts longer text to fit the 32-byte buffer, terminator included.
    GetDlgItemText(dialog, IDC_CDTYPE, text, sizeof text);
    return text;
  }
  // dialog_ keeps the old handle after OK or Cancel, so IsWindow decides whether the dialog is
  // still there.
  bool dialogOpen() { return dialog_ && IsWindow(dialog_); }
  // The names in C:\ apart from config.sys (which a case may remove).
  std::vector<std::string> rootFiles() {
    std::vector<std::string> names;
    // CONFIG.SYS is skipped because some cases remove it. The sort makes the before and after
    // lists comparable whatever the directory order.
    for (const auto& entry : fs::directory_iterator(hostPath("C"))) {
      if (entry.path().filename() != "CONFIG.SYS") names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  px::testing::ModalScript script_;
  HWND dialog_ = 0;

  static POINT centreOf(HWND control) {
    RECT r;
    GetWindowRect(control, &r);
    // GetWindowRect gives screen coordinates: a rect of 100,50 to 200,64 gives the point (150,57).
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  void clickControl(HWND dialog, int id) {
    const POINT p = centreOf(GetDlgItem(dialog, id));
    click(p.x, p.y);
  }
  // Drops the type list by its button and clicks entry `index` of the list below the field.
  void chooseType(HWND dialog, int index) {
    const HWND combo = GetDlgItem(dialog, IDC_CDTYPE);
    RECT field;
    GetWindowRect(combo, &field);
    // Clicks 8 pixels in from the field's right edge, where the drop button is, and then requires
    // that the list is open.
    click(field.right - 8, (field.top + field.bottom) / 2);
    ASSERT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    const int itemHeight = static_cast<int>(SendMessage(combo, CB_GETITEMHEIGHT, 0, 0));
    // Rows start one pixel below the field. With itemHeight 13 and index 1, y = bottom + 1 + 13 +
    // 6 = bottom + 20, the middle of the second row. The choice must close the list.
    click(field.left + 10, field.bottom + 1 + itemHeight * index + itemHeight / 2);
    EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
  }

};

// An IDE driver line written as DEVICEHIGH, with spaces around "=" and the /P, /I and /D switches,
// between two other lines, all with CR LF endings.
const std::string kOldLineIde = "FILES=30\r\nDEVICEHIGH = ROMGATE.SYS /T:I /P:330 /I:7 /D:1\r\nset Path=c:\\Dos\r\n";

// The line read back selects IDE at index 1. OK moves the driver line to the top as DEVICE= and
// keeps only /T:I.
TEST_F(DrvPickTest, IdeReadBackAndOkWritesItFirstWithoutThePortSwitches) {
  writeConfig(kOldLineIde);
  const HWND dialog = startDialog();
  EXPECT_EQ(comboText(dialog), "IDE");
  EXPECT_EQ(SendDlgItemMessage(dialog, IDC_CDTYPE, CB_GETCURSEL, 0, 0), 1);
  clickControl(dialog, IDOK);
  EXPECT_FALSE(dialogOpen());
  EXPECT_EQ(readHost("C/CONFIG.SYS"), "DEVICE=ROMGATE.SYS /T:I\r\nFILES=30\r\nset Path=c:\\Dos\r\n");
}

// Index 0 is "(Kein)", which writes /T:X in the same first place.
TEST_F(DrvPickTest, ChoosingKeinAndOkWritesTheNoInterfaceSwitch) {
  writeConfig(kOldLineIde);
  const HWND dialog = startDialog();
  chooseType(dialog, 0);
  EXPECT_EQ(comboText(dialog), "(Kein)");
  clickControl(dialog, IDOK);
  EXPECT_EQ(readHost("C/CONFIG.SYS"), "DEVICE=ROMGATE.SYS /T:X\r\nFILES=30\r\nset Path=c:\\Dos\r\n");
}

TEST_F(DrvPickTest, CancelLeavesTheFileByteForByte) {
  // LF endings and a trailing 0x1A: Cancel after a change must keep every byte, these included.
  const std::string original = "REM DEVICE=ROMGATE.SYS /T:I\nFILES=30\n\x1a";
  writeConfig(original);
  const HWND dialog = startDialog();
  EXPECT_EQ(comboText(dialog), "(Kein)");  // a REM line is no driver line for DRVPICK
  chooseType(dialog, 1);
  EXPECT_EQ(comboText(dialog), "IDE");
  clickControl(dialog, IDCANCEL);
  EXPECT_FALSE(dialogOpen());
  EXPECT_EQ(readHost("C/CONFIG.SYS"), original);
}

TEST_F(DrvPickTest, NoConfigSysShowsKeinAndOkWritesNothing) {
  fs::remove(hostPath("C/CONFIG.SYS"));
  const HWND dialog = startDialog();
  EXPECT_EQ(comboText(dialog), "(Kein)");
  chooseType(dialog, 1);
  clickControl(dialog, IDOK);
  EXPECT_FALSE(dialogOpen());
  // OK without a CONFIG.SYS must create none, nor any CONFIG.* file on C or D.
  for (const char* folder : {"C", "D"}) {
    for (const auto& entry : fs::directory_iterator(hostPath(folder)))
      EXPECT_NE(entry.path().filename().string().substr(0, 7), "CONFIG.") << entry.path();
  }
}

TEST_F(DrvPickTest, AFailedRewriteKeepsTheFileAndSaysNothingWasWritten) {
  // Each case arms one failure between the choice and OK: no space, too little space, a write cut
  // off at half the file, a read-only file, or the file removed.
  struct Case {
    const char* what;
    std::function<void()> arm;
  } cases[] = {
      {"no free space", [] { px::setDriveFreeSpace('C', 0); }},
      {"1 KB free", [] { px::setDriveFreeSpace('C', 1024); }},
      {"half the file written", [] { px::setDriveWriteFailAfter('C', kOldLineIde.size() / 2); }},
      {"read-only config.sys", [] { px::setFileReadOnly("C:\\CONFIG.SYS", true); }},
      {"config.sys gone before OK", [this] { fs::remove(hostPath("C/CONFIG.SYS")); }},
  };
  // A large config.sys, so that 1 KB free is too little for the rewrite.
  std::string original = kOldLineIde;
  while (original.size() < 4096) original += "REM keep this line\r\n";
  for (const auto& c : cases) {
    writeConfig(original);
    const std::vector<std::string> filesBefore = rootFiles();
    // Boxes are counted first, so the check below asks for exactly one new box.
    const std::size_t boxesBefore = log().count("msgbox");
    // The script answers the nothing-written box with OK, so that box does not hold the run.
    script_.answerBox(kNothingWrittenText, IDOK);
    const HWND dialog = startDialog();
    chooseType(dialog, 0);
    // The fault is armed after the dialog has read the file, so only the rewrite on OK meets it.
    c.arm();
    clickControl(dialog, IDOK);
    // Lets the box and the program's exit finish before anything is checked.
    runUntilIdle();
    EXPECT_FALSE(dialogOpen()) << c.what;
    const auto boxes = log().ofKind("msgbox");
    ASSERT_EQ(boxes.size(), boxesBefore + 1) << c.what;
    EXPECT_EQ(boxes.back()["text"], kNothingWrittenText) << c.what;
    EXPECT_EQ(boxes.back()["caption"], kNothingWrittenCaption) << c.what;
    // The drive faults are cleared so the next case and the final good run start without them.
    px::setDriveFreeSpace('C', std::nullopt);
    px::setDriveWriteFailAfter('C', std::nullopt);
    // A removed file leaves nothing to compare. Clearing read-only first lets the next writeConfig
    // overwrite the file.
    if (fs::exists(hostPath("C/CONFIG.SYS"))) {
      px::setFileReadOnly("C:\\CONFIG.SYS", false);
      EXPECT_EQ(readHost("C/CONFIG.SYS"), original) << c.what;
    }
    // A temporary file used by the rewrite must not be left behind.
    EXPECT_EQ(rootFiles(), filesBefore) << c.what << ": a temporary file was left";
    // No dialog or box appeared that the script did not answer.
    EXPECT_EQ(script_.unscripted(), 0) << c.what;
  }
  // A good rewrite shows nothing.
  writeConfig(kOldLineIde);
  // After all the failure cases, a successful rewrite must add no box.
  const std::size_t boxesBefore = log().count("msgbox");
  clickControl(startDialog(), IDOK);
  EXPECT_EQ(log().count("msgbox"), boxesBefore);
}

TEST_F(DrvPickTest, DialogKeepsItsIconsAndAnswersTheDragIcon) {
  const HWND dialog = startDialog();
  // WM_GETICON with wParam 1 (ICON_BIG) and 0 (ICON_SMALL) must return the same handle as
  // WM_QUERYDRAGICON.
  const auto icon = SendMessage(dialog, WM_QUERYDRAGICON, 0, 0);
  EXPECT_NE(icon, 0);
  EXPECT_EQ(SendMessage(dialog, WM_GETICON, 1, 0), icon);
  EXPECT_EQ(SendMessage(dialog, WM_GETICON, 0, 0), icon);
  char caption[64] = {};
  GetWindowText(dialog, caption, sizeof caption);
  EXPECT_STREQ(caption, "DOS-Konfiguration CD-ROM");
  clickControl(dialog, IDCANCEL);
  EXPECT_FALSE(dialogOpen());
}

TEST(DrvPickFrame, CommandsComeInWin32Packing) {
  // Win32 WM_COMMAND packing puts the control ID in wParam's low word, the notification in its
  // high word and the handle in lParam: 1000 | CBN_SELENDOK << 16, with lParam 0x345. Other
  // messages pass unchanged, as WM_PAINT with 7 and 9 shows.
  const frame::Message32 m = frame::toWin32(WM_COMMAND, 1000, MAKELONG(0x345, CBN_SELENDOK));
  EXPECT_EQ(m.wParam, (static_cast<frame::WParam32>(CBN_SELENDOK) << 16) | 1000u);
  EXPECT_EQ(m.lParam, 0x345);
  const frame::Message32 paint = frame::toWin32(WM_PAINT, 7, 9);
  EXPECT_EQ(paint.wParam, 7u);
  EXPECT_EQ(paint.lParam, 9);
}

}  // namespace
}  // namespace drvpick
