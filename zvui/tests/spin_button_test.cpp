// ZVSpinButton: steps, limits, buddy reads and writes, the accelerating repeat on the manual
// clock, create-time sizing and the faces on the screen.
#include "dialog_fixture.h"

#include "zvui/bitmap_art.h"
#include "zvui/spin_button.h"

#include "platform/core/clock.h"
#include "platform/core/eventlog.h"

#include <gtest/gtest.h>

#include <string>

namespace zvui::testing {

namespace {

// The dialog hook matches WM_COMMAND on wParam equal to this id, so only the spin button's
// notifications are recorded.
constexpr WORD kSpinId = 50;
constexpr WORD kBuddyId = 51;

// One notification seen by the dialog: the manual clock's time when it arrived and the signed step
// it carried.
struct Step {
  px::TimeMs time;
  int step;
};

class SpinTest : public ZvuiDialogTest {
 protected:
  void SetUp() override {
    ZvuiDialogTest::SetUp();
    steps.clear();
    dialogHook() = [this](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> BOOL {
      // A nonzero high word is a step; zero is the release notice, which
      // ReleaseIsReportedWithNotifyUp counts on its own. The cast to short turns 0xFFFF into -1
      // for a downward step.
      if (message == WM_COMMAND && wParam == kSpinId && HIWORD(lParam) != 0)
        steps.push_back({px::clock().now(), static_cast<short>(HIWORD(lParam))});
      return FALSE;
    };
  }
  // A spin button at (100, 40) 20 x 30 with an edit buddy beside it.
  void openSpin(DWORD style, const char* buddyText = "0") {
    openDialog([&] {
      buddy = control("ZV_Edit", buddyText, WS_BORDER, 20, 40, 60, 20, kBuddyId);
      spin = control("ZVSpinButton", "", style, 100, 40, 20, 30, kSpinId);
    });
  }
  POINT upperFace() const { return at(spin, 5, 2); }
  // Three pixels above the client bottom, so the point stays on the lower face whatever height the
  // create-time sizing gives the window.
  POINT lowerFace() const {
    RECT c;
    GetClientRect(spin, &c);
    return at(spin, 5, c.bottom - 3);
  }
  // A refused buddy read adds one beep to the event log, so the tests compare this count before
  // and after a click.
  int beeps() { return static_cast<int>(log().count("beep")); }
  // Press and release given together: the press's step ends its wait at the waiting release.
  void clickSpin(POINT p) {
    px::user::injectMouseMove(p);
    px::user::injectMouseButton(px::user::MouseButton::Left, true, p);
    px::user::injectMouseButton(px::user::MouseButton::Left, false, p);
    runUntilIdle();
  }

  HWND spin = 0;
  HWND buddy = 0;
  std::vector<Step> steps;
};

TEST_F(SpinTest, HeldButtonRepeatsAfterTheDoubleClickTimeThenAQuarterThenAnEighth) {
  openSpin(0x03);
  // Buddy id 0 means the control keeps the value itself and notifies the dialog on every step,
  // which is what fills `steps`.
  SETSPINBUTTONATTR(spin, 0, 2000, MAKELONG(0, 0));
  // The expected delays are derived from this value: 500 before the first repeat, then 500 / 4 =
  // 125 twice, then 500 / 8 = 62 (integer division) for each later repeat.
  ASSERT_EQ(GetDoubleClickTime(), 500);
  const px::TimeMs pressed = px::clock().now();
  px::user::injectAt(pressed + 1200, [this] {
    px::user::injectMouseButton(px::user::MouseButton::Left, false, upperFace());
  });
  pressAt(upperFace());
  // Seven steps give the six gaps checked below. Steps fall at about 0, 500, 625, 750, 812, 874
  // and 936, all before the release at 1200.
  ASSERT_GE(steps.size(), 7u);
  EXPECT_EQ(steps[0].time, pressed);
  const std::vector<px::TimeMs> delays = {500, 125, 125, 62, 62, 62};
  for (std::size_t i = 0; i < delays.size(); ++i) {
    const px::TimeMs gap = steps[i + 1].time - steps[i].time;
    EXPECT_GE(gap, delays[i]) << "repeat " << i + 1;
    EXPECT_LE(gap, delays[i] + 3) << "repeat " << i + 1;
  }
  for (const Step& s : steps) EXPECT_EQ(s.step, 1);
  const px::TimeMs last = steps.back().time;
  EXPECT_LE(last, pressed + 1200);
  int min = 0;
  int max = 0;
  int value = 0;
  // With no buddy and a range of 0 to 2000, each +1 step raises the stored value by one, so the
  // value equals the number of steps.
  EXPECT_EQ(GETSPINBUTTONATTR(spin, &min, &max, &value), static_cast<int>(steps.size()));
  EXPECT_EQ(value, static_cast<int>(steps.size()));
  // After the release the capture is given back and the control no longer reports itself pressed.
  EXPECT_EQ(GetCapture(), 0);
  EXPECT_EQ(SendMessage(spin, kSpmGetPressed, 0, 0), 0);
}

TEST_F(SpinTest, MovingTheMouseWhileHeldNeitherStepsNorStops) {
  openSpin(0x03);
  const px::TimeMs pressed = px::clock().now();
  // The moves stay inside the upper face. They come both between repeats and just after one (550
  // follows the 501 step), and none of them may add a step or restart the delay.
  for (px::TimeMs t : {100, 300, 550, 600, 700})
    px::user::injectAt(pressed + t, [this] { px::user::injectMouseMove(at(spin, 6, 3)); });
  px::user::injectAt(pressed + 900, [this] {
    px::user::injectMouseButton(px::user::MouseButton::Left, false, upperFace());
  });
  pressAt(upperFace());
  // Steps at 0, 501, 627, 753, 816 and 879, as without the moves.
  ASSERT_EQ(steps.size(), 6u);
  // The gaps are 501, 126, 126, 63 and 63, each within the 3 ms tolerance. A move that restarted
  // the delay would push the fourth step past 753.
  EXPECT_EQ(steps[3].time - pressed, 753u);
  EXPECT_EQ(steps[5].time - pressed, 879u);
}

TEST_F(SpinTest, AtTheLimitTheButtonNotifiesInsteadOfWriting) {
  openSpin(0x83, "2000");
  // The value is already at the maximum, with the edit as buddy.
  SETSPINBUTTONATTR(spin, 1, 2000, MAKELONG(2000, kBuddyId));
  EXPECT_EQ(textOf(buddy), "2000");
  // Stepping up from 2000 would pass the maximum, so the buddy is left alone and a +1 notification
  // goes to the dialog instead.
  clickSpin(upperFace());
  EXPECT_EQ(textOf(buddy), "2000");
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].step, 1);
  // Below the limit the buddy is written and nothing is sent.
  steps.clear();
  clickSpin(lowerFace());
  EXPECT_EQ(textOf(buddy), "1999");
  EXPECT_TRUE(steps.empty());
}

TEST_F(SpinTest, BuddyTextIsReadAsTheDialogReadsNumbers) {
  struct Case {
    const char* text;
    int min;
    const char* after;  // nullptr: refused
  };
  // A leading space is accepted and a trailing one is not. Empty or non-numeric text is refused.
  // "-3" is read as signed only when the minimum is negative, giving -2 after one step up. A
  // refused read leaves the text unchanged and beeps once.
  const std::vector<Case> cases = {
      {" 12", 0, "13"},
      {"12 ", 0, nullptr},
      {"abc", 0, nullptr},
      {"", 0, nullptr},
      {"-3", 0, nullptr},   // unsigned while the minimum is 0 or more
      {"-3", -10, "-2"},
      {"70000", -10, nullptr},
  };
  openSpin(0x83);
  for (const Case& c : cases) {
    SETSPINBUTTONATTR(spin, c.min, 100, MAKELONG(0, kBuddyId));
    SetWindowText(buddy, c.text);
    // Focus starts on the spin button, so the check below shows that a click moves it to the buddy
    // whether or not the read succeeds.
    SetFocus(spin);
    runUntilIdle();
    const int beepsBefore = beeps();
    clickSpin(upperFace());
    if (c.after) {
      EXPECT_EQ(textOf(buddy), c.after) << '"' << c.text << '"';
      EXPECT_EQ(beeps(), beepsBefore) << '"' << c.text << '"';
    } else {
      EXPECT_EQ(textOf(buddy), c.text) << '"' << c.text << '"';
      EXPECT_EQ(beeps(), beepsBefore + 1) << '"' << c.text << '"';
    }
    EXPECT_EQ(GetFocus(), buddy) << '"' << c.text << '"';
    EXPECT_TRUE(steps.empty()) << '"' << c.text << '"';
    EXPECT_EQ(GetCapture(), 0);
  }
}

TEST_F(SpinTest, FacesStepByStyleAndHalf) {
  struct Case {
    DWORD style;
    bool firstHalf;
    int step;
  };
  const std::vector<Case> cases = {
      {0x03, true, 1},  {0x03, false, -1}, {0x01, true, 1},  {0x01, false, -1},  // style 1 low half steps down
      {0x02, true, -1}, {0x30, true, -1},  {0x30, false, 1}, {0x20, true, 1},
  };
  for (const Case& c : cases) {
    openSpin(c.style);
    SETSPINBUTTONATTR(spin, -100, 100, MAKELONG(0, 0));
    RECT client;
    GetClientRect(spin, &client);
    // Either of the two low style bits selects the vertical layout. Otherwise the faces lie side
    // by side and the first half is the left end.
    const bool vertical = (c.style & 0x03) != 0;
    POINT p = vertical ? at(spin, client.right / 2, c.firstHalf ? 1 : client.bottom - 2)
                       : at(spin, c.firstHalf ? 1 : client.right - 2, client.bottom / 2);
    clickSpin(p);
    ASSERT_EQ(steps.size(), 1u) << c.style;
    EXPECT_EQ(steps[0].step, c.step) << std::hex << c.style << " first half " << c.firstHalf;
    steps.clear();
    // Each case closes its dialog, so the next openSpin creates a fresh control with the new
    // style.
    PostMessage(dialog, WM_CLOSE, 0, 0);
    runUntilIdle();
  }
}

TEST_F(SpinTest, CreateSizesTheWindowToItsFaces) {
  struct Case {
    DWORD style;
    RECT expected;  // in the dialog's client coordinates, created at (100, 40) 20 x 30
  };
  // The vertical case becomes face width 11 + 1 = 12 wide, and 30 + 2 = 32 high starting one pixel
  // higher. With 0x40 only the width changes to 11. The horizontal case becomes face height 11 + 3
  // = 14 high, one pixel higher.
  const std::vector<Case> cases = {
      {0x03, {100, 39, 112, 71}},  // 11 + 1 wide, 2 higher and moved up by 1
      {0x43, {100, 40, 111, 70}},  // keeps its size apart from the face width
      {0x30, {100, 39, 120, 53}},  // horizontal: face height + 3
      {0x70, {100, 40, 120, 51}},
  };
  for (const Case& c : cases) {
    openSpin(c.style);
    RECT r;
    GetWindowRect(spin, &r);
    EXPECT_EQ(r.left, c.expected.left) << std::hex << c.style;
    EXPECT_EQ(r.top, c.expected.top) << std::hex << c.style;
    EXPECT_EQ(r.right, c.expected.right) << std::hex << c.style;
    EXPECT_EQ(r.bottom, c.expected.bottom) << std::hex << c.style;
    PostMessage(dialog, WM_CLOSE, 0, 0);
    runUntilIdle();
  }
}

TEST_F(SpinTest, FrameAndPressedFaceOnTheScreen) {
  openSpin(0x03);
  RECT r;
  GetWindowRect(spin, &r);
  const int w = r.right - r.left;
  const int h = r.bottom - r.top;
  // The top row is grey except its last pixel, while the right column below it and the whole
  // bottom row are white.
  for (int x = 0; x < w - 1; ++x) EXPECT_EQ(pixel(r.left + x, r.top), RGB(128, 128, 128)) << "top row " << x;
  for (int y = 1; y < h; ++y) EXPECT_EQ(pixel(r.right - 1, r.top + y), RGB(255, 255, 255)) << "right column " << y;
  for (int x = 0; x < w; ++x) EXPECT_EQ(pixel(r.left + x, r.bottom - 1), RGB(255, 255, 255)) << "bottom row " << x;

  // Compares the face-sized block at the window's left edge with the named bitmap from column
  // sourceX. The pressed picture starts one face width into the bitmap.
  auto showsFace = [&](const char* name, int sourceX, int top) {
    const px::gdi::Surface picture = bitmapPicture(name);
    for (int y = 0; y < kVerticalSpinHeight_pixels; ++y)
      for (int x = 0; x < kVerticalSpinFaceWidth_pixels; ++x)
        if (px::gdi::pixelFromColor(pixel(r.left + x, top + y)) != picture.at(sourceX + x, y)) return false;
    return true;
  };
  EXPECT_TRUE(showsFace("SPINU", 0, r.top + 1));
  EXPECT_TRUE(showsFace("SPIND", 0, r.bottom - 1 - kVerticalSpinHeight_pixels));
  // Held on the lower face (the release comes later), the pressed half shows.
  const px::TimeMs now = px::clock().now();
  bool pressedShown = false;
  // Sampled at 200 ms, before the first repeat at 500, while the button is still held on the lower
  // face.
  px::user::injectAt(now + 200, [&] {
    pressedShown = showsFace("SPIND", kVerticalSpinFaceWidth_pixels, r.bottom - 1 - kVerticalSpinHeight_pixels);
    px::user::injectMouseButton(px::user::MouseButton::Left, false, lowerFace());
  });
  pressAt(lowerFace());
  EXPECT_TRUE(pressedShown);
  EXPECT_TRUE(showsFace("SPIND", 0, r.bottom - 1 - kVerticalSpinHeight_pixels)) << "released";
}

TEST_F(SpinTest, ReleaseIsReportedWithNotifyUp) {
  openSpin(0x07);
  int releases = 0;
  // This hook replaces the step recorder from SetUp and counts only the release notice, whose high
  // word is 0.
  dialogHook() = [&](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> BOOL {
    if (message == WM_COMMAND && wParam == kSpinId && HIWORD(lParam) == 0) ++releases;
    return FALSE;
  };
  clickSpin(upperFace());
  EXPECT_EQ(releases, 1);
}

}  // namespace

}  // namespace zvui::testing
