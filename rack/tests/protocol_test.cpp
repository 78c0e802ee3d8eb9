// What every rack control shares, over the twelve classes: registration, the style word,
// position and size, the notification format, both hover schemes, handed-over text blocks and
// a parent that destroys a control in its notification handler.
#include "rack/tests/rack_fixture.h"

#include "platform/kernel/memory.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/paint.h"

#include <gtest/gtest.h>

namespace rack::testing {
namespace {

using ProtocolTest = RackTest;

// One expected registration: the class style, the class and window extra bytes, and whether the
// cursor is something other than the arrow.
struct ClassRow {
  const char* name;
  UINT style;
  int classBytes;
  int windowBytes;
  bool hand;
};
// clang-format off
const ClassRow kClassTable[] = {
    {"XRK_CDIGITAL",      0x4043, 4, 34, true},
    {"XRK_CDELAYDIGITAL", 0x4043, 4, 34, true},
    {"XRK_CPOWER",        0x4043, 4, 34, true},
    {"XRK_DALPHANUM",     0x400B, 0, 24, false},
    {"XRK_DALPHANUMSM",   0x400B, 0, 24, false},
    {"XRK_DANALOG",       0x404B, 0, 30, false},
    {"XRK_DDELAYANALOG",  0x404B, 0, 30, false},
    {"XRK_DDELZLANALOG",  0x404B, 0, 30, false},
    {"XRK_FRAME",         0x400B, 4, 38, false},
    {"XRK_STEXT",         0x400B, 0, 22, false},
    {"XRK_CANALOG",       0x404B, 4, 52, false},
    {"XRK_TRAY",          0x400B, 4, 28, true},
};
// clang-format on

TEST_F(ProtocolTest, EveryClassIsRegisteredAsTabledAndKeepsItsStyleAtOffsetZero) {
  ASSERT_NE(startRack(), 0);
  std::vector<HWND> made;
  openPanel([&] {
    int id = 1;
    // Ids 1 to 12 follow table order, so made[i] belongs to kClassTable[i].
    for (const ClassRow& row : kClassTable) made.push_back(control(row.name, "x", 0x0001, 10, 10, 60, 40, static_cast<WORD>(id++)));
  });
  const HCURSOR arrow = LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW));
  for (std::size_t i = 0; i < std::size(kClassTable); ++i) {
    const ClassRow& row = kClassTable[i];
    SCOPED_TRACE(row.name);
    WNDCLASS wc;
    ASSERT_TRUE(GetClassInfo(0, row.name, &wc));
    EXPECT_EQ(wc.style, row.style);
    EXPECT_EQ(wc.cbClsExtra, row.classBytes);
    EXPECT_EQ(wc.cbWndExtra, row.windowBytes);
    EXPECT_NE(wc.hCursor, 0);
    // A hand row must have a cursor other than the system arrow, and every other row must have the
    // arrow.
    EXPECT_EQ(wc.hCursor != arrow, row.hand);
    ASSERT_NE(made[i], 0);
    // Offset 0 keeps the whole style: WS_CHILD | WS_VISIBLE added by control(), plus the 0x0001
    // passed in.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLong(made[i], 0)), WS_CHILD | WS_VISIBLE | 0x0001u);
  }
}

// The buttons, the meters and the knob share one DC per class, which keeps whatever was left
// in it; each paint sets its own mapping and puts back the brush, so the pictures stay the
// same whatever a client or another control left there.
TEST_F(ProtocolTest, ClassDcControlsShareTheirDcAndPaintTheSameWhateverItKeeps) {
  ASSERT_NE(startRack(), 0);
  std::vector<HWND> controls;
  openPanel([&] {
    controls.push_back(control("XRK_DANALOG", "Left", RKS_LABEL, 10, 10, 100, 30, 1));
    controls.push_back(control("XRK_DANALOG", "Right", RKS_LABEL, 10, 50, 100, 30, 2));
    controls.push_back(control("XRK_CDIGITAL", "Play", RKS_LABEL | RKS_LAMP | 0x0100, 130, 10, 60, 40, 3));
    controls.push_back(control("XRK_CANALOG", "Bass", RKS_LABEL | RKS_SCALE | RKS_POINTER, 200, 10, 80, 80, 4));
  });
  std::vector<std::vector<COLORREF>> before;
  // The reference pictures are taken before any DC state is changed.
  for (HWND c : controls) before.push_back(clientPixels(c));

  const HBRUSH sentinel = CreateSolidBrush(RGB(1, 2, 3));
  std::vector<HDC> dcs;
  // Each control's DC gets a foreign mapping mode, the sentinel brush, a text colour and an opaque
  // background mode; a class DC keeps these after it is released.
  inClient([&] {
    for (HWND c : controls) {
      const HDC dc = GetDC(c);
      dcs.push_back(dc);
      SetMapMode(dc, MM_LOMETRIC);
      SelectObject(dc, sentinel);
      SetTextColor(dc, RGB(200, 0, 200));
      SetBkMode(dc, OPAQUE);
      ReleaseDC(c, dc);
    }
  });
  // The two DANALOG meters share one DC, while the button and the knob each have their own.
  EXPECT_EQ(dcs[0], dcs[1]) << "two meters, one class DC";
  EXPECT_NE(dcs[0], dcs[2]);
  EXPECT_NE(dcs[2], dcs[3]);
  inClient([&] {
    const HDC dc = GetDC(controls[1]);
    EXPECT_EQ(GetMapMode(dc), MM_LOMETRIC) << "the DC keeps its state";
    EXPECT_EQ(GetTextColor(dc), RGB(200, 0, 200));
    ReleaseDC(controls[1], dc);
  });

  for (HWND c : controls) InvalidateRect(c, nullptr, TRUE);
  // All controls are invalidated first and then painted at once, so the comparison below sees
  // fresh pictures.
  for (HWND c : controls) UpdateWindow(c);
  for (std::size_t i = 0; i < controls.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(clientPixels(controls[i]) == before[i]) << "the picture is unchanged";
    inClient([&] {
      const HDC dc = GetDC(controls[i]);
      // Selecting white returns whatever paint left selected, which must be the sentinel.
      const HGDIOBJ selected = SelectObject(dc, GetStockObject(WHITE_BRUSH));
      EXPECT_EQ(selected, sentinel) << "the brush left there is put back";
      // The sentinel is put back because controls 0 and 1 share a DC; without this, the check for
      // control 1 would find the white brush.
      SelectObject(dc, selected);
      // The text colour the client left is still there after the paint.
      EXPECT_EQ(GetTextColor(dc), RGB(200, 0, 200));
      ReleaseDC(controls[i], dc);
    });
  }
}

TEST_F(ProtocolTest, PositionAndSizeMessagesWorkInTheParentsClientArea) {
  ASSERT_NE(startRack(), 0);
  HWND plain = 0;
  HWND bordered = 0;
  openPanel([&] {
    plain = control("XRK_DANALOG", "", 0, 10, 10, 100, 30, 1);
    bordered = control("XRK_CDIGITAL", "", WS_BORDER, 10, 60, 60, 40, 2);
  });
  // -20 goes in as a WORD; RKM_SETPOS returns 1, and RKM_GETPOS gives the value back as a signed
  // short.
  EXPECT_EQ(SendMessage(plain, RKM_SETPOS, 0, MAKELONG(static_cast<WORD>(-20), 15)), 1);
  const LRESULT pos = SendMessage(plain, RKM_GETPOS, 0, 0);
  EXPECT_EQ(static_cast<short>(LOWORD(pos)), -20);
  EXPECT_EQ(static_cast<short>(HIWORD(pos)), 15);
  EXPECT_EQ(SendMessage(plain, RKM_GETSIZE, 0, 0), MAKELONG(100, 30)) << "moving keeps the size";
  // The size sets the outer window, 100 wide, while RKM_GETSIZE reports the client area, which the
  // border makes smaller.
  EXPECT_EQ(SendMessage(bordered, RKM_SETSIZE, 0, MAKELONG(100, 40)), 1);
  RECT window;
  GetWindowRect(bordered, &window);
  EXPECT_EQ(window.right - window.left, 100);
  const LRESULT size = SendMessage(bordered, RKM_GETSIZE, 0, 0);
  EXPECT_LT(LOWORD(size), 100);
  EXPECT_LT(HIWORD(size), 40);
  RECT client;
  GetClientRect(bordered, &client);
  EXPECT_EQ(size, MAKELONG(client.right, client.bottom));
}

// A control that moves or shrinks does not repaint its parent itself; the part of the panel
// it uncovered is painted again, so its old picture does not stay behind.
TEST_F(ProtocolTest, AMovedOrShrunkControlLeavesThePanelsColourWhereItWas) {
  ASSERT_NE(startRack(), 0);
  HWND moved = 0;
  HWND shrunk = 0;
  openPanel([&] {
    moved = control("XRK_CDIGITAL", "", RKS_LAMP | 0x0100, 10, 10, 60, 40, 1);
    shrunk = control("XRK_CDIGITAL", "", RKS_LAMP | 0x0100, 10, 100, 60, 40, 2);
  });
  const COLORREF panelColour = RGB(10, 60, 90);
  const std::vector<COLORREF> picture = clientPixels(moved);
  // Panel point (40, 30) lies inside the moved button's old rect, 10..70 by 10..50; (60, 130) lies
  // inside the shrunk button's old rect, 10..70 by 100..140, but outside its new one, 10..40 by
  // 100..120.
  const POINT oldSpot = at(panel, 40, 30);
  const POINT shrunkAway = at(panel, 60, 130);
  ASSERT_NE(pixel(oldSpot.x, oldSpot.y), panelColour) << "the button is drawn there first";
  ASSERT_NE(pixel(shrunkAway.x, shrunkAway.y), panelColour);

  inClient([&] {
    SendMessage(moved, RKM_SETPOS, 0, MAKELONG(200, 10));
    SendMessage(shrunk, RKM_SETSIZE, 0, MAKELONG(30, 20));
  });
  // Lets the panel repaint the uncovered parts in its own WM_PAINT.
  runUntilIdle();

  EXPECT_EQ(pixel(oldSpot.x, oldSpot.y), panelColour);
  EXPECT_EQ(pixel(shrunkAway.x, shrunkAway.y), panelColour);
  // clientPixels reads through the button's new screen position.
  EXPECT_TRUE(clientPixels(moved) == picture) << "the button shows its picture at its new place";
}

TEST_F(ProtocolTest, NotificationsCarryTheCodeInTheLowWordAndNoHandle) {
  ASSERT_NE(startRack(), 0);
  HWND meter = 0;
  openPanel([&] { meter = control("XRK_DANALOG", "", RKS_NOTIFY, 10, 10, 100, 30, 42); });
  clickAt(at(meter, 20, 15));
  ASSERT_EQ(notices().size(), 1u);
  EXPECT_EQ(notices()[0].to, panel);
  EXPECT_EQ(notices()[0].id, 42u);
  // wParam carries the id 42; lParam carries the code in its low word and 0 in its high word.
  EXPECT_EQ(notices()[0].lParam, MAKELONG(RKN_RELEASED, 0));
  EXPECT_EQ(HIWORD(notices()[0].lParam), 0);
}

TEST_F(ProtocolTest, ButtonsHoverAfterTheirPeriodOnlyWhileTheirDialogIsActiveAlsoOnAFrame) {
  ASSERT_NE(startRack(), 0);
  HWND direct = 0;
  HWND frame = 0;
  HWND onFrame = 0;
  openPanel([&] {
    direct = control("XRK_CDIGITAL", "", RKS_HOVER, 10, 10, 60, 40, 1);
    frame = control("XRK_FRAME", "", 0x0100, 100, 10, 200, 120, 9);
    onFrame = control("XRK_CDIGITAL", "", RKS_HOVER, 20, 20, 60, 40, 2, frame);
  });
  // The same checks run for a button on the panel (id 1) and for one inside the frame (id 2).
  for (HWND button : {direct, onFrame}) {
    SCOPED_TRACE(button == direct ? "on the panel" : "on a frame");
    notices().clear();
    moveTo(at(button, 30, 20));
    // With the cursor placed and the focus given, there is no hover at 2400 ms and one by 2600 ms.
    inClient([&] { SetFocus(button); });
    advance(2400);
    EXPECT_TRUE(codesFrom(button == direct ? 1 : 2).empty());
    advance(200);
    EXPECT_EQ(codesFrom(button == direct ? 1 : 2), std::vector<WORD>{RKN_HOVER});
  }
  // Another top-level window active: no hover.
  const HWND other = activateOtherWindow();
  ASSERT_NE(GetActiveWindow(), panel);
  notices().clear();
  // 5000 ms would give two hovers if the timers were running.
  advance(5000);
  EXPECT_TRUE(codesFrom(1).empty());
  EXPECT_TRUE(codesFrom(2).empty());
  // WM_QUIT ends the other task's message loop.
  PostMessage(other, WM_QUIT, 0, 0);
}

TEST_F(ProtocolTest, MetersHoverTwoAndAHalfSecondsAfterTheCursorCameToRest) {
  ASSERT_NE(startRack(), 0);
  HWND meter = 0;
  openPanel([&] { meter = control("XRK_DANALOG", "", RKS_HOVER, 10, 10, 100, 30, 5); });
  moveTo(at(meter, 20, 15));
  // The move at 2000 ms restarts the count: nothing 2400 ms after the second move, and one hover
  // by 2600 ms.
  advance(2000);
  moveTo(at(meter, 30, 15));
  advance(2400);
  EXPECT_TRUE(codesFrom(5).empty()) << "the second move restarted the count";
  advance(200);
  EXPECT_EQ(codesFrom(5), std::vector<WORD>{RKN_HOVER});
}

TEST_F(ProtocolTest, HandedOverTextBlocksAreOwnedAndTheOldOnesFreed) {
  ASSERT_NE(startRack(), 0);
  HWND meter = 0;
  openPanel([&] { meter = control("XRK_DANALOG", "", RKS_LABEL, 10, 10, 100, 30, 5); });
  // The count of live global blocks before any text is handed over.
  const std::size_t before = liveCounts().blocks;
  HGLOBAL kept = 0;
  inClient([&] {
    // Each new block replaces the previous one, which the control frees, so after 100 blocks only
    // the last stays alive.
    for (int i = 0; i < 100; ++i) {
      kept = textBlock(("LEVEL " + std::to_string(i)).c_str());
      SendMessage(meter, RKM_SETVALUE, kept, 50);
    }
    // The same handle again, edited in place: it stays the control's.
    SendMessage(meter, RKM_SETVALUE, kept, 60);
  });
  // One block more than before: the last one handed over, kept through the repeated hand-over.
  EXPECT_EQ(liveCounts().blocks, before + 1);
  EXPECT_NE(GlobalSize(kept), 0u);
  inClient([&] { DestroyWindow(meter); });
  // Destroying the control frees the block it owned.
  EXPECT_EQ(liveCounts().blocks, before);
}

TEST_F(ProtocolTest, AParentMayDestroyAButtonInItsNotificationHandler) {
  ASSERT_NE(startRack(), 0);
  HWND button = 0;
  openPanel([&] { button = control("XRK_CDIGITAL", "", RKS_NOTIFY | RKS_PRESSNOTIFY | RKS_LAMP, 10, 10, 60, 40, 3); });
  // The panel's procedure records; this hook destroys the button at its first notification.
  const LiveCounts before = liveCounts();
  const HWND target = button;
  // Replaces the panel's procedure: it records each WM_COMMAND, then destroys the control whose id
  // is in wParam.
  inClient([&] { SetWindowProc(panel, [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (msg == WM_COMMAND) {
      RackTest::notices().push_back({hwnd, wParam, lParam});
      DestroyWindow(GetDlgItem(hwnd, static_cast<int>(wParam)));
      return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }); });
  // The press raises RKN_PRESSED, and the button is destroyed while that is handled, so the
  // release finds no button.
  clickAt(at(target, 20, 20));
  EXPECT_FALSE(IsWindow(target));
  // Only the press code arrives; no RKN_RELEASED comes after the destruction.
  EXPECT_EQ(codesFrom(3), std::vector<WORD>{RKN_PRESSED});
  // The destroyed button must not leave the mouse captured.
  EXPECT_EQ(GetCapture(), 0);
  // The destroyed button leaves no global block behind.
  EXPECT_LE(liveCounts().blocks, before.blocks);
}

}  // namespace
}  // namespace rack::testing
