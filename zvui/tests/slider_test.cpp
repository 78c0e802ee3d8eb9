// ZVSlider: start values, drags and presets in both notification modes, the exports, and the
// look read off the screen.
#include "dialog_fixture.h"

#include "zvui/slider.h"

#include <gtest/gtest.h>

namespace zvui::testing {

namespace {

constexpr WORD kSliderId = 60;
constexpr WORD kBuddyId = 61;
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kLightGrey = RGB(192, 192, 192);

// handles(n) puts the handle count at bit 12, so handles(2) = 0x2000; ticks(n) puts the tick count
// at bit 8, so ticks(5) = 0x500.
DWORD handles(int n) { return static_cast<DWORD>(n) << 12; }
DWORD ticks(int n) { return static_cast<DWORD>(n) << 8; }

class SliderTest : public ZvuiDialogTest {
 protected:
  // A horizontal slider at (20, 100), 200 x 24: handle size s = 7, track length L = 181.
  void openSlider(DWORD style, int cx = 200) {
    openDialog([&] {
      // The buddy edit at kBuddyId receives the value text whenever a SETSLIDERPOS call names it.
      buddy = control("ZV_Edit", "", WS_BORDER, 250, 100, 60, 20, kBuddyId);
      slider = control("ZVSlider", "", style, 20, 100, cx, 24, kSliderId);
    });
  }
  // The screen x at which the slider reads `value` (range 0 to 100).
  POINT pointFor(int c) const { return at(slider, c + 7, 12); }
  void sendToSlider(UINT message, POINT screen) {
    ScreenToClient(slider, &screen);
    SendMessage(slider, message, 0, MAKELONG(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
    runUntilIdle();
  }
  // WM_COMMAND from the slider (the buddy edit reports its changes too).
  static std::vector<Notice> sliderCommands() {
    std::vector<Notice> out;
    for (const Notice& n : noticesOf(WM_COMMAND))
      if (n.wParam == kSliderId) out.push_back(n);
    return out;
  }
  HWND slider = 0;
  HWND buddy = 0;
};

TEST_F(SliderTest, StartsWithRangeZeroToHundredAndSpreadHandles) {
  struct Case {
    int handleCount;
    std::array<int, 3> positions;
  };
  for (const Case& c : std::vector<Case>{{1, {0, 0, 0}}, {2, {0, 100, 0}}, {3, {0, 50, 100}}}) {
    openSlider(handles(c.handleCount));
    // GETSLIDERRANGE packs min in the low word and max in the high word.
    EXPECT_EQ(GETSLIDERRANGE(slider), MAKELONG(0, 100));
    // With one handle all three read 0; two start at the ends; three start at 0, 50 and 100.
    for (WORD h = 0; h < 3; ++h) EXPECT_EQ(GETSLIDERPOS(slider, h), c.positions[h]) << c.handleCount << " " << h;
    EXPECT_EQ(GETSLIDERPOS(slider, 7), c.positions[2]) << "any other number is handle 2";
    EXPECT_EQ(SendMessage(slider, kSlmGetUserWord, 0, 0), 0);
    // Closing the dialog lets the next case open a fresh slider.
    PostMessage(dialog, WM_CLOSE, 0, 0);
    runUntilIdle();
  }
}

TEST_F(SliderTest, TicksMakeAHorizontalSliderTwoPixelsTaller) {
  struct Case {
    DWORD style;
    RECT expected;  // created at (20, 100), 200 x 24
  };
  const std::vector<Case> cases = {
      {handles(1) | ticks(5), {20, 99, 220, 125}},
      {handles(1) | ticks(1), {20, 100, 220, 124}},
      {handles(1) | ticks(5) | kSlsVertical, {20, 100, 220, 124}},
      {handles(1) | ticks(5) | kSlsOwnerDraw, {20, 100, 220, 124}},
  };
  for (const Case& c : cases) {
    openSlider(c.style);
    RECT r;
    GetWindowRect(slider, &r);
    // Five ticks grow the window one pixel up and one down, from 24 to 26 tall; one tick, a
    // vertical slider or an owner-drawn one keep the size.
    EXPECT_EQ(r.top, c.expected.top) << std::hex << c.style;
    EXPECT_EQ(r.bottom, c.expected.bottom) << std::hex << c.style;
    PostMessage(dialog, WM_CLOSE, 0, 0);
    runUntilIdle();
  }
}

TEST_F(SliderTest, DragReportsEveryPositionToTheParentAndTheNearestHandleMoves) {
  openSlider(handles(2));
  // Value 50 lies exactly between the handles at 0 and 100: the lower number drags.
  pressAt(pointFor(91));
  moveTo(pointFor(181));
  releaseAt(pointFor(200));
  const std::vector<Notice> scrolls = noticesOf(WM_HSCROLL);
  // Press, move, the move to the release point, release.
  ASSERT_EQ(scrolls.size(), 4u);
  const std::vector<int> values = {50, 100, 100, 100};
  for (std::size_t i = 0; i < scrolls.size(); ++i) {
    // wParam is the handle number, LOWORD the value and HIWORD the slider's window.
    EXPECT_EQ(scrolls[i].wParam, 0) << i;
    // The release at pointFor(200) lies past the track's end and is clamped to 100.
    EXPECT_EQ(LOWORD(scrolls[i].lParam), values[i]) << i;
    EXPECT_EQ(HIWORD(scrolls[i].lParam), slider) << i;
  }
  EXPECT_EQ(GETSLIDERPOS(slider, 0), 0) << "the parent moves the handle";
  notices().clear();
  pressAt(pointFor(95));
  releaseAt(pointFor(95));
  // 95 × 100 / 181 gives 52, nearer to handle 1 at 100 than to handle 0 at 0.
  EXPECT_EQ(noticesOf(WM_HSCROLL).front().wParam, 1) << "52 is nearer to 100";
  // Release gives up the mouse capture.
  EXPECT_EQ(GetCapture(), 0);
}

TEST_F(SliderTest, SelfPositioningDragMovesTheHandleAndReportsTheRelease) {
  openSlider(kSlsAutoSet | handles(1));
  // Names the buddy and starts at 0, so the drag's changes show in the buddy.
  SETSLIDERPOS(slider, 0, 0, kBuddyId);
  notices().clear();
  pressAt(pointFor(0));
  moveTo(pointFor(91));
  // With kSlsAutoSet the slider moves its own handle and writes the buddy while dragging, and
  // sends no WM_COMMAND until the release.
  EXPECT_EQ(GETSLIDERPOS(slider, 0), 50);
  EXPECT_EQ(textOf(buddy), "50");
  EXPECT_TRUE(sliderCommands().empty());
  releaseAt(pointFor(181));
  ASSERT_EQ(sliderCommands().size(), 1u);
  // The single WM_COMMAND's lParam carries the range, packed as GETSLIDERRANGE packs 0 to 100.
  EXPECT_EQ(sliderCommands()[0].lParam, MAKELONG(0, 100));
  EXPECT_EQ(textOf(buddy), "100");
}

TEST_F(SliderTest, PresetsByButton) {
  struct Case {
    const char* name;
    int handleCount;
    int min;
    int max;
    UINT message;
    std::array<int, 3> positions;
  };
  // Double click gives 0 when the range spans 0, else min; the right button gives max; the middle
  // button gives (10 + 21) / 2 = 15 by integer division; two handles take -8 and 8, three take 0,
  // 20 and 40.
  const std::vector<Case> cases = {
      {"double click spanning 0", 1, -50, 50, WM_LBUTTONDBLCLK, {0, 0, 0}},
      {"double click above 0", 1, 10, 20, WM_LBUTTONDBLCLK, {10, 0, 0}},
      {"right button", 1, 10, 20, WM_RBUTTONDOWN, {20, 0, 0}},
      {"middle button", 1, 10, 21, WM_MBUTTONDOWN, {15, 0, 0}},
      {"two handles", 2, -8, 8, WM_RBUTTONDOWN, {-8, 8, 0}},
      {"three handles", 3, 0, 40, WM_LBUTTONDBLCLK, {0, 20, 40}},
  };
  for (const Case& c : cases) {
    openSlider(kSlsAutoSet | handles(c.handleCount));
    SETSLIDERRANGE(slider, c.min, c.max);
    // Handle 0 starts at 3 with the buddy named, so every preset visibly changes it.
    SETSLIDERPOS(slider, 0, 3, kBuddyId);
    notices().clear();
    SendMessage(slider, c.message, 0, MAKELONG(30, 10));
    for (WORD h = 0; h < static_cast<WORD>(c.handleCount); ++h)
      EXPECT_EQ(GETSLIDERPOS(slider, h), c.positions[h]) << c.name << " handle " << h;
    // One WM_COMMAND per handle, and the buddy shows handle 0's new value.
    EXPECT_EQ(sliderCommands().size(), static_cast<std::size_t>(c.handleCount)) << c.name;
    EXPECT_EQ(textOf(buddy), std::to_string(c.positions[0])) << c.name;
    PostMessage(dialog, WM_CLOSE, 0, 0);
    runUntilIdle();
  }
}

TEST_F(SliderTest, RightClickOnASelfPositioningSliderGoesToTheMaximum) {
  openSlider(kSlsAutoSet | handles(1));
  SETSLIDERRANGE(slider, 0, 80);
  SETSLIDERPOS(slider, 0, 10, kBuddyId);
  notices().clear();
  const POINT p = pointFor(40);
  // Sent through the input queue as a real right click, not with SendMessage.
  px::user::injectMouseMove(p);
  px::user::injectMouseButton(px::user::MouseButton::Right, true, p);
  px::user::injectMouseButton(px::user::MouseButton::Right, false, p);
  runUntilIdle();
  EXPECT_EQ(GETSLIDERPOS(slider, 0), 80);
  EXPECT_EQ(textOf(buddy), "80");
  ASSERT_EQ(sliderCommands().size(), 1u);
  // lParam again packs the range, here 0 to 80.
  EXPECT_EQ(sliderCommands()[0].lParam, MAKELONG(0, 80));
}

TEST_F(SliderTest, SetPosShowsTheRawValueAndClampsTheHandle) {
  openSlider(handles(1));
  struct Case {
    int value;
    const char* buddyText;
    int position;
  };
  for (const Case& c : std::vector<Case>{{150, "150", 100}, {-7, "-7", 0}, {42, "42", 42}}) {
    SETSLIDERPOS(slider, 0, c.value, kBuddyId);
    // The buddy shows the value as given while the handle is clamped to 0..100: 150 reads back
    // 100, -7 reads back 0.
    EXPECT_EQ(textOf(buddy), c.buddyText);
    EXPECT_EQ(GETSLIDERPOS(slider, 0), c.position);
  }
  // Without a buddy id the stored buddy stays and is not written.
  SETSLIDERPOS(slider, 0, 60, 0);
  EXPECT_EQ(textOf(buddy), "42");
  EXPECT_EQ(GETSLIDERPOS(slider, 0), 60);
}

TEST_F(SliderTest, TooShortSliderIgnoresTheMouse) {
  openSlider(handles(1), 19);  // L = 19 - 14 - 5 = 0
  pressAt(at(slider, 5, 5));
  releaseAt(at(slider, 5, 5));
  // Neither the drag above nor the right button reports a value or takes the capture.
  SendMessage(slider, WM_RBUTTONDOWN, 0, MAKELONG(5, 5));
  runUntilIdle();
  EXPECT_TRUE(noticesOf(WM_HSCROLL).empty());
  EXPECT_EQ(GetCapture(), 0);
}

TEST_F(SliderTest, HandleRectangles) {
  struct Case {
    DWORD style;
    int width;
    int height;
    int position;
    int size;
    RECT expected;
  };
  // Horizontal 200 x 24: s 7, margin 2, len 200 - 18 - 1 = 181.
  // Vertical 24 x 120: s 7, len 120 - 18 - 1 = 101.
  const std::vector<Case> cases = {
      {handles(1), 200, 24, 0, 7, {2, 2, 18, 23}},
      {handles(1), 200, 24, 50, 7, {92, 2, 108, 23}},
      {handles(1), 200, 24, 100, 3, {183, 2, 191, 23}},
      {handles(1) | kSlsNoMargin, 200, 24, 100, 7, {185, 0, 201, 25}},
      {handles(1) | kSlsVertical, 24, 120, 0, 7, {2, 103, 23, 119}},
      {handles(1) | kSlsVertical | kSlsTopMin, 24, 120, 0, 7, {2, 2, 23, 18}},
      // Owner-drawn: s is 0, so len = 200 - 4 - 1 = 195 and the rectangle is one pixel wide.
      {handles(1) | kSlsOwnerDraw, 200, 24, 50, 7, {99, 2, 100, 23}},
  };
  for (const Case& c : cases) {
    openDialog([&] { slider = control("ZVSlider", "", c.style, 20, 20, c.width, c.height, kSliderId); });
    // Buddy id 0 leaves the buddy alone.
    SETSLIDERPOS(slider, 0, c.position, 0);
    RECT r;
    // left = margin + value × len / 100 and width 2 × size + 2: value 50 gives 2 + 90 = 92 to 108;
    // size 3 at 100 gives 183 to 191; vertical value 0 sits at the bottom, top 103 = 2 + 101,
    // unless kSlsTopMin.
    GETSLIDERHANDLERECT(slider, 0, &r, c.size);
    EXPECT_EQ(r.left, c.expected.left) << std::hex << c.style << " " << c.position;
    EXPECT_EQ(r.top, c.expected.top) << std::hex << c.style << " " << c.position;
    EXPECT_EQ(r.right, c.expected.right) << std::hex << c.style << " " << c.position;
    EXPECT_EQ(r.bottom, c.expected.bottom) << std::hex << c.style << " " << c.position;
    // With min equal to max the rectangle comes back empty.
    SETSLIDERRANGE(slider, 5, 5);
    GETSLIDERHANDLERECT(slider, 0, &r, c.size);
    EXPECT_TRUE(IsRectEmpty(&r)) << "an empty range";
    PostMessage(dialog, WM_CLOSE, 0, 0);
    runUntilIdle();
  }
}

TEST_F(SliderTest, HandleSizesFollowTheDialogBaseUnits) {
  // u is 5 when the base unit width is above 8, else 4.
  const int u = LOWORD(GetDialogBaseUnits()) > 8 ? 5 : 4;
  // Types 0 and 1 measure 2u + 1 wide and u tall, types 2 and 3 the reverse; u = 4 gives 9 by 4.
  // Type 4 gives 0.
  EXPECT_EQ(GETSLIDERHANDLESIZE(0), MAKELONG(static_cast<WORD>(2 * u + 1), static_cast<WORD>(u)));
  EXPECT_EQ(GETSLIDERHANDLESIZE(1), MAKELONG(static_cast<WORD>(2 * u + 1), static_cast<WORD>(u)));
  EXPECT_EQ(GETSLIDERHANDLESIZE(2), MAKELONG(static_cast<WORD>(u), static_cast<WORD>(2 * u + 1)));
  EXPECT_EQ(GETSLIDERHANDLESIZE(3), MAKELONG(static_cast<WORD>(u), static_cast<WORD>(2 * u + 1)));
  EXPECT_EQ(GETSLIDERHANDLESIZE(4), 0);
}

TEST_F(SliderTest, FrameTrackAndHandleOnTheScreen) {
  openSlider(handles(1));
  SETSLIDERPOS(slider, 0, 50, 0);
  runUntilIdle();
  const POINT o = at(slider, 0, 0);
  // A sunken double frame: grey and black on the top and left, white and light grey on the bottom
  // and right.
  EXPECT_EQ(pixel(o.x + 50, o.y), kGrey) << "outer top";
  EXPECT_EQ(pixel(o.x, o.y + 10), kGrey) << "outer left";
  EXPECT_EQ(pixel(o.x + 50, o.y + 23), kWhite) << "outer bottom";
  EXPECT_EQ(pixel(o.x + 199, o.y + 10), kWhite) << "outer right";
  EXPECT_EQ(pixel(o.x + 50, o.y + 1), kBlack) << "inner top";
  EXPECT_EQ(pixel(o.x + 50, o.y + 22), kLightGrey) << "inner bottom";
  // Track line at y = 24 - (7 + 5) = 12: dark, light grey below, from x 9 to 190.
  EXPECT_EQ(pixel(o.x + 20, o.y + 12), kBlack);
  EXPECT_EQ(pixel(o.x + 20, o.y + 13), kLightGrey);
  EXPECT_EQ(pixel(o.x + 20, o.y + 8), kWhite) << "the inside is white";
  // The handle at 50: p = 50 * 181 / 100 = 90, tip at (9 + 90, 14), pointing up; its body
  // black, its shadow light grey one pixel right.
  EXPECT_EQ(pixel(o.x + 99, o.y + 17), kBlack);
  EXPECT_EQ(pixel(o.x + 99 + 6, o.y + 14 + 7), kLightGrey);
  EnableWindow(slider, FALSE);
  runUntilIdle();
  // Disabled, both the handle and the track are drawn grey.
  EXPECT_EQ(pixel(o.x + 99, o.y + 17), kGrey) << "disabled handle";
  EXPECT_EQ(pixel(o.x + 20, o.y + 12), kGrey) << "disabled track";
}

TEST_F(SliderTest, ExportedHandlesOfEachType) {
  // A 40 x 40 memory canvas, light grey; each type drawn with its tip at (20, 20).
  struct Case {
    WORD type;
    POINT inside;   // a pixel inside the triangle
    POINT outside;  // beyond the tip
  };
  const int u = LOWORD(GetDialogBaseUnits()) > 8 ? 5 : 4;
  // Type 0's triangle lies below its tip, 1 above, 2 to the right and 3 to the left; two pixels
  // the other way stay light grey.
  const std::vector<Case> cases = {
      {0, {20, 20 + u - 1}, {20, 20 - 2}},
      {1, {20, 20 - u + 1}, {20, 20 + 2}},
      {2, {20 + u - 1, 20}, {20 - 2, 20}},
      {3, {20 - u + 1, 20}, {20 + 2, 20}},
  };
  runInTask([&] {
    for (const Case& c : cases) {
      // Each case draws on a new canvas, so one type's pixels cannot leak into the next check.
      const HDC screen = GetDC(0);
      const HDC dc = CreateCompatibleDC(screen);
      const HBITMAP bitmap = CreateCompatibleBitmap(screen, 40, 40);
      ReleaseDC(0, screen);
      const HGDIOBJ old = SelectObject(dc, bitmap);
      const RECT all{0, 0, 40, 40};
      FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
      SLIDERDRAWHANDLE(dc, 20, 20, c.type, 0);
      EXPECT_EQ(GetPixel(dc, c.inside.x, c.inside.y), kWhite) << "type " << c.type;
      EXPECT_EQ(GetPixel(dc, c.outside.x, c.outside.y), kLightGrey) << "type " << c.type;
      EXPECT_EQ(GetPixel(dc, 20, 20), kBlack) << "the tip is outlined, type " << c.type;
      SelectObject(dc, old);
      DeleteObject(bitmap);
      DeleteDC(dc);
    }
  });
}

TEST_F(SliderTest, ABoxTakingTheMouseDuringADragLeavesTheNextDragWorking) {
  HWND spin = 0;
  openDialog([&] {
    slider = control("ZVSlider", "", handles(1), 20, 100, 200, 24, kSliderId);
    spin = control("ZVSpinButton", "", 0x03, 260, 100, 12, 30, 62);
  });
  bool boxShown = false;
  // Returning FALSE keeps the dialog's own handling; boxShown limits the capture grab to the first
  // WM_HSCROLL.
  dialogHook() = [&](HWND hwnd, UINT message, WPARAM, LPARAM) -> BOOL {
    if (message != WM_HSCROLL || boxShown) return FALSE;
    // As a modal box does: it takes the mouse for itself and gives it up when it closes.
    boxShown = true;
    // Capture taken away from the slider mid-drag and then released leaves the slider without the
    // capture it set.
    SetCapture(hwnd);
    ReleaseCapture();
    return FALSE;
  };
  pressAt(pointFor(50));
  // The release lands outside the slider, on the dialog.
  releaseAt(at(dialog, 5, 5));
  ASSERT_TRUE(boxShown);
  notices().clear();
  // The spin button and the slider both answer at once.
  const POINT spinUp = at(spin, 5, 2);
  px::user::injectMouseMove(spinUp);
  px::user::injectMouseButton(px::user::MouseButton::Left, true, spinUp);
  px::user::injectMouseButton(px::user::MouseButton::Left, false, spinUp);
  runUntilIdle();
  // One WM_COMMAND shows the spin button's click got through.
  EXPECT_EQ(noticesOf(WM_COMMAND).size(), 1u);
  pressAt(pointFor(100));
  releaseAt(pointFor(100));
  // The press and the release each report, so the next drag works from its press.
  EXPECT_EQ(noticesOf(WM_HSCROLL).size(), 2u);
}

}  // namespace

}  // namespace zvui::testing
