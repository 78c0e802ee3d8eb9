// The knob: turning by circling, setting by double click, moving with the right button, and
// what it tells its parent.
#include "rack/tests/rack_fixture.h"

#include "platform/gdi/gdi.h"
#include "platform/gdi/screen.h"
#include "platform/user/paint.h"

#include <gtest/gtest.h>

namespace rack::testing {
namespace {

// These tests drive a single knob control on a rack panel through messages and synthetic mouse
// input. A knob turns by one step each time the left button moves around its centre, with
// clockwise raising the value, and jumps to the value of the angle at a double click. The right
// button drags the knob within its parent and keeps the cursor inside it until the release or
// until the knob is destroyed. Style bits choose which of the press, release, double-click and
// changed notices reach the parent, read back through `codesFrom` by control id. Each test opens
// its knob as control 1 in the panel's client area after the rack server is running.
class KnobTest : public RackTest {
 protected:
  void SetUp() override {
    RackTest::SetUp();
    ASSERT_NE(startRack(), 0);
    joinSpareClient();
  }
  HWND openKnob(DWORD style, DWORD panelStyle = WS_POPUP) {
    HWND knob = 0;
    // The knob is 80 x 80 at (20, 20) in a 300 x 200 panel, so its centre is client point (40,
    // 40).
    openPanel([&] { knob = control("XRK_CANALOG", "", style, 20, 20, 80, 80, 1); }, 300, 200, panelStyle);
    return knob;
  }
  // One mouse move with the keys given, from `from` to `to` (knob client points; the centre
  // is (40, 40)).
  static void turn(HWND knob, POINT from, POINT to, WPARAM keys = MK_LBUTTON) {
    SendMessage(knob, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(from.x, from.y));
    SendMessage(knob, WM_MOUSEMOVE, keys, MAKELONG(to.x, to.y));
    SendMessage(knob, WM_LBUTTONUP, 0, MAKELONG(to.x, to.y));
  }
  // The knob's value as a LONG, read through RKM_GETVALUE.
  static LONG value(HWND knob) { return static_cast<LONG>(SendMessage(knob, RKM_GETVALUE, 0, 0)); }
};

// Both points lie above the centre, so moving from the left one to the right one goes clockwise
// and back goes counter-clockwise.
constexpr POINT kAboveLeft{30, 10};
constexpr POINT kAboveRight{40, 10};

TEST_F(KnobTest, ANewKnobShowsTwentyOfTwoHundredFiftyFive) {
  const HWND knob = openKnob(RKS_POINTER);
  EXPECT_EQ(value(knob), 20);
  EXPECT_EQ(SendMessage(knob, RKM_GETMAX, 0, 0), 255);
  // The pointer lamp's logo-keyed pixels sit left of the centre and a little below it.
  const COLORREF lamp = RGB(3, 200, 3);
  skin().PAT_LOGO = CreateSolidBrush(lamp);
  InvalidateRect(knob, nullptr, TRUE);
  runUntilIdle();
  int sumX = 0, sumY = 0, count = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 80; ++x) {
      const POINT p = at(knob, x, y);
      if (pixel(p.x, p.y) == lamp) sumX += x, sumY += y, ++count;
    }
  ASSERT_GT(count, 0);
  // Averaging over the lamp pixels puts their centroid left of x 25 and no higher than y 38,
  // against a centre of (40, 40).
  EXPECT_LT(sumX / count, 25);
  EXPECT_GE(sumY / count, 38);
}

TEST_F(KnobTest, ClockwiseMovesStepByTwoPercentOfTheMaximum) {
  const HWND knob = openKnob(0);
  // The knob turns only while its panel is the active window, as the next test shows.
  inClient([&] { SetActiveWindow(panel); });
  struct Case {
    LONG max, step;
  };
  // Each step is 2 percent of the maximum, rounded down: 255 gives 5, 51 gives 1 and 1000 gives
  // 20.
  for (const Case& c : {Case{255, 5}, Case{50, 1}, Case{51, 1}, Case{100, 2}, Case{1000, 20}}) {
    SCOPED_TRACE(c.max);
    SendMessage(knob, RKM_SETMAX, 0, c.max);
    SendMessage(knob, RKM_SETVALUE, 0, 25);
    turn(knob, kAboveLeft, kAboveRight);
    EXPECT_EQ(value(knob), 25 + c.step);
    turn(knob, kAboveRight, kAboveLeft);
    EXPECT_EQ(value(knob), 25);
  }
}

TEST_F(KnobTest, StepsPastABoundAreDroppedAndOnlyTheLeftButtonAloneTurns) {
  const HWND knob = openKnob(0);
  SendMessage(knob, RKM_SETVALUE, 0, 253);
  turn(knob, kAboveLeft, kAboveRight);
  // 253 + 5 would pass the maximum of 255, so the step is dropped rather than clamped.
  EXPECT_EQ(value(knob), 253);
  turn(knob, kAboveRight, kAboveLeft);
  EXPECT_EQ(value(knob), 248);
  // With shift held as well the move does not turn the knob.
  turn(knob, kAboveLeft, kAboveRight, MK_LBUTTON | MK_SHIFT);
  EXPECT_EQ(value(knob), 248);
  turn(knob, kAboveLeft, kAboveLeft);
  EXPECT_EQ(value(knob), 248) << "a move without movement";
  // With another top-level window active the knob does not turn.
  activateOtherWindow();
  turn(knob, kAboveLeft, kAboveRight);
  EXPECT_EQ(value(knob), 248);
}

TEST_F(KnobTest, ADoubleClickSetsTheValueOfItsAngle) {
  const HWND knob = openKnob(RKS_NOTIFY);
  struct Case {
    const char* where;
    POINT at;
    LONG expected;
  };
  const std::vector<Case> cases = {
      {"above", {40, 5}, 127},  {"left", {5, 40}, 42},        {"right", {75, 40}, 212},
      {"below", {40, 75}, 0},   {"in the gap", {30, 75}, 0},  {"the centre", {40, 40}, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    SendMessage(knob, RKM_SETVALUE, 0, 99);
    notices().clear();
    SendMessage(knob, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELONG(c.at.x, c.at.y));
    EXPECT_EQ(value(knob), c.expected);
    // Every double click reports RKN_DBLCLK, even at the centre where the value stays.
    EXPECT_EQ(codesFrom(1), std::vector<WORD>{RKN_DBLCLK});
  }
  // A maximum of 0 paints (the pointer at the start of the scale) and turns nothing.
  SendMessage(knob, RKM_SETMAX, 0, 0);
  SendMessage(knob, RKM_SETVALUE, 0, 0);
  // Lets the knob paint with a maximum of 0 before it is clicked.
  runUntilIdle();
  SendMessage(knob, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELONG(40, 5));
  EXPECT_EQ(value(knob), 0);
}

TEST_F(KnobTest, NotificationsFollowTheStyleBits) {
  struct Case {
    DWORD style;
    std::vector<WORD> codes;
  };
  for (const Case& c : {Case{RKS_PRESSNOTIFY, {RKN_PRESSED, RKN_RELEASED}}, Case{RKS_NOTIFY, {RKN_RELEASED}},
                        Case{0, {}}}) {
    SCOPED_TRACE(c.style);
    const HWND knob = openKnob(c.style);
    clickAt(at(knob, 40, 10));
    EXPECT_EQ(codesFrom(1), c.codes);
    // Each style gets its own panel, closed before the next, so the codes of control 1 come from a
    // single knob.
    PostMessage(panel, WM_CLOSE, 0, 0);
    runUntilIdle();
  }
}

TEST_F(KnobTest, ARightDragMovesTheKnobWithTheCursorInACaptionedParent) {
  const HWND knob = openKnob(RKS_CHANGED, WS_POPUP | WS_CAPTION | WS_BORDER);
  RECT before;
  GetWindowRect(knob, &before);
  press(at(knob, 10, 10), true);
  RECT clip;
  GetWindowRect(panel, &clip);
  moveTo(POINT{before.left + 10 + 30, before.top + 10 + 20});
  RECT after;
  GetWindowRect(knob, &after);
  EXPECT_EQ(after.left - before.left, 30);
  // The knob follows the cursor: moving it by (30, 20) moves the knob's window by the same amount.
  EXPECT_EQ(after.top - before.top, 20);
  // The cursor stays within the parent while the knob is held.
  moveTo(POINT{clip.right + 100, clip.bottom + 100});
  POINT cursor;
  GetCursorPos(&cursor);
  EXPECT_LT(cursor.x, clip.right);
  release(cursor, true);
  // The right-button release reports one RKN_CHANGED.
  EXPECT_EQ(codesFrom(1), std::vector<WORD>{RKN_CHANGED});
  moveTo(POINT{clip.right + 50, clip.bottom + 50});
  GetCursorPos(&cursor);
  EXPECT_EQ(cursor.x, clip.right + 50) << "the cursor is free again";
  // Destroyed in the middle of a move, the knob frees the cursor.
  press(at(knob, 10, 10), true);
  inClient([&] { DestroyWindow(knob); });
  moveTo(POINT{clip.right + 60, clip.bottom + 60});
  GetCursorPos(&cursor);
  // After the knob is gone the cursor can leave the panel again.
  EXPECT_EQ(cursor.x, clip.right + 60);
  release(cursor, true);
}

TEST_F(KnobTest, ARightClickWithoutMovementStillReportsAChange) {
  const HWND knob = openKnob(RKS_CHANGED);
  clickAt(at(knob, 40, 40), true);
  // Even with no drag, the right button's press and release report a change.
  EXPECT_EQ(codesFrom(1), std::vector<WORD>{RKN_CHANGED});
}

}  // namespace
}  // namespace rack::testing
