/*
 * Checks how the Static control paints and behaves, using a paint log of drawn texts with their
 * colours and the screen's pixels. The table tests reset the machine for every case and register
 * the recorder again, so each style is drawn alone on a fresh screen and log. Other tests change
 * the text, the style, the enabled state or the parent's WM_CTLCOLOR answer and then inspect the
 * next paint. The rest check icon sizing and that clicks pass through to the parent.
 */
#include "control_test.h"

#include "platform/gdi/screen.h"

#include <array>
#include "platform/user/paint.h"

namespace px::testing {
namespace {

class StaticTest : public ControlTest {
 protected:
  // Texts drawn for `hwnd` since the log was cleared, in order.
  std::vector<std::string> textsDrawn() {
    // Gathers the text of every "text" entry in the log, in log order and whichever window drew
    // it, so callers clear the log first.
    std::vector<std::string> out;
    for (const auto& e : log().ofKind("text")) out.push_back(e["text"]);
    return out;
  }
  // Clears the log, invalidates with erase and paints at once, so the log holds just this one
  // paint.
  void repaint(HWND hwnd) {
    log().clear();
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);
  }
};

// Where the glyphs land: dark pixels in the static's row band, by thirds of its width.
TEST_F(StaticTest, TextIsDrawnWithItsAlignment) {
  struct Case {
    DWORD style;
    std::array<bool, 3> inkInThird;
  };
  // Column x / 100 picks the third: x 0-99 gives 0, 100-199 gives 1 and 200-299 gives 2. A short
  // text like "Vol" inks only the third its alignment puts it in.
  const Case cases[] = {
      {SS_LEFT, {true, false, false}},
      {SS_CENTER, {false, true, false}},
      {SS_RIGHT, {false, false, true}},
      {SS_LEFTNOWORDWRAP, {true, false, false}},
      {SS_SIMPLE, {true, false, false}},
  };
  for (const Case& c : cases) {
    machine().reset(machine().config());
    registerRecorder();
    log().clear();
    start([&] { child("Static", "Vol", c.style, 0, 100, 300, 20, 1); });
    // The ASSERT stops the test if a style drew no text at all.
    ASSERT_TRUE(log().last("text")) << c.style;
    EXPECT_EQ((*log().last("text"))["text"], "Vol");
    std::array<bool, 3> ink{};
    for (int x = 0; x < 300; ++x)
      for (int y = 100; y < 120; ++y)
        if (gdi::screenPixel(x, y) == RGB(0, 0, 0)) ink[static_cast<std::size_t>(x / 100)] = true;
    EXPECT_EQ(ink, c.inkInThird) << c.style;
  }
}

TEST_F(StaticTest, LongTextWrapsAtWordsUnlessAskedNotTo) {
  struct Case {
    DWORD style;
    bool secondLineInked;
  };
  for (const Case& c : {Case{SS_LEFT, true}, Case{SS_LEFTNOWORDWRAP, false}}) {
    machine().reset(machine().config());
    registerRecorder();
    // At 60 pixels wide the static is too narrow to hold the whole text on one line.
    start([&] { child("Static", "one two three four five six seven", c.style, 0, 100, 60, 60, 1); });
    bool ink = false;
    // Rows 122-139 lie below the first line, which starts at y 100, and inside the 60-high static.
    // Ink there means a second line was drawn.
    for (int x = 0; x < 60; ++x)
      for (int y = 122; y < 140; ++y) ink |= gdi::screenPixel(x, y) == RGB(0, 0, 0);
    EXPECT_EQ(ink, c.secondLineInked) << c.style;
  }
}

TEST_F(StaticTest, SetTextRepaintsWithTheNewText) {
  HWND s = 0;
  start([&] { s = child("Static", "old", SS_LEFT, 10, 10, 200, 20, 1); });
  log().clear();
  SetWindowText(s, "new label");
  // The repaint that SetWindowText causes runs in the message loop, so the log holds only text
  // drawn after the change.
  runUntilIdle();
  EXPECT_EQ(textsDrawn(), std::vector<std::string>{"new label"});
}

TEST_F(StaticTest, ClearingBlackRectMakesItDrawText) {
  HWND s = 0;
  start([&] { s = child("Static", "Hello", SS_BLACKRECT, 10, 10, 100, 20, 1); });
  repaint(s);
  EXPECT_TRUE(textsDrawn().empty());
  // (50, 20) is inside the static, which covers 10..110 by 10..30.
  EXPECT_EQ(gdi::screenPixel(50, 20), RGB(0, 0, 0));
  // SS_BLACKRECT is 4 in the type bits 0x0F. Clearing those bits gives type 0, SS_LEFT, which
  // draws the window text.
  SetWindowLong(s, GWL_STYLE, GetWindowLong(s, GWL_STYLE) & ~0x0F);
  repaint(s);
  EXPECT_EQ(textsDrawn(), std::vector<std::string>{"Hello"});
}

TEST_F(StaticTest, RectanglesAndFramesUseTheirColours) {
  struct Case {
    DWORD style;
    COLORREF inside;
    COLORREF edge;
  };
  const Case cases[] = {
      {SS_BLACKRECT, RGB(0, 0, 0), RGB(0, 0, 0)},
      {SS_WHITERECT, RGB(255, 255, 255), RGB(255, 255, 255)},
      // A frame leaves its inside as it was (here the desktop grey under the clipped parent).
      {SS_BLACKFRAME, RGB(192, 192, 192), RGB(0, 0, 0)},
      {SS_WHITEFRAME, RGB(192, 192, 192), RGB(255, 255, 255)},
  };
  for (const Case& c : cases) {
    machine().reset(machine().config());
    registerRecorder();
    // Only WM_ERASEBKGND is taken over: it is answered with a white fill over 600 x 400 and a
    // result of 1. Every other message returns false.
    override() = [](HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT* result) {
      if (msg != WM_ERASEBKGND) return false;
      RECT all{0, 0, 600, 400};
      FillRect(static_cast<HDC>(wParam), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      *result = 1;
      return true;
    };
    start([&] { child("Static", "", c.style, 100, 100, 40, 30, 1); });
    // The static spans 100..139 by 100..129: (120, 115) is inside it, (100, 115) is on its left
    // edge and (139, 129) is its bottom-right corner.
    EXPECT_EQ(gdi::screenPixel(120, 115), c.inside) << c.style;
    EXPECT_EQ(gdi::screenPixel(100, 115), c.edge) << c.style;
    EXPECT_EQ(gdi::screenPixel(139, 129), c.edge) << c.style;
  }
}

TEST_F(StaticTest, ParentChoosesTheColoursThroughCtlColor) {
  std::vector<LPARAM> asked;
  override() = [&](HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (msg != WM_CTLCOLOR) return false;
    // lParam is kept so the test can check which control asked, and with which type.
    asked.push_back(lParam);
    SetTextColor(static_cast<HDC>(wParam), RGB(255, 0, 0));
    *result = static_cast<LRESULT>(GetStockObject(LTGRAY_BRUSH));
    return true;
  };
  HWND s = 0;
  start([&] { s = child("Static", "Red", SS_LEFT, 10, 10, 100, 20, 1); });
  ASSERT_FALSE(asked.empty());
  // The control's handle is in the low word and CTLCOLOR_STATIC in the high word.
  EXPECT_EQ(asked.back(), MAKELONG(s, CTLCOLOR_STATIC));
  auto last = log().last("text");
  ASSERT_TRUE(last);
  EXPECT_EQ(static_cast<COLORREF>(last->number("color")), RGB(255, 0, 0));
  // (95, 25) is inside the static but to the right of the short text, so it shows the brush.
  EXPECT_EQ(gdi::screenPixel(95, 25), RGB(192, 192, 192));
}

TEST_F(StaticTest, DisabledTextIsGrey) {
  HWND s = 0;
  start([&] { s = child("Static", "off", SS_LEFT, 10, 10, 100, 20, 1); });
  log().clear();
  // Disabling the static repaints it; runUntilIdle lets that paint run before the log is read.
  EnableWindow(s, FALSE);
  runUntilIdle();
  const auto last = log().last("text");
  ASSERT_TRUE(last);
  EXPECT_EQ(static_cast<COLORREF>(last->number("color")), GetSysColor(COLOR_GRAYTEXT));
}

TEST_F(StaticTest, IconStaticTakesTheIconSize) {
  HWND s = 0;
  start([&] { s = child("Static", "", SS_ICON, 10, 10, 80, 50, 1); });
  const HICON icon = LoadIcon(0, MAKEINTRESOURCE(IDI_HAND));
  ASSERT_NE(icon, 0);
  // The call returns the previous icon, and there is none yet.
  EXPECT_EQ(SendMessage(s, STM_SETICON, icon, 0), 0);
  EXPECT_EQ(SendMessage(s, STM_GETICON, 0, 0), icon);
  RECT r;
  GetClientRect(s, &r);
  // The 80 x 50 static was resized to the 32 x 32 icon.
  EXPECT_EQ(r.right, 32);
  EXPECT_EQ(r.bottom, 32);
}

TEST_F(StaticTest, StaticsAreTransparentToTheMouse) {
  HWND s = 0;
  start([&] { s = child("Static", "label", SS_LEFT, 10, 10, 100, 20, 1); });
  // (20, 15) is inside the label.
  clickAt(POINT{20, 15});
  // The static gets no message at all; the click lands on the parent.
  EXPECT_TRUE(messagesOf(s).empty());
  bool parentGotIt = false;
  for (const auto& r : received()) parentGotIt |= r.hwnd == parent && r.message == WM_LBUTTONDOWN;
  EXPECT_TRUE(parentGotIt);
  EXPECT_EQ(SendMessage(s, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
}

}  // namespace
}  // namespace px::testing
