// The installer's dialogs: placement, the drawn frame, strip and bar, the progress routine's
// cancel keys, the disk prompt, the package selection and the directory dialog.
#include "install/shell/tests/script_fixture.h"
#include "install/shell/tests/shell_test_support.h"

#include "platform/gdi/gdi.h"
#include "platform/kernel/dialogtemplate.h"
#include "platform/user/paint.h"

namespace install::shell::testing {
namespace {

// Each case places a 200 x 100 window in a parent and checks the origin. Flags 1 and 2 centre it
// on the left or right quarter line: 640 / 4 - 100 = 60 and 480 - 100 = 380. Flags 4 and 8 use the
// top or bottom sixth: 80 - 50 = 30 and 400 - 50 = 350. Flags 0 centres it, at 220, 190.
TEST(PlaceWindow, FlagsPickQuartersAndSixthsAndClampOnlyWithAFlag) {
  struct Case {
    RECT parent;
    int width, height;
    UINT flags;
    POINT expected;
  };
  const RECT screen{0, 0, 640, 480};
  const RECT small{0, 0, 300, 200};
  // In the 300 x 200 parent the flagged cases keep 5 pixels inside the parent: the left quarter's
  // -25 becomes 5 and the right quarter's 125 becomes 300 - 200 - 5 = 95. With flags 0, a 400-wide
  // window still gets (300 - 400) / 2 = -50. The last case shows that the origin includes the
  // parent's offset: 100 + 220 and 50 + 190.
  const Case cases[] = {
      {screen, 200, 100, 0, {220, 190}},  {screen, 200, 100, 1, {60, 190}},   {screen, 200, 100, 2, {380, 190}},
      {screen, 200, 100, 4, {220, 30}},   {screen, 200, 100, 8, {220, 350}},  {screen, 200, 100, 5, {60, 30}},
      {small, 200, 100, 1, {5, 50}},      {small, 200, 100, 2, {95, 50}},     {small, 200, 100, 4, {50, 5}},
      {small, 200, 100, 8, {50, 95}},     {small, 400, 100, 0, {-50, 50}},    {{100, 50, 740, 530}, 200, 100, 0, {320, 240}},
  };
  for (const Case& c : cases) {
    const POINT p = PlacedOrigin(c.parent, c.width, c.height, c.flags);
    EXPECT_EQ(p.x, c.expected.x) << "flags " << c.flags << " width " << c.width;
    EXPECT_EQ(p.y, c.expected.y) << "flags " << c.flags << " width " << c.width;
  }
}

TEST(SizeText, MegabytesWithTwoDecimalsAndTwoBlanks) {
  // The size is divided by 1,000,000 and cut to two decimals, not rounded: 12,345,678 gives 12.34
  // and 1,009,999 gives 1.00. Two blanks come before the unit text.
  EXPECT_EQ(SizeText(12'345'678, "MB diskspace required"), "12.34  MB diskspace required");
  EXPECT_EQ(SizeText(5'000, "MB"), "0.00  MB");
  EXPECT_EQ(SizeText(1'009'999, "MB"), "1.00  MB");
}

TEST(FullFolderPath, AFolderTypedWithoutItsDriveGoesOnTheShownDrive) {
  struct Case {
    const char* typed;
    const char* shown;
    const char* expected;
  };
  // A bare name goes under the root of the shown path's drive, not into the shown folder: SAMPLES
  // over C:\PX4100\SAMPLES gives C:\SAMPLES. A drive with no backslash gets one ("C:PX4100",
  // "E:"). A shown path with no drive, or an empty one, falls back to C:. An empty typed name
  // stays empty.
  const Case cases[] = {
      {"SAMPLES", "C:\\PX4100\\SAMPLES", "C:\\SAMPLES"},   {"PX4100", "C:\\PX4100", "C:\\PX4100"},
      {"PX\\SUB", "D:\\APPS", "D:\\PX\\SUB"},             {"\\PX4100", "C:\\PX4100", "C:\\PX4100"},
      {"C:PX4100", "D:\\PX4100", "C:\\PX4100"},           {"E:", "C:\\PX4100", "E:\\"},
      {"D:\\PX4100", "C:\\PX4100", "D:\\PX4100"},         {"SAMPLES", "", "C:\\SAMPLES"},
      {"SAMPLES", "SAMPLES", "C:\\SAMPLES"},              {"", "C:\\PX4100", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FullFolderPath(c.typed, c.shown), c.expected) << c.typed << " over " << c.shown;
}

// A machine with an installer state but no running installer: the dialogs are made from the
// program's templates inside a task, as the copy step's routines meet them.
class DialogTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // The English section sets the cancel key word and the help text for the disk prompt's OK
    // button, which later tests expect to see.
    writeScript(scriptWith("", "[English]\r\nCancelKey=abort\r\nHelp: disk: OK=Press OK once the disk is in\r\n"));
    start();
  }
  // Makes the dialog with no owner from the program's own template. It returns 0 when the resource
  // table has no template of that name, which the tests assert against.
  static HWND createFromTemplate(const char* name, DLGPROC proc) {
    const auto* bytes = installResources()->find(px::ResourceType::Dialog, name);
    if (!bytes) return 0;
    return CreateDialogIndirect(0, bytes->data(), 0, proc);
  }
  // The progress dialog as the copy step has it, with a DC of a memory bitmap to draw on.
  HWND openProgress() {
    // The progress routines find their dialog through Installer().progress_dialog, so the handle
    // is stored there as well as returned.
    const HWND dialog = createFromTemplate(kProgressDialog, INSTALLPROGRESSDLGPROC);
    Installer().progress_dialog = dialog;
    return dialog;
  }
};

// A memory bitmap as large as the dialog's client area, for the drawing routines.
class MemoryCanvas {
 public:
  // The canvas starts as a plain 192-grey fill, so any pixel a drawing routine leaves alone reads
  // back as kGrey.
  explicit MemoryCanvas(HWND dialog) {
    RECT client{};
    GetClientRect(dialog, &client);
    const HDC screen = GetDC(0);
    dc_ = CreateCompatibleDC(screen);
    bitmap_ = CreateCompatibleBitmap(screen, client.right, client.bottom);
    ReleaseDC(0, screen);
    old_ = SelectObject(dc_, bitmap_);
    const HBRUSH grey = CreateSolidBrush(RGB(192, 192, 192));
    FillRect(dc_, &client, grey);
    DeleteObject(grey);
  }
  // The original object goes back into the DC before the bitmap is deleted, because a bitmap still
  // selected into a DC cannot be freed.
  ~MemoryCanvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  // Copying is deleted, since two copies would each delete the same DC and bitmap.
  MemoryCanvas(const MemoryCanvas&) = delete;
  MemoryCanvas& operator=(const MemoryCanvas&) = delete;
  HDC dc() const { return dc_; }
  COLORREF at(int x, int y) const { return GetPixel(dc_, x, y); }

 private:
  HDC dc_ = 0;
  HBITMAP bitmap_ = 0;
  HGDIOBJ old_ = 0;
};

constexpr COLORREF kGrey = RGB(192, 192, 192);
constexpr COLORREF kDark = RGB(112, 112, 112);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

TEST_F(DialogTest, EtchedFramesAreDrawnAtTheirExactPixels) {
  runInTask([] {
    const HWND dialog = createFromTemplate(kDiskDialog, DiskChangeDlgProc);
    ASSERT_NE(dialog, 0);
    // The frame's pixels are checked at offsets from the control's rectangle: dark lines at 3 and
    // 4 pixels in, white highlights beside them, the outer corners white, and grey left inside at
    // (20, 10).
    const RECT r = ControlRect(dialog, kDiskHelpFrame);
    {
      MemoryCanvas canvas(dialog);
      DrawEtchedFrame(dialog, kDiskHelpFrame, canvas.dc());
      const struct {
        int x, y;
        COLORREF colour;
      } points[] = {
          {r.left + 8, r.top + 3, kDark},     {r.right - 8, r.top + 3, kDark},     {r.right - 7, r.top + 2, kGrey},
          {r.left + 7, r.top + 4, kDark},     {r.left + 7, r.bottom - 3, kDark},   {r.left + 7, r.bottom - 2, kGrey},
          {r.left, r.top, kWhite},            {r.right - 1, r.top, kWhite},        {r.left + 8, r.bottom - 2, kWhite},
          {r.right - 8, r.bottom - 2, kWhite}, {r.right - 7, r.top + 4, kWhite},   {r.right - 7, r.bottom - 3, kWhite},
          {r.left + 20, r.top + 10, kGrey},
      };
      for (const auto& p : points) EXPECT_EQ(canvas.at(p.x, p.y), p.colour) << p.x - r.left << "," << p.y - r.top;
    }
    // The variant without a top leaves the top-left corner grey. Its bottom lines sit two pixels
    // higher than in the full frame: white at bottom - 4, with grey at bottom - 2.
    MemoryCanvas open_top(dialog);
    DrawEtchedFrameNoTop(dialog, kDiskHelpFrame, open_top.dc());
    EXPECT_EQ(open_top.at(r.left, r.top), kGrey);
    EXPECT_EQ(open_top.at(r.left + 8, r.bottom - 4), kWhite);
    EXPECT_EQ(open_top.at(r.left + 8, r.bottom - 2), kGrey);
    EXPECT_EQ(open_top.at(r.left + 7, r.bottom - 5), kDark);
    // The logo, 32 x 32, centred in its static: red inside its yellow ring.
    const RECT logo = ControlRect(dialog, kLogo);
    MemoryCanvas with_logo(dialog);
    DrawLogo(dialog, kLogo, with_logo.dc());
    // The 32 x 32 logo is centred in its static, so the probes use the same centring. For example,
    // an 80-wide static gives x = left + 24.
    const int x = logo.left + (logo.right - logo.left - 32) / 2;
    const int y = logo.top + (logo.bottom - logo.top - 32) / 2;
    EXPECT_EQ(with_logo.at(x + 11, y + 11), kRed);
    EXPECT_EQ(with_logo.at(x + 16, y + 1), RGB(255, 255, 0));
    DestroyWindow(dialog);
  });
}

// The logo sits at the bottom right of four dialogs whose buttons stand at the right; drawn
// where it is, none of its pixels may fall on a button.
TEST_F(DialogTest, LogoLeavesEveryButtonClear) {
  runInTask([] {
    const struct {
      const char* dialog;
      std::vector<int> buttons;
    } dialogs[] = {
        {kSelectDialog, {kSelectOk, kSelectOptions, kSelectCancel}},
        {kOptionsDialog, {kOptionsOk, kOptionsCancel}},
        {kDiskDialog, {kDiskOk, kDiskCancel}},
        {kProgressDialog, {kProgressCancel}},
    };
    for (const auto& d : dialogs) {
      SCOPED_TRACE(d.dialog);
      // A dialog procedure that handles nothing is enough here: only the template's control
      // rectangles are needed.
      const HWND dialog = createFromTemplate(d.dialog, [](HWND, UINT, WPARAM, LPARAM) -> BOOL { return FALSE; });
      ASSERT_NE(dialog, 0);
      MemoryCanvas canvas(dialog);
      DrawLogo(dialog, kLogo, canvas.dc());
      const RECT logo = ControlRect(dialog, kLogo);
      // One red pixel near the static's centre proves the logo was drawn, so that a zero count
      // over the buttons below means something.
      EXPECT_EQ(canvas.at((logo.left + logo.right) / 2 - 5, (logo.top + logo.bottom) / 2 - 5), kRed);
      for (const int button : d.buttons) {
        const RECT r = ControlRect(dialog, button);
        int drawn = 0;
        // Every pixel of each button's rectangle is counted if it is not the canvas grey; any logo
        // pixel there would make the count nonzero.
        for (int y = r.top; y < r.bottom; ++y)
          for (int x = r.left; x < r.right; ++x) drawn += canvas.at(x, y) != kGrey;
        EXPECT_EQ(drawn, 0) << "button " << button;
      }
      DestroyWindow(dialog);
    }
  });
}

TEST_F(DialogTest, ColourStripRunsFromBlueThroughYellowToRedInsideABlackFrame) {
  runInTask([] {
    const HWND dialog = createFromTemplate(kDiskDialog, DiskChangeDlgProc);
    const RECT r = ControlRect(dialog, kColorStrip);
    MemoryCanvas canvas(dialog);
    DrawColorBar(dialog, kColorStrip, canvas.dc());
    // The probes stay 12 pixels above the strip's bottom. The black frame is at 15 pixels in from
    // each side, the blue end just inside the left edge, pure yellow at the midpoint, and red at
    // the right end.
    const int y = r.bottom - 12;
    const int w = r.left + r.right;
    EXPECT_EQ(canvas.at(r.left + 15, y), RGB(0, 0, 0));
    EXPECT_EQ(canvas.at(r.right - 16, y), RGB(0, 0, 0));
    EXPECT_EQ(canvas.at(r.left + 20, r.bottom - 15), RGB(0, 0, 0));
    EXPECT_EQ(canvas.at(r.left + 20, r.bottom - 10), RGB(0, 0, 0));
    const COLORREF left = canvas.at(r.left + 17, y);
    EXPECT_GT(GetBValue(left), 200);
    EXPECT_LT(GetRValue(left), 50);
    EXPECT_EQ(canvas.at(w / 2, y), RGB(255, 255, 0));
    const COLORREF right = canvas.at(r.right - 18, y);
    EXPECT_GT(GetRValue(right), 200);
    EXPECT_LT(GetGValue(right), 60);
    // The strip runs from bottom - 15 to bottom - 10, so bottom - 16 must still be the untouched
    // grey.
    EXPECT_EQ(canvas.at(r.left + 20, r.bottom - 16), kGrey);   // 4 pixels high, nothing above
    DestroyWindow(dialog);
  });
}

TEST_F(DialogTest, ProgressBarFillsTheShareOfItsWidth) {
  runInTask([this] {
    const HWND dialog = openProgress();
    const RECT r = ControlRect(dialog, kProgressBar);
    const int y = (r.top + r.bottom) / 2;
    for (int percent : {0, 37, 100}) {
      MemoryCanvas canvas(dialog);
      DrawProgressBar(dialog, canvas.dc(), percent);
      // The bar's sunken border is checked in all three cases: dark along the top and left, white
      // along the bottom and right, just outside the rectangle.
      EXPECT_EQ(canvas.at(r.left + 1, r.top), kDark);
      EXPECT_EQ(canvas.at(r.left, r.top + 1), kDark);
      EXPECT_EQ(canvas.at(r.left + 1, r.bottom), kWhite);
      EXPECT_EQ(canvas.at(r.right, r.top + 1), kWhite);
      // This is the last filled column. For a 200-wide bar at 37 percent it is left + 74 - 1 =
      // left + 73, and two pixels further on the bar is no longer red.
      const int x = r.left + (r.right - r.left) * percent / 100 - 1;
      if (percent == 0) {
        EXPECT_NE(canvas.at(r.left + 1, y), kRed);
        continue;
      }
      EXPECT_EQ(canvas.at(r.left + 1, y), kRed) << percent;
      EXPECT_EQ(canvas.at(x, y), kRed) << percent;
      if (percent < 100) {
        EXPECT_NE(canvas.at(x + 2, y), kRed) << percent;
      }
    }
    DestroyWindow(dialog);
  });
}

TEST_F(DialogTest, ProgressRoutineCancelsOnEscCtrlBreakAltCancelKeyAndClicksOnCancelOnly) {
  struct Case {
    const char* what;
    UINT message;
    WPARAM wParam;
    bool on_cancel_button;
    DWORD value;
    int expected;
  };
  // ProgressCallback answers 2 to cancel and 0 to go on. It reads the keys and clicks already
  // posted to the dialog. Alt cancels only with the first letter of the translated cancel word
  // ("abort" here), so Alt+C does nothing. At a value of 100 or more, no key cancels.
  const Case cases[] = {
      {"Esc", WM_KEYDOWN, 27, false, 40, 2},
      {"Ctrl+Break", WM_KEYDOWN, 3, false, 40, 2},
      {"Alt + translated cancel key", WM_SYSKEYDOWN, 'A', false, 40, 2},
      {"Alt + C (not this language's key)", WM_SYSKEYDOWN, 'C', false, 40, 0},
      {"another key", WM_KEYDOWN, 'X', false, 40, 0},
      {"click on Cancel", WM_LBUTTONDOWN, 0, true, 40, 2},
      {"click beside Cancel", WM_LBUTTONDOWN, 0, false, 40, 0},
      {"Esc at 100 %", WM_KEYDOWN, 27, false, 100, 0},
      {"Esc above 100 %", WM_KEYDOWN, 27, false, 130, 0},
  };
  for (const Case& c : cases) {
    runInTask([this, &c] {
      const HWND dialog = openProgress();
      const HWND target = c.on_cancel_button ? GetDlgItem(dialog, kProgressCancel) : dialog;
      // The click lands at (3, 3) in the Cancel button's client area. In the "beside" case the
      // same point goes to the dialog itself.
      PostMessage(target, c.message, c.wParam, c.message == WM_LBUTTONDOWN ? MAKELPARAM(3, 3) : 0);
      EXPECT_EQ(ProgressCallback(c.value), c.expected) << c.what;
      // The stored percent is capped at 100: a call with 130 leaves 100.
      EXPECT_EQ(Installer().progress_percent, std::min<int>(static_cast<int>(c.value), 100));
      DestroyWindow(dialog);
    });
  }
}

TEST_F(DialogTest, ACancelClickQueuedUnderAFailureBoxCancelsAtTheNextProgressCall) {
  // The copy-error box is answered OK and the abort question No. No further box may appear, as the
  // count of two checks.
  answerBox("Install copy error:", IDOK);
  answerBox("Install Abort:", IDNO);
  runInTask([this] {
    const HWND dialog = openProgress();
    const HWND button = GetDlgItem(dialog, kProgressCancel);
    // A full click on Cancel is queued before the failure box opens. It must be handled while the
    // box runs and recorded in cancel_requested, without closing the progress dialog.
    PostMessage(button, WM_LBUTTONDOWN, 0, MAKELPARAM(3, 3));
    PostMessage(button, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    EXPECT_FALSE(FailureQuestion("Install copy error:", "C:\\PX4100\\README.TXT"));
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_TRUE(Installer().cancel_requested);
    // The recorded request makes the next progress call answer 2 even though no key is queued.
    EXPECT_EQ(ProgressCallback(10), 2);
    // A routine that finds no progress dialog still answers.
    Installer().progress_dialog = 0;
    EXPECT_EQ(ProgressCallback(11), 2);
    // An empty file name with no progress dialog must simply return.
    ShowCurrentFileCallback({});
    DestroyWindow(dialog);
  });
  const auto boxes = boxTexts();
  ASSERT_EQ(boxes.size(), 2u);
  // The failure box's text is the prefix and the file name joined by one blank.
  EXPECT_EQ(boxes[0], "Install copy error: C:\\PX4100\\README.TXT");
}

TEST_F(DialogTest, DiskPromptShowsTheLabelOnThreeLinesAndStoresTheTypedPath) {
  // The label holds a backslash followed by n as two characters. The prompt shows each one as a
  // line break (CRLF), while the stored record keeps the original text.
  Installer().engine->disks = {{"Disk 2", "PX-4100 Disk 2\\nDrivers\\nPut it in drive A:", "A:\\DISK2"}};
  std::string label, shown_path, help, inactive_help;
  HWND other = 0;
  onDialog(kDiskPath, [&](HWND dialog) {
    label = controlText(dialog, kDiskLabel);
    shown_path = controlText(dialog, kDiskPath);
    const POINT ok = centreOf(GetDlgItem(dialog, kDiskOk));
    SetCursorPos(ok.x, ok.y);
    // With the cursor on OK, a help tick shows the help text for OK from the English section.
    // After another window is made active, the tick must leave the help line as it is.
    SendMessage(dialog, WM_TIMER, kDiskTimer, 0);
    help = controlText(dialog, kDiskHelpLine);
    SetActiveWindow(other);
    SetDlgItemText(dialog, kDiskHelpLine, "unchanged");
    SendMessage(dialog, WM_TIMER, kDiskTimer, 0);
    inactive_help = controlText(dialog, kDiskHelpLine);
    scripting::dialogSet(kDiskPath, "B:\\");
    scripting::dialogClick(kDiskOk);
  });
  onDialog(kDiskPath, [](HWND) {
    scripting::dialogSet(kDiskPath, "A:\\EDITED");
    scripting::dialogClick(kDiskCancel);
  });
  const std::size_t beeps = px::eventLog().count("beep");
  runInTask([&] {
    other = CreateWindow("Static", "other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0, 0, nullptr);
    engine::InstallEngine& engine = *Installer().engine;
    // The disk name is matched regardless of case: "disk 2" finds "Disk 2". OK answers 0 and
    // writes the typed path both into source_path and into the disk record.
    EXPECT_EQ(engine.PromptForDisk("disk 2", InstallRoutines()), 0);
    EXPECT_EQ(engine.source_path, "B:\\");
    EXPECT_EQ(engine.disks[0].path, "B:\\");
    // Cancel answers 2. The edited text still reaches source_path, but the disk record keeps the
    // path from the earlier OK.
    EXPECT_EQ(engine.PromptForDisk("Disk 2", InstallRoutines()), 2);
    EXPECT_EQ(engine.source_path, "A:\\EDITED");
    EXPECT_EQ(engine.disks[0].path, "B:\\");
    DestroyWindow(other);
  });
  EXPECT_EQ(label, "PX-4100 Disk 2\r\nDrivers\r\nPut it in drive A:");
  EXPECT_EQ(Installer().engine->disks[0].label, "PX-4100 Disk 2\\nDrivers\\nPut it in drive A:");
  EXPECT_EQ(shown_path, "A:\\DISK2");
  EXPECT_EQ(help, "Press OK once the disk is in");
  EXPECT_EQ(inactive_help, "unchanged");
  // Each of the two prompts adds one beep to the event log.
  EXPECT_EQ(px::eventLog().count("beep"), beeps + 2);
}

// --- The package selection and the directory dialog, in a running installer ---

class SelectionTest : public ShellTest {
 protected:
  void startWith(const std::string& options, const std::string& archive) {
    std::string text = scriptWith("");
    // This swaps a section's body: from the header up to the CRLF before the next "[" header, or
    // to the end of the text. The body must end in CRLF itself, and both headers must exist in
    // scriptWith's text.
    const auto replace_section = [&text](const std::string& header, const std::string& body) {
      const std::size_t at = text.find(header);
      const std::size_t end = text.find("\r\n[", at + header.size());
      text.replace(at, (end == std::string::npos ? text.size() : end + 2) - at, header + body);
    };
    replace_section("[Install Options]\r\n", options);
    replace_section("[Archive]\r\n", archive);
    writeScript(text);
    start();
  }
  void install() { clickControl(startDialog(), kInstallButton); runUntilIdle(); }
};

TEST_F(SelectionTest, SizeFollowsTheSelectionAtOnce) {
  // The two archive entries are 12,345,678 and 1,000,000 bytes. Only the first starts selected
  // (12.34 MB); selecting the second gives 13,345,678 bytes, shown as 13.34 MB.
  startWith("0xFFFF=main,Program directory,default,C:\\PX4100\r\n",
            "0xC101=Disk 1,README.TXT,README.TXT,main,README.TXT,12345678\r\n"
            "0xC102=Disk 1,TOOLS.TXT,TOOLS.TXT,main,TOOLS.TXT,1000000\r\n");
  std::string first, after, help;
  bool drivers_selected = false, tools_selected = true;
  onDialog(kPackageList, [&](HWND dialog) {
    const HWND list = GetDlgItem(dialog, kPackageList);
    drivers_selected = SendMessage(list, LB_GETSEL, 0, 0) > 0;
    tools_selected = SendMessage(list, LB_GETSEL, 1, 0) > 0;
    first = controlText(dialog, kSizeText);
    // Setting the selection through messages does not notify the dialog, so the LBN_SELCHANGE that
    // a click would send is sent by hand.
    SendMessage(list, LB_SETSEL, TRUE, 1);
    SendMessage(list, LB_SETCARETINDEX, 1, 0);
    SendMessage(dialog, WM_COMMAND, kPackageList, MAKELPARAM(list, LBN_SELCHANGE));
    after = controlText(dialog, kSizeText);
    // The help line follows the caret item, which was moved to the second entry just before.
    help = controlText(dialog, kSelectHelpLine);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, kSelectOptions)));
    scripting::dialogClick(kSelectCancel);
  });
  install();
  EXPECT_TRUE(drivers_selected);
  EXPECT_FALSE(tools_selected);
  EXPECT_EQ(first, "12.34  MB diskspace required");
  EXPECT_EQ(after, "13.34  MB diskspace required");   // spelt as at the start
  EXPECT_EQ(help, "Recording tools");
}

TEST_F(SelectionTest, NoQueryOrDefaultOptionHidesTheOptionsButton) {
  // A single option of type static is neither asked about nor editable, so the selection dialog
  // hides its Options button.
  startWith("0xFFFF=main,Program directory,static,C:\\PX4100\r\n",
            "0xC101=Disk 1,README.TXT,README.TXT,main,README.TXT,1000\r\n");
  bool options_shown = true;
  onDialog(kPackageList, [&](HWND dialog) {
    options_shown = IsWindowVisible(GetDlgItem(dialog, kSelectOptions)) != FALSE;
    scripting::dialogClick(kSelectCancel);
  });
  install();
  EXPECT_FALSE(options_shown);
}

// The help line under the cursor on the Options button's place: its text while the button is
// shown, the whole dialog's once the button is hidden.
TEST_F(SelectionTest, HelpLineNamesOptionsOnlyWhileTheButtonIsShown) {
  struct Case {
    const char* type;
    const char* help;
  };
  // The cursor rests where the Options button is. With a default option the button is shown and
  // its own help text appears. With a static one the button is hidden and the dialog's general
  // help shows instead.
  for (const Case& c : {Case{"default", "Help: Selection: Options"}, Case{"static", "Help: Selection"}}) {
    startWith(std::string("0xFFFF=main,Program directory,") + c.type + ",C:\\PX4100\r\n",
              "0xC101=Disk 1,README.TXT,README.TXT,main,README.TXT,1000\r\n");
    std::string help;
    onDialog(kPackageList, [&help](HWND dialog) {
      const POINT button = centreOf(GetDlgItem(dialog, kSelectOptions));
      SetCursorPos(button.x, button.y);
      SendMessage(dialog, WM_TIMER, kSelectTimer, 0);
      help = controlText(dialog, kSelectHelpLine);
      scripting::dialogClick(kSelectCancel);
    });
    install();
    EXPECT_EQ(help, c.help) << c.type;
    // Cancelling the start dialog ends this run, so the next case can start a fresh installer.
    clickControl(startDialog(), kStartCancel);
    runUntilIdle();
  }
}

TEST_F(SelectionTest, TwoQueryOptionsAreAskedInTurnAndOkKeepsTheTypedPath) {
  // Both options are of type query, so after the selection OK the directory dialog appears twice,
  // once for each option in script order. The second answer is replaced before OK.
  startWith("0xFFFF=main,Program directory,query,C:\\PX4100\r\n0xFFFF=data,Data directory,query,C:\\PXDATA\r\n",
            "0xC101=Disk 1,,,data,,0\r\n0xC101=Disk 1,README.TXT,README.TXT,data,README.TXT,1000\r\n");
  writeMediumFile("README.TXT", "read me");
  std::vector<std::string> asked;
  onDialog(kPackageList, [](HWND) { scripting::dialogClick(kSelectOk); });
  onDialog(kOptionPath, [&asked](HWND dialog) {
    asked.push_back(controlText(dialog, kOptionList) + "=" + controlText(dialog, kOptionPath));
    if (asked.size() == 2) scripting::dialogSet(kOptionPath, "C:\\MYDATA");
    scripting::dialogClick(kOptionsOk);
  }, 2);
  answerBox("Installation Ok", IDOK);
  install();
  EXPECT_EQ(asked, (std::vector<std::string>{"Program directory=C:\\PX4100", "Data directory=C:\\PXDATA"}));
  // The README's package belongs to the data option, so the file is written under the path typed
  // for it.
  EXPECT_EQ(hostText("C/MYDATA/README.TXT"), "read me");
}

// The package list and the directories dialog stand centred over the maximised main window,
// as the other installer dialogs do.
TEST_F(SelectionTest, SelectionAndDirectoriesDialogsAreCentred) {
  startWith("0xFFFF=main,Program directory,query,C:\\PX4100\r\n",
            "0xC101=Disk 1,README.TXT,README.TXT,main,README.TXT,1000\r\n");
  const auto centre = [](HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return std::pair{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  };
  std::pair<int, int> main_centre, selection_centre, directories_centre;
  onDialog(kPackageList, [&](HWND dialog) {
    main_centre = centre(Installer().main_window);
    selection_centre = centre(dialog);
    scripting::dialogClick(kSelectOk);
  });
  onDialog(kOptionPath, [&](HWND dialog) {
    directories_centre = centre(dialog);
    scripting::dialogClick(kOptionsOk);
  });
  writeMediumFile("README.TXT", "read me");
  answerBox("Installation Ok", IDOK);
  install();
  for (const auto& [what, at] : {std::pair{"selection", selection_centre}, std::pair{"directories", directories_centre}}) {
    // A tolerance of one pixel allows for the integer halving of odd widths and heights.
    EXPECT_NEAR(at.first, main_centre.first, 1) << what;
    EXPECT_NEAR(at.second, main_centre.second, 1) << what;
  }
}

TEST_F(SelectionTest, OptionsCancelRestoresTheEditsAndOkKeepsOnlyTheShownEntries) {
  startWith("0xFFFF=main,Program directory,default,C:\\PX4100\r\n0xFFFF=data,Data directory,default,C:\\PXDATA\r\n",
            "0xC101=Disk 1,README.TXT,README.TXT,main,README.TXT,1000\r\n");
  std::vector<std::string> seen;
  // Options is clicked instead of OK, so the directory dialog opens for the default options
  // without starting the copy.
  onDialog(kPackageList, [](HWND) { scripting::dialogClick(kSelectOptions); });
  // First visit: both entries edited, then Cancel.
  onDialog(kOptionPath, [&seen](HWND dialog) {
    scripting::dialogSet(kOptionPath, "C:\\NEWMAIN");
    const HWND combo = GetDlgItem(dialog, kOptionList);
    SendMessage(combo, CB_SETCURSEL, 1, 0);
    // Switching the combo shows the second entry's own path, not the edit just typed for the
    // first; seen confirms it. Cancel then restores both path and edit_path for every entry.
    SendMessage(dialog, WM_COMMAND, kOptionList, MAKELPARAM(combo, CBN_SELCHANGE));
    seen.push_back(controlText(dialog, kOptionPath));
    scripting::dialogSet(kOptionPath, "C:\\NEWDATA");
    scripting::dialogClick(kOptionsCancel);
  });
  install();
  const engine::InstallEngine& engine = *Installer().engine;
  EXPECT_EQ(seen, std::vector<std::string>{"C:\\PXDATA"});
  EXPECT_EQ(engine.options[0].path, "C:\\PX4100");
  EXPECT_EQ(engine.options[0].edit_path, "C:\\PX4100");
  EXPECT_EQ(engine.options[1].edit_path, "C:\\PXDATA");
  // Second visit: only the first entry is shown and edited, then OK.
  onDialog(kOptionPath, [](HWND) {
    scripting::dialogSet(kOptionPath, "C:\\MINE");
    scripting::dialogClick(kOptionsOk);
  });
  // Options is clicked again on the selection dialog, which is still open. OK this time writes
  // only the shown and edited first entry. The second entry keeps its path and its Default type.
  ASSERT_TRUE(scripting::dialogClick(kSelectOptions));
  runUntilIdle();
  EXPECT_EQ(engine.options[0].path, "C:\\MINE");
  EXPECT_EQ(engine.options[1].path, "C:\\PXDATA");
  EXPECT_EQ(engine.options[1].type, script::OptionType::Default);
  ASSERT_TRUE(scripting::dialogClick(kSelectCancel));
  runUntilIdle();
}

}  // namespace
}  // namespace install::shell::testing
