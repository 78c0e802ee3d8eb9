// Dropping files on windows, and the WinHelp stand-in.
#include "platform/gdi/gdi.h"
#include "platform/user/dragdrop/dragdrop.h"
#include "platform/user/help/winhelp.h"
#include "platform/user/tests/recorder.h"

#include <cstring>

namespace px::testing {
namespace {

class DragDropTest : public UserTest {};

TEST_F(DragDropTest, DropOnAnAcceptingWindowPostsTheFilesAndThePoint) {
  // The override below fills these in, and the test reads them after the loop has delivered
  // WM_DROPFILES.
  HWND main = 0;
  HWND child = 0;
  std::vector<std::string> files;
  UINT count = 0;
  POINT point;
  BOOL inClient = FALSE;
  UINT shortCopy = 0;
  std::string shortName;
  UINT nameLength = 0;
  // Handles WM_DROPFILES for any window; the drop handle arrives in wParam. Index 0xFFFF asks for
  // the file count, a null buffer asks for the length of a name, and after DragFinish the handle
  // answers a count of zero.
  override() = [&](HWND hwnd, UINT msg, WPARAM wParam, LPARAM, LRESULT* result) {
    if (msg != WM_DROPFILES) return false;
    const HDROP drop = wParam;
    count = DragQueryFile(drop, 0xFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
      char name[80];
      DragQueryFile(drop, i, name, sizeof name);
      files.push_back(name);
    }
    // A 6-byte buffer: the first name "C:\WAVES\TAKE1.WAV" is cut to 5 characters plus the zero,
    // so the copy returns 5 and reads "C:\WA".
    char small[6];
    shortCopy = DragQueryFile(drop, 0, small, sizeof small);
    shortName = small;
    // The second name, "D:\CD.CUE", is 9 characters long; with a null buffer the call returns that
    // length.
    nameLength = DragQueryFile(drop, 1, nullptr, 0);
    // Index 7 is past the two files, so nothing is copied.
    EXPECT_EQ(DragQueryFile(drop, 7, small, sizeof small), 0u);
    inClient = DragQueryPoint(drop, &point);
    DragFinish(drop);
    EXPECT_EQ(DragQueryFile(drop, 0xFFFF, nullptr, 0), 0u);  // gone
    *result = 0;
    (void)hwnd;
    return true;
  };
  startLoop("app", [&] {
    registerRecorder();
    main = makeWindow(WS_OVERLAPPED | WS_VISIBLE, 100, 100, 200, 150);
    child = makeWindow(WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, main, 7);
    // Only main accepts files; the child at (10,10) inside it does not.
    DragAcceptFiles(main, TRUE);
  });
  runUntilIdle();
  POINT origin{0, 0};
  // This is the screen position of main's client origin. The drop points below are built from it,
  // so the expected client point is (20, 30).
  ClientToScreen(main, &origin);
  // Dropped on the child: its accepting parent gets it, with the point in its own client area.
  EXPECT_TRUE(px::user::dropFiles(POINT{origin.x + 20, origin.y + 30}, {"C:\\WAVES\\TAKE1.WAV", "D:\\CD.CUE"}));
  runUntilIdle();
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(files, (std::vector<std::string>{"C:\\WAVES\\TAKE1.WAV", "D:\\CD.CUE"}));
  EXPECT_EQ(shortCopy, 5u);
  EXPECT_EQ(shortName, "C:\\WA");
  EXPECT_EQ(nameLength, 9u);
  EXPECT_TRUE(inClient);
  EXPECT_EQ(point.x, 20);
  EXPECT_EQ(point.y, 30);
  ASSERT_EQ(only(WM_DROPFILES).size(), 1u);
  EXPECT_EQ(only(WM_DROPFILES)[0].hwnd, main);
  // The posted WM_DROPFILES carries 0 in lParam; the point travels in the drop handle and is read
  // with DragQueryPoint.
  EXPECT_EQ(only(WM_DROPFILES)[0].lParam, 0);
  // DragFinish in the override released the only drop handle.
  EXPECT_EQ(px::handles().liveCount(HandleType::Drop), 0u);

  // Host files are dropped by their DOS paths; files outside every drive are left out.
  files.clear();
  // The WIN.INI path lies under drive C's host directory and becomes C:\WINDOWS\WIN.INI.
  // /nowhere/x.wav maps to no drive and is left out of the list.
  EXPECT_TRUE(px::user::dropHostFiles(POINT{origin.x + 20, origin.y + 30},
                                      {hostPath("C/WINDOWS/WIN.INI"), std::filesystem::path("/nowhere/x.wav")}));
  runUntilIdle();
  EXPECT_EQ(files, std::vector<std::string>{"C:\\WINDOWS\\WIN.INI"});
  // With every file outside the drives there is nothing left to drop, so the call returns false.
  EXPECT_FALSE(px::user::dropHostFiles(POINT{origin.x + 20, origin.y + 30}, {std::filesystem::path("/nowhere/x.wav")}));

  // A window that stopped accepting, or a point with no window, takes nothing.
  runInTask([&] { DragAcceptFiles(main, FALSE); });
  EXPECT_FALSE(px::user::dropFiles(POINT{origin.x + 20, origin.y + 30}, {"C:\\A.WAV"}));
  // (600, 460) lies outside both windows made here.
  EXPECT_FALSE(px::user::dropFiles(POINT{600, 460}, {"C:\\A.WAV"}));
  EXPECT_EQ(px::handles().liveCount(HandleType::Drop), 0u);
  // 0x1234 is not a drop handle, so no point is read.
  EXPECT_EQ(DragQueryPoint(0x1234, &point), FALSE);
  (void)child;
}

TEST_F(DragDropTest, WinHelpLogsEveryCallAndShowsTheContextUntilQuit) {
  runInTask([] {
    registerRecorder();
    const HWND main = makeWindow(WS_OVERLAPPED | WS_VISIBLE, 0, 0, 200, 150);
    // The file name is passed on as given, ">hp" included, into the help window's caption and into
    // the log.
    EXPECT_TRUE(WinHelp(main, "WAVEDECK.HLP>hp", HELP_CONTEXT, 1201));
    const HWND shown = px::user::helpWindow();
    ASSERT_NE(shown, 0);
    char title[64];
    GetWindowText(shown, title, sizeof title);
    EXPECT_STREQ(title, "Windows Help - WAVEDECK.HLP>hp");
    // The whole caption fits between the system-menu box and the minimise box.
    RECT frame;
    GetWindowRect(shown, &frame);
    const HDC dc = CreateCompatibleDC(0);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    // The low word of GetTextExtent is the caption's width in the system font.
    const int text = LOWORD(static_cast<LPARAM>(GetTextExtent(dc, title, static_cast<int>(std::strlen(title)))));
    DeleteDC(dc);
    EXPECT_GE(frame.right - frame.left - 2 * 4 - 3 * 18, text);
    EXPECT_LE(frame.right, 640);
    EXPECT_GE(frame.left, 0);
    // HELP_PARTIALKEY with an empty string reuses the help window already shown instead of opening
    // another.
    EXPECT_TRUE(WinHelp(main, "WAVEDECK.HLP", HELP_PARTIALKEY, reinterpret_cast<LPARAM>("")));
    EXPECT_EQ(px::user::helpWindow(), shown);  // one help window
    EXPECT_TRUE(WinHelp(main, "WINHELP.HLP", HELP_INDEX, 0));
    // HELP_QUIT destroys the help window, and helpWindow() then reports none.
    EXPECT_TRUE(WinHelp(main, "WAVEDECK.HLP", HELP_QUIT, 0));
    EXPECT_FALSE(IsWindow(shown));
    EXPECT_EQ(px::user::helpWindow(), 0);
  });
  // There is one log entry per WinHelp call above, HELP_INDEX included. The data field holds the
  // number for HELP_CONTEXT and the string for HELP_PARTIALKEY.
  const auto calls = log().ofKind("winhelp");
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0]["file"], "WAVEDECK.HLP>hp");
  EXPECT_EQ(calls[0].number("command"), HELP_CONTEXT);
  EXPECT_EQ(calls[0]["data"], "1201");
  EXPECT_EQ(calls[1].number("command"), HELP_PARTIALKEY);
  EXPECT_EQ(calls[1]["data"], "");
  EXPECT_EQ(calls[2]["file"], "WINHELP.HLP");
  EXPECT_EQ(calls[3].number("command"), HELP_QUIT);
}

}  // namespace
}  // namespace px::testing
