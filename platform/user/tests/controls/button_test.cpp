/*
 * Exercises the system "Button" window class through simulated input and messages. Each test calls
 * start() to create a child button inside a task, drives it with press, moveTo, release, clickAt
 * or injected keys, and then checks its state and check values, the notifications recorded for it,
 * its dialog codes, its owner-draw messages and pixels on the screen. Table-driven tests reset the
 * machine, clear the received log and re-register the recorder for every case, so each case begins
 * with a fresh window and an empty log. advance() moves the clock between clicks, either far
 * enough to keep them apart or briefly to make a double click.
 */
#include "control_test.h"

#include "platform/gdi/screen.h"
#include "platform/user/paint.h"

namespace px::testing {
namespace {

class ButtonTest : public ControlTest {};

TEST_F(ButtonTest, SystemClassIsDescribedToEveryTask) {
  WNDCLASS wc;
  ASSERT_TRUE(GetClassInfo(0, "Button", &wc));
  EXPECT_NE(wc.lpfnWndProc, nullptr);
  EXPECT_TRUE(wc.style & CS_DBLCLKS);
  // Class names match regardless of case, and a nonzero instance handle still finds the system
  // classes.
  for (LPCSTR name : {"button", "Static"}) EXPECT_TRUE(GetClassInfo(0x21, name, &wc)) << name;
}

// Mouse paths: BN_CLICKED only for a release inside, whatever happened in between.
TEST_F(ButtonTest, ClickNeedsTheReleaseInside) {
  struct Case {
    const char* name;
    std::vector<POINT> path;  // moves while held, after pressing at (10, 10) of the button
    POINT releaseAt;          // client coordinates of the button
    // Number of BN_CLICKED notifications the case expects.
    size_t clicks;
  };
  const Case cases[] = {
      {"release inside", {}, {12, 8}, 1},
      {"release outside", {{200, 10}}, {200, 10}, 0},
      {"leave and come back", {{200, 10}, {20, 10}}, {20, 10}, 1},
      {"release just past the right edge", {}, {80, 10}, 0},
  };
  for (const Case& c : cases) {
    // Each case needs its own machine so that capture, messages and the previous button do not
    // carry over.
    machine().reset(machine().config());
    received().clear();
    registerRecorder();
    HWND b = 0;
    start([&] { b = child("Button", "OK", BS_PUSHBUTTON, 10, 10, 80, 24, 7); });
    press(at(b, 10, 10));
    // Pressing captures the mouse, so moves and a release outside the button still reach it.
    EXPECT_EQ(GetCapture(), b) << c.name;
    EXPECT_TRUE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED) << c.name;
    for (POINT p : c.path) moveTo(at(b, p.x, p.y));
    release(at(b, c.releaseAt.x, c.releaseAt.y));
    EXPECT_EQ(notifications(b).size(), c.clicks) << c.name;
    // The release always frees the capture and clears the pushed look, whether or not it clicked.
    EXPECT_EQ(GetCapture(), 0) << c.name;
    EXPECT_FALSE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED) << c.name;
  }
}

TEST_F(ButtonTest, PressShowsOnlyWhileThePointerIsInside) {
  HWND b = 0;
  start([&] { b = child("Button", "OK", BS_PUSHBUTTON, 10, 10, 80, 24, 7); });
  press(at(b, 5, 5));
  EXPECT_TRUE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  // At client x 100 the pointer is past the 80-pixel width, so the pushed look goes; moving back
  // restores it without a new press.
  moveTo(at(b, 100, 5));
  EXPECT_FALSE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  moveTo(at(b, 5, 5));
  EXPECT_TRUE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  release(at(b, 5, 5));
}

TEST_F(ButtonTest, ClickIsSentWithTheWin16Packing) {
  HWND b = 0;
  start([&] { b = child("Button", "OK", BS_PUSHBUTTON, 10, 10, 80, 24, 7); });
  clickAt(at(b, 5, 5));
  auto commands = only(WM_COMMAND);
  ASSERT_EQ(commands.size(), 1u);
  // wParam carries the control ID given to child(), here 7.
  EXPECT_EQ(commands[0].wParam, 7);
  // Win16 packing: the low word is the button's handle and the high word is the notification code.
  EXPECT_EQ(commands[0].lParam, MAKELONG(b, BN_CLICKED));
  // A click also gives the button the focus.
  EXPECT_EQ(GetFocus(), b);
}

TEST_F(ButtonTest, SpaceClicksOnRelease) {
  HWND b = 0;
  start([&] {
    b = child("Button", "OK", BS_PUSHBUTTON, 10, 10, 80, 24, 7);
    SetFocus(b);
  });
  user::injectKey(VK_SPACE, true);
  runUntilIdle();
  // Key-down only pushes the button; the click notification waits for key-up.
  EXPECT_TRUE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  EXPECT_TRUE(notifications(b).empty());
  user::injectKey(VK_SPACE, false);
  runUntilIdle();
  EXPECT_EQ(notifications(b), std::vector<WORD>{BN_CLICKED});
}

TEST_F(ButtonTest, AutomaticKindsChangeTheirCheckOnEachClick) {
  struct Case {
    DWORD style;
    std::vector<LRESULT> checks;  // after each of four clicks
  };
  // Auto check boxes toggle between 0 and 1, auto three-state cycles 0, 1, 2, 0, and auto radios
  // check and stay checked; the manual kinds never change their own check, yet every kind notifies
  // on every click.
  const Case cases[] = {
      {BS_AUTOCHECKBOX, {1, 0, 1, 0}},
      {BS_AUTO3STATE, {1, 2, 0, 1}},
      {BS_CHECKBOX, {0, 0, 0, 0}},
      {BS_3STATE, {0, 0, 0, 0}},
      {BS_AUTORADIOBUTTON, {1, 1, 1, 1}},
      {BS_RADIOBUTTON, {0, 0, 0, 0}},
      {BS_PUSHBUTTON, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    machine().reset(machine().config());
    received().clear();
    registerRecorder();
    HWND b = 0;
    start([&] { b = child("Button", "Option", c.style, 10, 10, 120, 20, 3); });
    std::vector<LRESULT> seen;
    for (int i = 0; i < 4; ++i) {
      clickAt(at(b, 3, 3));
      advance(600);  // no double click
      seen.push_back(SendMessage(b, BM_GETCHECK, 0, 0));
    }
    EXPECT_EQ(seen, c.checks) << "style " << c.style;
    EXPECT_EQ(notifications(b).size(), 4u) << "style " << c.style;
  }
}

TEST_F(ButtonTest, AutoRadioUnchecksItsGroupInBothDirections) {
  HWND r[3] = {}, other = 0, plain = 0;
  // WS_GROUP on A starts the group A, B, C, D, and on E starts a new group, so E's check survives;
  // C is a plain radio and keeps its check, so only the automatic radios are unchecked.
  start([&] {
    r[0] = child("Button", "A", BS_AUTORADIOBUTTON | WS_GROUP, 10, 10, 100, 20, 1);
    r[1] = child("Button", "B", BS_AUTORADIOBUTTON, 10, 30, 100, 20, 2);
    plain = child("Button", "C", BS_RADIOBUTTON, 10, 50, 100, 20, 3);
    r[2] = child("Button", "D", BS_AUTORADIOBUTTON, 10, 70, 100, 20, 4);
    other = child("Button", "E", BS_AUTORADIOBUTTON | WS_GROUP, 10, 90, 100, 20, 5);
    SendMessage(other, BM_SETCHECK, 1, 0);
    SendMessage(plain, BM_SETCHECK, 1, 0);
  });
  auto checks = [&] {
    return std::vector<LRESULT>{SendMessage(r[0], BM_GETCHECK, 0, 0), SendMessage(r[1], BM_GETCHECK, 0, 0),
                                SendMessage(r[2], BM_GETCHECK, 0, 0), SendMessage(other, BM_GETCHECK, 0, 0),
                                SendMessage(plain, BM_GETCHECK, 0, 0)};
  };
  // Clicking the last radio unchecks the ones before it; clicking the first then unchecks the ones
  // after it.
  clickAt(at(r[2], 3, 3));
  EXPECT_EQ(checks(), (std::vector<LRESULT>{0, 0, 1, 1, 1}));
  advance(600);
  clickAt(at(r[0], 3, 3));
  EXPECT_EQ(checks(), (std::vector<LRESULT>{1, 0, 0, 1, 1}));
  advance(600);
  clickAt(at(r[1], 3, 3));
  EXPECT_EQ(checks(), (std::vector<LRESULT>{0, 1, 0, 1, 1}));
  EXPECT_EQ(notifications(r[1]), std::vector<WORD>{BN_CLICKED});
  // The checked radio is its group's tab stop.
  EXPECT_TRUE(GetWindowLong(r[1], GWL_STYLE) & WS_TABSTOP);
  EXPECT_FALSE(GetWindowLong(r[0], GWL_STYLE) & WS_TABSTOP);
}

TEST_F(ButtonTest, DoubleClickNotifiesRadioAndOwnerDrawOnly) {
  struct Case {
    DWORD style;
    std::vector<WORD> codes;
  };
  // Only the radio kinds and owner-draw report the second click as BN_DOUBLECLICKED; the others
  // report two plain clicks.
  const Case cases[] = {
      {BS_RADIOBUTTON, {BN_CLICKED, BN_DOUBLECLICKED}},
      {BS_AUTORADIOBUTTON, {BN_CLICKED, BN_DOUBLECLICKED}},
      {BS_OWNERDRAW, {BN_CLICKED, BN_DOUBLECLICKED}},
      {BS_PUSHBUTTON, {BN_CLICKED, BN_CLICKED}},
      {BS_AUTOCHECKBOX, {BN_CLICKED, BN_CLICKED}},
  };
  for (const Case& c : cases) {
    machine().reset(machine().config());
    received().clear();
    registerRecorder();
    HWND b = 0;
    start([&] { b = child("Button", "X", c.style, 10, 10, 80, 20, 9); });
    clickAt(at(b, 4, 4));
    // An advance of 50 keeps the second click within the double-click interval, unlike the 600
    // used elsewhere.
    advance(50);
    clickAt(at(b, 4, 4));
    EXPECT_EQ(notifications(b), c.codes) << "style " << c.style;
  }
}

TEST_F(ButtonTest, StateStyleAndDialogCodes) {
  HWND push = 0, check = 0, group = 0, radio = 0;
  start([&] {
    push = child("Button", "OK", BS_PUSHBUTTON, 0, 0, 60, 20, 1);
    check = child("Button", "C", BS_3STATE, 0, 30, 60, 20, 2);
    group = child("Button", "G", BS_GROUPBOX, 0, 60, 60, 60, 3);
    radio = child("Button", "R", BS_RADIOBUTTON, 0, 130, 60, 20, 4);
  });
  // A plain push button reports itself as not default; BM_SETSTYLE with BS_DEFPUSHBUTTON changes
  // both the dialog code and the low four style bits that hold the button kind.
  EXPECT_EQ(SendMessage(push, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
  SendMessage(push, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  EXPECT_EQ(SendMessage(push, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
  EXPECT_EQ(GetWindowLong(push, GWL_STYLE) & 0x0F, static_cast<LONG>(BS_DEFPUSHBUTTON));
  // A group box answers as a static control, not as a button.
  EXPECT_EQ(SendMessage(group, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
  EXPECT_EQ(SendMessage(radio, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_RADIOBUTTON);
  EXPECT_EQ(SendMessage(check, WM_GETDLGCODE, 0, 0), DLGC_BUTTON);

  SendMessage(check, BM_SETCHECK, 2, 0);
  SendMessage(check, BM_SETSTATE, 1, 0);
  // The state combines the check value, here 2, with BST_PUSHED, and pushing leaves the check
  // unchanged.
  EXPECT_EQ(SendMessage(check, BM_GETSTATE, 0, 0), 2 | BST_PUSHED);
  EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), 2);
  SendMessage(push, BM_SETCHECK, 1, 0);
  // Push buttons ignore BM_SETCHECK and read 0.
  EXPECT_EQ(SendMessage(push, BM_GETCHECK, 0, 0), 0);
  // Two states only for a plain radio: 2 counts as checked.
  SendMessage(radio, BM_SETCHECK, 2, 0);
  EXPECT_EQ(SendMessage(radio, BM_GETCHECK, 0, 0), 1);
}

TEST_F(ButtonTest, FontIsKeptForWmGetFont) {
  HWND b = 0;
  start([&] { b = child("Button", "OK", BS_PUSHBUTTON, 0, 0, 60, 20, 1); });
  const HFONT font = CreateFont(-12, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0x22, "Helv");
  // Before WM_SETFONT the button reports no font.
  EXPECT_EQ(SendMessage(b, WM_GETFONT, 0, 0), 0);
  SendMessage(b, WM_SETFONT, font, TRUE);
  // The button returns the same handle it was given.
  EXPECT_EQ(SendMessage(b, WM_GETFONT, 0, 0), font);
  DestroyWindow(b);
  DeleteObject(font);
}

TEST_F(ButtonTest, OwnerDrawGetsDrawItemWithItsRectangleAndState) {
  HWND b = 0;
  std::vector<DRAWITEMSTRUCT> draws;
  override() = [&](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT*) {
    // The structure is copied because lParam points to it only while the message is being handled.
    if (msg == WM_DRAWITEM) draws.push_back(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    return false;
  };
  start([&] { b = child("Button", "", BS_OWNERDRAW, 20, 20, 50, 30, 12); });
  ASSERT_FALSE(draws.empty());
  EXPECT_EQ(draws[0].CtlType, ODT_BUTTON);
  EXPECT_EQ(draws[0].CtlID, 12u);
  EXPECT_EQ(draws[0].itemAction, ODA_DRAWENTIRE);
  EXPECT_EQ(draws[0].hwndItem, b);
  // rcItem is in client coordinates, so right and bottom equal the 50 by 30 size given to child().
  EXPECT_EQ(draws[0].rcItem.right, 50);
  EXPECT_EQ(draws[0].rcItem.bottom, 30);
  draws.clear();
  press(at(b, 5, 5));
  ASSERT_FALSE(draws.empty());
  // Pressing redraws with ODA_SELECT and the selected state; releasing clears it.
  EXPECT_EQ(draws.back().itemAction, ODA_SELECT);
  EXPECT_TRUE(draws.back().itemState & ODS_SELECTED);
  release(at(b, 5, 5));
  EXPECT_FALSE(draws.back().itemState & ODS_SELECTED);
}

// The Windows 3.1 push button: black frame, white top-left highlight, grey bottom-right shadow,
// and the shadow moving to the top-left while pressed.
TEST_F(ButtonTest, ADisabledButtonLosesTheFocusAndItsFocusRectangle) {
  // Each kind is checked in turn for losing both the focus and BST_FOCUS when disabled.
  for (DWORD kind : {BS_PUSHBUTTON, BS_AUTOCHECKBOX, BS_AUTORADIOBUTTON}) {
    HWND b = 0;
    start([&] {
      b = child("Button", "Label", kind, 10, 10, 80, 24, 7);
      SetFocus(b);
    });
    ASSERT_EQ(GetFocus(), b);
    EXPECT_TRUE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_FOCUS);
    received().clear();
    EnableWindow(b, FALSE);
    runUntilIdle();
    EXPECT_EQ(GetFocus(), 0) << "kind " << kind;
    EXPECT_FALSE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_FOCUS) << "kind " << kind;
    if (kind == BS_PUSHBUTTON) {
      // Inside the bevel a disabled push button draws its label grey: a black pixel there
      // would be the focus rectangle left behind.
      RECT client;
      GetClientRect(b, &client);
      int black = 0;
      // Insets of 3 skip the frame and bevel: for the 80 by 24 client this scans x 3..76 and y
      // 3..20.
      for (int y = 3; y < client.bottom - 3; ++y)
        for (int x = 3; x < client.right - 3; ++x) {
          const POINT p = at(b, x, y);
          if (gdi::screenPixel(p.x, p.y) == RGB(0, 0, 0)) ++black;
        }
      EXPECT_EQ(black, 0);
    }
    DestroyWindow(parent);
  }
}

TEST_F(ButtonTest, PushButtonHasTheRaisedBevelAndSinksWhenPressed) {
  HWND b = 0;
  start([&] { b = child("Button", "", BS_PUSHBUTTON, 10, 10, 80, 24, 7); });
  // The button spans screen y 10..33 (top 10, height 24), so rows 10 and 33 are the frame, 11 and
  // 32 the inner highlight and shadow, and x 50 lies mid-width.
  EXPECT_EQ(gdi::screenPixel(50, 10), RGB(0, 0, 0));     // frame
  EXPECT_EQ(gdi::screenPixel(50, 11), RGB(255, 255, 255));  // highlight
  EXPECT_EQ(gdi::screenPixel(50, 32), RGB(128, 128, 128));  // shadow
  EXPECT_EQ(gdi::screenPixel(50, 33), RGB(0, 0, 0));     // frame
  EXPECT_EQ(gdi::screenPixel(50, 20), RGB(192, 192, 192));  // face
  press(at(b, 5, 5));
  // While the button is pressed, the shadow colour moves to the top-left row.
  EXPECT_EQ(gdi::screenPixel(50, 11), RGB(128, 128, 128));
  release(at(b, 5, 5));
  EXPECT_EQ(gdi::screenPixel(50, 11), RGB(255, 255, 255));
}

// Check boxes show an X in a white square, radio buttons a black dot in a white circle.
TEST_F(ButtonTest, CheckMarksAreDrawnInTheBox) {
  HWND check = 0, radio = 0;
  start([&] {
    check = child("Button", "Check", BS_CHECKBOX, 10, 10, 120, 20, 1);
    radio = child("Button", "Radio", BS_RADIOBUTTON, 10, 40, 120, 20, 2);
  });
  // Boxes 13 pixels square, centred in height: (10..22, 13..25) and (10..22, 43..55).
  EXPECT_EQ(gdi::screenPixel(10, 19), RGB(0, 0, 0));         // the box's frame
  EXPECT_EQ(gdi::screenPixel(16, 19), RGB(255, 255, 255));   // empty
  EXPECT_EQ(gdi::screenPixel(16, 49), RGB(255, 255, 255));
  SendMessage(check, BM_SETCHECK, 1, 0);
  SendMessage(radio, BM_SETCHECK, 1, 0);
  runUntilIdle();
  // The check box spans (10..22, 13..25), so its centre (16, 19) is where the two strokes of the X
  // cross.
  EXPECT_EQ(gdi::screenPixel(16, 19), RGB(0, 0, 0));  // the X's crossing
  // (12, 15) lies two pixels in from the box's top-left corner, on the diagonal of the X.
  EXPECT_EQ(gdi::screenPixel(12, 15), RGB(0, 0, 0));
  // The radio's circle is centred at (16, 49), and the dot fills it there.
  EXPECT_EQ(gdi::screenPixel(16, 49), RGB(0, 0, 0));  // the dot
}

}  // namespace
}  // namespace px::testing
