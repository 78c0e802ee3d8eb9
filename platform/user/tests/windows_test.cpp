/*
 * Tests window-manager behaviour through Recorder windows: the messages of creation and
 * destruction, handle checks and their logging, extra bytes, class registration and superclassing,
 * z-order search, coordinates, minimise and restore, showing and activation, and paint coalescing.
 * Each test registers the class, creates windows inside a task with runInTask or startLoop, and
 * then checks the shared message log or the window state queries.
 */
#include "recorder.h"

#include "platform/user/classes.h"
#include "platform/user/menus/menus.h"

namespace px::testing {
namespace {

class WindowsTest : public UserTest {};

TEST_F(WindowsTest, CreationSendsNcCreateCreateSizeMoveAndGeometryIsReadyInCreate) {
  registerRecorder();
  RECT clientInCreate{};
  // Returns false so the default processing still runs; the override only reads the client
  // rectangle.
  override() = [&](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT*) {
    if (msg == WM_CREATE) GetClientRect(hwnd, &clientInCreate);
    return false;
  };
  HWND w = 0;
  RECT r{};
  runInTask([&] {
    w = makeWindow(WS_POPUP | WS_CAPTION, 30, 291, 577, 183);
    GetWindowRect(w, &r);
  });
  ASSERT_NE(w, 0);
  EXPECT_GT(w, 0x200);
  auto got = messagesOf(w);
  ASSERT_GE(got.size(), 4u);
  EXPECT_EQ((std::vector<UINT>(got.begin(), got.begin() + 4)), (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}));
  // A caption window: one-pixel border, 20-pixel caption.
  EXPECT_EQ(clientInCreate.right, 577 - 2);
  // The width loses two pixels, one border on each side, while the height loses 21: the caption
  // plus the bottom border.
  EXPECT_EQ(clientInCreate.bottom, 183 - 20 - 1);
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.top, 291);
}

TEST_F(WindowsTest, CreateReturningMinusOneFailsAndLeavesNoWindow) {
  registerRecorder();
  // WM_CREATE answering -1 makes CreateWindow fail and return 0.
  override() = [](HWND, UINT msg, WPARAM, LPARAM, LRESULT* result) {
    if (msg != WM_CREATE) return false;
    *result = -1;
    return true;
  };
  // Starts nonzero so the check below shows CreateWindow really returned 0.
  HWND w = 1;
  runInTask([&] { w = makeWindow(WS_POPUP, 0, 0, 10, 10); });
  EXPECT_EQ(w, 0);
  EXPECT_EQ(handles().liveCount(HandleType::Window), 1u);  // the desktop only
  // The failed window is still sent exactly one WM_DESTROY before it goes.
  EXPECT_EQ(only(WM_DESTROY).size(), 1u);
}

TEST_F(WindowsTest, DestroyGoesParentFirstAndNcDestroyLast) {
  registerRecorder();
  HWND parent = 0, child = 0, grandchild = 0, popup = 0;
  runInTask([&] {
    parent = makeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    child = makeWindow(WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, parent, 1);
    grandchild = makeWindow(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, child, 2);
    // An owned popup rather than a child, so it is not in the parent's child chain.
    popup = makeWindow(WS_POPUP, 0, 0, 10, 10, parent);  // owned by the parent
    SetTimer(child, 3, 100, nullptr);
    SetCapture(grandchild);
    // Cleared so the log holds only what DestroyWindow causes.
    received().clear();
    DestroyWindow(parent);
  });
  std::vector<std::pair<HWND, UINT>> order;
  for (const auto& r : received())
    if (r.message == WM_DESTROY || r.message == WM_NCDESTROY) order.push_back({r.hwnd, r.message});
  // Owned popups are destroyed completely first; then WM_DESTROY walks down the child chain parent
  // first, and WM_NCDESTROY comes back up deepest first.
  EXPECT_EQ(order, (std::vector<std::pair<HWND, UINT>>{{popup, WM_DESTROY},
                                                        {popup, WM_NCDESTROY},
                                                        {parent, WM_DESTROY},
                                                        {child, WM_DESTROY},
                                                        {grandchild, WM_DESTROY},
                                                        {grandchild, WM_NCDESTROY},
                                                        {child, WM_NCDESTROY},
                                                        {parent, WM_NCDESTROY}}));
  for (HWND h : {parent, child, grandchild, popup}) EXPECT_FALSE(IsWindow(h));
  // The capture held by the grandchild was released with it.
  EXPECT_EQ(GetCapture(), 0);
  // Every call on the dead handles fails harmlessly.
  EXPECT_FALSE(ShowWindow(parent, SW_SHOW));
  EXPECT_EQ(SendMessage(child, WM_USER, 0, 0), 0);
  EXPECT_FALSE(PostMessage(child, WM_USER, 0, 0));
  EXPECT_EQ(GetWindowWord(child, 0), 0);
  EXPECT_FALSE(DestroyWindow(child));
  // The failed calls above left badhandle entries in the log.
  EXPECT_GT(log().count("badhandle"), 0u);
}

// A window handle that is found logs nothing; one that is not (dead, another kind of handle,
// never made) is logged once under the call's name by the calls that name themselves, and
// not at all by those that only ask (IsWindow) or by a zero handle.
TEST_F(WindowsTest, OnlyACallThatNamesItselfLogsAWindowHandleItCannotFind) {
  registerRecorder();
  HWND live = 0, dead = 0;
  startLoop("T", [&] {
    live = makeWindow(WS_POPUP, 0, 0, 10, 10);
    dead = makeWindow(WS_POPUP, 0, 0, 10, 10);
    DestroyWindow(dead);
  });
  runUntilIdle();
  const WORD menu = CreateMenu();
  struct Case {
    HWND hwnd;
    bool found;
  };
  // A live window, a destroyed one, a menu handle, a value never issued, and zero.
  for (const Case& c : {Case{live, true}, Case{dead, false}, Case{menu, false}, Case{0xF0F0, false}, Case{0, false}}) {
    const std::size_t before = log().count("badhandle");
    char name[32] = {};
    // GetClassName copies a name, and so returns a positive length, only for a window that is
    // found.
    EXPECT_EQ(GetClassName(c.hwnd, name, sizeof name) > 0, c.found) << c.hwnd;
    EXPECT_EQ(IsWindow(c.hwnd), c.found ? TRUE : FALSE) << c.hwnd;
    // Only GetClassName may log here: IsWindow never logs, and zero is never logged.
    const bool logged = !c.found && c.hwnd != 0;
    ASSERT_EQ(log().count("badhandle"), before + (logged ? 1 : 0)) << c.hwnd;
    if (!logged) continue;
    // The newest entry must be GetClassName's, since IsWindow added none.
    const LogEntry entry = *log().last("badhandle");
    EXPECT_EQ(entry["api"], "GetClassName");
    EXPECT_EQ(entry.number("handle"), c.hwnd);
    EXPECT_EQ(entry["type"], "window");
  }
  DestroyMenu(menu);
}

TEST_F(WindowsTest, TaskEndDestroysItsWindowsAndTimers) {
  registerRecorder();
  HWND w = 0;
  // The task returns straight away without running a message loop.
  Task& t = startTask("short", [&] {
    w = makeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    SetTimer(w, 1, 10, nullptr);
    return 5;
  });
  runUntilIdle();
  EXPECT_EQ(t.state, Task::State::Ended);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(only(WM_DESTROY).size(), 1u);
  // No timer is left pending, so the timer set on w ended with the task.
  EXPECT_FALSE(px::clock().nextDue().has_value());
}

TEST_F(WindowsTest, ExtraBytesAndWordsStayInRange) {
  registerRecorder();
  runInTask([&] {
    HWND w = makeWindow(WS_POPUP, 0, 0, 10, 10);
    HWND c = makeWindow(WS_CHILD, 0, 0, 10, 10, w, 77);
    EXPECT_EQ(GetWindowWord(w, 0), 0);  // zeroed at creation
    SetWindowWord(w, 2, 0xBEEF);
    SetWindowLong(w, 4, 0x12345678);
    EXPECT_EQ(GetWindowWord(w, 2), 0xBEEF);
    EXPECT_EQ(GetWindowLong(w, 4), 0x12345678);
    EXPECT_EQ(GetWindowLong(w, 6), 0);   // would run past the 8 extra bytes
    // Offset 8 lies at the end of the eight bytes, so the write is refused and returns 0.
    EXPECT_EQ(SetWindowWord(w, 8, 1), 0);
    // The GWW_ constants read built-in fields, here the id passed to CreateWindow.
    EXPECT_EQ(GetWindowWord(c, GWW_ID), 77);
    EXPECT_EQ(GetDlgCtrlID(c), 77);
    EXPECT_EQ(GetWindowWord(c, GWW_HWNDPARENT), w);
    EXPECT_EQ(GetWindowWord(w, GWW_HINSTANCE), 0x21);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLong(c, GWL_STYLE)) & WS_CHILD, WS_CHILD);
    SetClassWord(w, 2, 0x55AA);  // class bytes are shared by every window of the class
    EXPECT_EQ(GetClassWord(c, 2), 0x55AA);
    // Offset 4 would run past the four class bytes, so it reads 0.
    EXPECT_EQ(GetClassWord(w, 4), 0);
    EXPECT_EQ(GetClassWord(w, GCW_CBWNDEXTRA), 8);
    char name[16];
    // The buffer size counts the terminator: four bytes hold three characters, and the copied
    // length is returned.
    EXPECT_EQ(GetClassName(w, name, 4), 3);
    EXPECT_STREQ(name, "Rec");
  });
}

TEST_F(WindowsTest, SuperclassingThroughGetClassInfoChainsToTheSavedProcedure) {
  registerRecorder();
  // Static so the capture-free procedure lambda can reach them.
  static WNDPROC base = nullptr;
  static int superCalls = 0;
  runInTask([&] {
    WNDCLASS wc;
    ASSERT_TRUE(GetClassInfo(0x21, "recorder", &wc));  // names match without regard to case
    base = wc.lpfnWndProc;
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      ++superCalls;
      return CallWindowProc(base, h, m, w, l);
    };
    wc.lpszClassName = "SuperRecorder";
    // CS_GLOBALCLASS lets an instance other than the registering one create windows of the class.
    wc.style |= CS_GLOBALCLASS;
    ASSERT_NE(RegisterClass(&wc), 0);
    EXPECT_EQ(RegisterClass(&wc), 0);  // the same global name twice fails
    // Created with instance 0x99, which differs from the registering 0x21, through the global
    // class.
    HWND w = CreateWindow("SuperRecorder", "s", WS_POPUP, 0, 0, 5, 5, 0, 0, 0x99, nullptr);
    ASSERT_NE(w, 0);
    SendMessage(w, WM_USER, 0, 0);
    EXPECT_FALSE(UnregisterClass("SuperRecorder", 0x99));  // a window of it still exists
    DestroyWindow(w);
  });
  // More than three calls: the creation messages and WM_USER all pass through the superclass
  // procedure.
  EXPECT_GT(superCalls, 3);
  // The saved base procedure recorded WM_USER once, so chaining through CallWindowProc reached it.
  EXPECT_EQ(only(WM_USER).size(), 1u);
}

TEST_F(WindowsTest, FindWindowAndEnumerationWalkZOrder) {
  registerRecorder();
  HWND first = 0, second = 0, child = 0;
  std::vector<HWND> tops, children;
  runInTask([&] {
    first = makeWindow(WS_POPUP, 0, 0, 10, 10);
    SetWindowText(first, "First");
    second = makeWindow(WS_POPUP, 0, 0, 10, 10);
    SetWindowText(second, "Second");
    child = makeWindow(WS_CHILD, 0, 0, 10, 10, second, 1);
    // Class and title both match without regard to case.
    EXPECT_EQ(FindWindow("RECORDER", "first"), first);
    EXPECT_EQ(FindWindow(nullptr, "Second"), second);
    // The later-created window sits above the first in z-order.
    EXPECT_EQ(FindWindow("Recorder", nullptr), second);  // the topmost of its class
    EXPECT_EQ(FindWindow("NoSuchClass", nullptr), 0);
    // The callbacks capture nothing, so the output vector travels through lParam.
    EnumWindows([](HWND h, LPARAM p) -> BOOL { reinterpret_cast<std::vector<HWND>*>(p)->push_back(h); return TRUE; },
                reinterpret_cast<LPARAM>(&tops));
    EnumChildWindows(second, [](HWND h, LPARAM p) -> BOOL { reinterpret_cast<std::vector<HWND>*>(p)->push_back(h); return TRUE; },
                     reinterpret_cast<LPARAM>(&children));
    EXPECT_EQ(GetParent(child), second);
    EXPECT_EQ(GetWindow(second, GW_CHILD), child);
    char text[8];
    // Truncated to fit four bytes with the terminator; the return is the copied length.
    EXPECT_EQ(GetWindowText(second, text, 4), 3);
    EXPECT_STREQ(text, "Sec");
  });
  // Topmost first: the window created last is enumerated first.
  EXPECT_EQ(tops, (std::vector<HWND>{second, first}));
  EXPECT_EQ(children, (std::vector<HWND>{child}));
}

TEST_F(WindowsTest, ChildCoordinatesFollowTheParentsClientArea) {
  registerRecorder();
  runInTask([&] {
    HWND top = makeWindow(WS_POPUP | WS_BORDER, 100, 50, 200, 100);
    HWND child = makeWindow(WS_CHILD | WS_VISIBLE, 10, 20, 30, 40, top, 1);
    RECT r;
    GetWindowRect(child, &r);
    // The child is offset by the parent's one-pixel border plus its own position: 100 + 1 + 10 =
    // 111.
    EXPECT_EQ(r.left, 100 + 1 + 10);
    EXPECT_EQ(r.top, 50 + 1 + 20);
    POINT p{0, 0};
    ClientToScreen(child, &p);
    EXPECT_EQ(p.x, 111);
    // Screen (111,71) mapped back into the parent's client area gives (10,20).
    ScreenToClient(top, &p);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 20);
    MoveWindow(top, 0, 0, 200, 100, TRUE);
    GetWindowRect(child, &r);
    // Moving the parent carries the child with it: 0 + 1 + 10 = 11.
    EXPECT_EQ(r.left, 11);
    // The parent was created without WS_VISIBLE and is shown before the hit tests.
    ShowWindow(top, SW_SHOWNORMAL);
    EXPECT_EQ(WindowFromPoint(POINT{15, 25}), child);
    // Inside the parent (0..200, 0..100) but outside the child, which spans 11..41 by 21..61.
    EXPECT_EQ(WindowFromPoint(POINT{150, 80}), top);
    EXPECT_EQ(WindowFromPoint(POINT{500, 400}), 0);
    ShowWindow(top, SW_HIDE);
    GetWindowRect(child, &r);  // hidden windows keep readable rectangles
    EXPECT_EQ(r.left, 11);
    // The child keeps WS_VISIBLE but counts as invisible while its parent is hidden.
    EXPECT_FALSE(IsWindowVisible(child));
  });
}

TEST_F(WindowsTest, MinimiseAndRestoreAskQueryOpen) {
  registerRecorder();
  bool allowOpen = false;
  // The answer to WM_QUERYOPEN follows allowOpen, which the test flips between restores.
  override() = [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT* result) {
    if (msg != WM_QUERYOPEN) return false;
    *result = allowOpen;
    return true;
  };
  runInTask([&] {
    HWND w = makeWindow(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE, 30, 40, 300, 200);
    SendMessage(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsIconic(w));
    auto sizes = only(WM_SIZE);
    // Minimising sends WM_SIZE with SIZEICONIC.
    EXPECT_EQ(sizes.back().wParam, SIZEICONIC);
    SendMessage(w, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_TRUE(IsIconic(w));  // WM_QUERYOPEN said no
    allowOpen = true;
    SendMessage(w, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsIconic(w));
    RECT r;
    GetWindowRect(w, &r);
    // Restoring brings back the earlier rectangle: 30 + 300 = 330.
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.right, 330);
    EXPECT_EQ(only(WM_SIZE).back().wParam, SIZE_RESTORED);
    SendMessage(w, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(w));
  });
  // Two restore attempts gave two queries; minimising asked nothing.
  EXPECT_EQ(only(WM_QUERYOPEN).size(), 2u);
  // SC_CLOSE goes through WM_CLOSE, whose default processing destroyed the window.
  EXPECT_EQ(only(WM_CLOSE).size(), 1u);
}

TEST_F(WindowsTest, ShowWindowSendsShowWindowAndActivates) {
  registerRecorder();
  runInTask([&] {
    HWND a = makeWindow(WS_POPUP, 0, 0, 10, 10);
    HWND b = makeWindow(WS_POPUP, 0, 0, 10, 10);
    // ShowWindow returns whether the window was visible before, so false the first time.
    EXPECT_FALSE(ShowWindow(a, SW_SHOW));
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetFocus(), a);  // WM_ACTIVATE's default sets the focus
    EXPECT_TRUE(ShowWindow(a, SW_SHOW));
    ShowWindow(b, SW_SHOWNORMAL);
    EXPECT_EQ(GetActiveWindow(), b);
    auto shows = only(WM_SHOWWINDOW);
    // The second SW_SHOW on an already visible window sent no WM_SHOWWINDOW, leaving one for a and
    // one for b.
    ASSERT_EQ(shows.size(), 2u);
    EXPECT_EQ(shows[0].wParam, 1);
    ShowWindow(b, SW_HIDE);
    EXPECT_EQ(only(WM_SHOWWINDOW).back().wParam, 0);
    EXPECT_EQ(GetActiveWindow(), a);  // hiding the active window activates another
    auto activates = only(WM_ACTIVATE);
    EXPECT_EQ(activates.back().hwnd, a);
    EXPECT_EQ(activates.back().wParam, WA_ACTIVE);
  });
}

TEST_F(WindowsTest, InvalidationMakesOnePaintWhenTheQueueIsEmpty) {
  registerRecorder();
  HWND parent = 0, child = 0;
  int paints = 0;
  // Counts paints only; the default processing still runs.
  override() = [&](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT*) {
    if (msg == WM_PAINT) ++paints;
    return false;
  };
  startLoop("T", [&] {
    parent = makeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    child = makeWindow(WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, parent, 1);
  });
  runUntilIdle();
  EXPECT_EQ(paints, 2);  // both shown once
  received().clear();
  RECT r{0, 0, 5, 5};
  InvalidateRect(parent, &r, TRUE);
  // The second invalidation of the same rectangle merges with the first.
  InvalidateRect(parent, &r, TRUE);
  RECT update;
  EXPECT_TRUE(GetUpdateRect(parent, &update, FALSE));
  // The update rectangle is the merged 0..5 area, not grown by the repeat.
  EXPECT_EQ(update.right, 5);
  runUntilIdle();
  // One paint; the default painting erases first, as the invalidation asked.
  EXPECT_EQ(messagesOf(parent), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
  // The child at 10..30 lies outside the invalidated 0..5 area.
  EXPECT_TRUE(messagesOf(child).empty());
  // A parent without WS_CLIPCHILDREN invalidates the children it draws over.
  received().clear();
  RECT over{15, 15, 25, 25};
  // This area overlaps the child at 10..30, so the child must repaint too.
  InvalidateRect(parent, &over, FALSE);
  runUntilIdle();
  EXPECT_EQ(messagesOf(child), (std::vector<UINT>{WM_PAINT}));
  // The parent's paint emptied its update region.
  EXPECT_FALSE(GetUpdateRect(parent, &update, FALSE));
}

}  // namespace
}  // namespace px::testing
