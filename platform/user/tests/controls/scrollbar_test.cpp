/*
 * Drives the ScrollBar control with simulated mouse, keyboard and clock input and checks the
 * WM_VSCROLL/WM_HSCROLL notifications its parent received, as (code, position) pairs that
 * scrolls() pulls from the fixture's received log. makeBar builds a vertical bar with range 0..100
 * and then clears that log, so each test sees only what its own input caused; tests that run
 * several cases clear it again between them for the same reason. Other tests read the range and
 * position back, compare the screen pixels of two bars, or disable one arrow.
 */
#include "control_test.h"

#include "platform/gdi/screen.h"

namespace px::testing {
namespace {

class ScrollBarTest : public ControlTest {
 protected:
  // A vertical bar 17 x 200: arrows 0-16 and 183-199, thumb 17 high in the track between.
  HWND makeBar(DWORD style = SBS_VERT, int cx = 17, int cy = 200) {
    HWND bar = 0;
    // bar is written inside the lambda that start() runs, so it holds the handle only after start
    // returns.
    start([&] {
      bar = child("ScrollBar", "", style, 300, 10, cx, cy, 8);
      SetScrollRange(bar, SB_CTL, 0, 100, FALSE);
    });
    // Messages from creation and setup are dropped here, so scrolls() reports only what the test's
    // own input causes.
    received().clear();
    return bar;
  }
  // (code, pos) of each WM_VSCROLL/WM_HSCROLL the parent got from `bar`.
  std::vector<std::pair<WPARAM, int>> scrolls(HWND bar) {
    std::vector<std::pair<WPARAM, int>> out;
    // A control bar names itself in the high word of lParam, so the handle is compared as a 16-bit
    // word. The low word is read as int16, so a position such as 0xFFCE comes back as -50, not
    // 65486.
    for (const auto& r : received())
      if (r.hwnd == parent && (r.message == WM_VSCROLL || r.message == WM_HSCROLL) && HIWORD(r.lParam) == bar)
        out.push_back({r.wParam, static_cast<std::int16_t>(LOWORD(r.lParam))});
    return out;
  }
  using Seq = std::vector<std::pair<WPARAM, int>>;
};

TEST_F(ScrollBarTest, HeldArrowRepeatsAfterTheFirstDelayThenAtThePeriod) {
  HWND bar = makeBar();
  // y 195 is on the down arrow (rows 183-199). The press alone sends the first SB_LINEDOWN at
  // once, before any timer runs.
  press(at(bar, 8, 195));
  EXPECT_EQ(scrolls(bar), (Seq{{SB_LINEDOWN, 0}}));
  // One millisecond short of the first delay nothing has repeated. The next millisecond gives the
  // second code, and each period after that adds one more, 4 in all.
  advance(px::user::kScrollFirstRepeat_ms - 1);
  EXPECT_EQ(scrolls(bar).size(), 1u);
  advance(1);
  EXPECT_EQ(scrolls(bar).size(), 2u);
  advance(px::user::kScrollRepeat_ms);
  advance(px::user::kScrollRepeat_ms);
  EXPECT_EQ(scrolls(bar).size(), 4u);
  // Off the arrow the repeat pauses; the release ends the action.
  moveTo(at(bar, 8, 100));
  // With the pointer on the track at y 100 the button is still held, but three full periods add
  // nothing.
  advance(3 * px::user::kScrollRepeat_ms);
  EXPECT_EQ(scrolls(bar).size(), 4u);
  release(at(bar, 8, 100));
  EXPECT_EQ(scrolls(bar).back(), (std::pair<WPARAM, int>{SB_ENDSCROLL, 0}));
  EXPECT_EQ(GetCapture(), 0);
  // Long after the release no timer fires, so the count stays at the 4 line codes plus
  // SB_ENDSCROLL.
  advance(1000);
  EXPECT_EQ(scrolls(bar).size(), 5u);
  EXPECT_EQ(only(WM_VSCROLL)[0].wParam, SB_LINEDOWN);
}

TEST_F(ScrollBarTest, ClicksOnEachPartSendTheirCodes) {
  struct Case {
    const char* name;
    int pos;
    int y;
    Seq expected;
  };
  // Thumb top for range 0..100 is 17 + pos * 149 / 100, where 149 is the 166-pixel track less the
  // 17-pixel thumb. At pos 50 the thumb spans 91-107, so y 30 is above it and y 170 below it. At
  // pos 0 it spans 17-33, so y 60 is below it.
  const Case cases[] = {
      {"up arrow", 50, 5, {{SB_LINEUP, 0}, {SB_ENDSCROLL, 0}}},
      {"down arrow", 50, 190, {{SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}}},
      {"above the thumb", 50, 30, {{SB_PAGEUP, 0}, {SB_ENDSCROLL, 0}}},
      {"below the thumb", 50, 170, {{SB_PAGEDOWN, 0}, {SB_ENDSCROLL, 0}}},
      {"below the thumb at the top", 0, 60, {{SB_PAGEDOWN, 0}, {SB_ENDSCROLL, 0}}},
  };
  HWND bar = makeBar();
  for (const Case& c : cases) {
    // Redrawing moves the thumb before the click. The log is then cleared so each case's
    // expectation sees only its own click.
    SetScrollPos(bar, SB_CTL, c.pos, TRUE);
    received().clear();
    clickAt(at(bar, 8, c.y));
    // The wait after the release must bring nothing more: each click gives one code and
    // SB_ENDSCROLL.
    advance(600);
    EXPECT_EQ(scrolls(bar), c.expected) << c.name;
  }
}

TEST_F(ScrollBarTest, ThumbTracksThenReportsWhereItWasLetGoWithSignedPositions) {
  HWND bar = makeBar();
  SetScrollRange(bar, SB_CTL, -50, 50, FALSE);
  SetScrollPos(bar, SB_CTL, 0, TRUE);
  // Thumb at pos 0 of -50..50: start 17 + 50 * 149 / 100 = 91.
  press(at(bar, 8, 95));
  moveTo(at(bar, 8, 300));  // far below: the bottom
  moveTo(at(bar, 8, -100));  // far above: the top
  release(at(bar, 8, -100));
  // Each move past an end clamps to that end of the range. The release reports the last tracked
  // position, and the signed read in scrolls() keeps -50 negative.
  EXPECT_EQ(scrolls(bar), (Seq{{SB_THUMBTRACK, 50}, {SB_THUMBTRACK, -50}, {SB_THUMBPOSITION, -50}, {SB_ENDSCROLL, 0}}));
  // The control does not move its own thumb: the parent does.
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0);
}

TEST_F(ScrollBarTest, PositionsAreClampedToTheRange) {
  HWND bar = makeBar();
  // Both start at 1 so the checks show that the call wrote them.
  int lo = 1, hi = 1;
  GetScrollRange(bar, SB_CTL, &lo, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 100);
  // The call returns the old position, 0, and stores 500 clamped down to 100.
  EXPECT_EQ(SetScrollPos(bar, SB_CTL, 500, FALSE), 0);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 100);
  SetScrollRange(bar, SB_CTL, -20, 10, FALSE);
  // Narrowing the range pulls the stored 100 down to the new top, 10.
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 10);
  SetScrollPos(bar, SB_CTL, -30, FALSE);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), -20);
  // A window's own bars keep their ranges apart from each other.
  SetScrollRange(parent, SB_VERT, 0, 10, FALSE);
  SetScrollPos(parent, SB_VERT, 7, FALSE);
  // No range was set for SB_HORZ here, yet 70 is kept, so the 0..10 vertical range does not clamp
  // the horizontal bar.
  SetScrollPos(parent, SB_HORZ, 70, FALSE);
  EXPECT_EQ(GetScrollPos(parent, SB_VERT), 7);
  EXPECT_EQ(GetScrollPos(parent, SB_HORZ), 70);
}

TEST_F(ScrollBarTest, KeysScrollAHorizontalBarAndEndOnRelease) {
  HWND bar = 0;
  start([&] {
    bar = child("ScrollBar", "", SBS_HORZ, 10, 300, 200, 17, 9);
    SetFocus(bar);
  });
  // Four of the five keys each give a code, then SB_ENDSCROLL on release. VK_UP adds nothing on
  // this horizontal bar, as the 8-entry expectation shows.
  for (int vk : {VK_RIGHT, VK_LEFT, VK_NEXT, VK_HOME, VK_UP}) key(vk);
  EXPECT_EQ(scrolls(bar), (Seq{{SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}, {SB_LINEUP, 0}, {SB_ENDSCROLL, 0}, {SB_PAGEDOWN, 0},
                               {SB_ENDSCROLL, 0}, {SB_TOP, 0}, {SB_ENDSCROLL, 0}}));
  EXPECT_EQ(only(WM_HSCROLL).size(), 8u);
  EXPECT_EQ(SendMessage(bar, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
}

// Two bars alike but for the focus: the focused one marks its thumb, and only its thumb.
TEST_F(ScrollBarTest, ABarWithTheFocusShowsItOnItsThumb) {
  HWND focused = 0, plain = 0;
  start([&] {
    focused = child("ScrollBar", "", SBS_VERT, 300, 10, 17, 200, 8);
    plain = child("ScrollBar", "", SBS_VERT, 340, 10, 17, 200, 9);
    for (HWND bar : {focused, plain}) {
      SetScrollRange(bar, SB_CTL, 0, 100, FALSE);
      SetScrollPos(bar, SB_CTL, 50, TRUE);
    }
    SetFocus(focused);
  });
  // first and last are the top and bottom rows where the two bars' pixels differ at the same
  // offset.
  int first = -1, last = -1;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 17; ++x) {
      const POINT a = at(focused, x, y), b = at(plain, x, y);
      if (px::gdi::screenPixel(a.x, a.y) == px::gdi::screenPixel(b.x, b.y)) continue;
      if (first < 0) first = y;
      last = y;
    }
  ASSERT_GE(first, 0) << "the focus shows";
  // A quarter of the thumb's travel is (200 - 34 - 17) / 4 = 37, so every difference must lie
  // between rows 54 and 146. The thumb at pos 50 spans 91-107.
  EXPECT_GT(first, 17 + (200 - 2 * 17 - 17) / 4) << "not on the arrows or the upper track";
  EXPECT_LT(last, 200 - 17 - (200 - 2 * 17 - 17) / 4) << "not on the lower track or arrow";
}

TEST_F(ScrollBarTest, DisabledArrowDoesNothing) {
  HWND bar = makeBar();
  // Only the down arrow is disabled; the up arrow still works.
  EnableScrollBar(bar, SB_CTL, ESB_DISABLE_DOWN);
  clickAt(at(bar, 8, 195));
  EXPECT_TRUE(scrolls(bar).empty());
  clickAt(at(bar, 8, 5));
  // SB_LINEUP and SB_ENDSCROLL only: the earlier click on the disabled arrow left nothing in the
  // log.
  EXPECT_EQ(scrolls(bar).size(), 2u);
}

}  // namespace
}  // namespace px::testing
