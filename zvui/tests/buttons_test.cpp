// ZV_Radio, ZV_Check, ZV_Static and ZV_Group: clicks, keys and group walks as a person gives
// them, and the faces read off the screen.
#include "dialog_fixture.h"

#include "zvui/bitmap_art.h"
#include "zvui/button3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace zvui::testing {

namespace {

constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kLightGrey = RGB(192, 192, 192);
constexpr COLORREF kBlack = RGB(0, 0, 0);

class ButtonTest : public ZvuiDialogTest {
 protected:
  // Three automatic radio buttons in one group (ids 201-203, 20 pixels apart from y 20) and
  // a check box after them that starts the next group.
  void openRadioGroup(DWORD checkStyle = BS_AUTOCHECKBOX) {
    openDialog([&] {
      radios[0] = control("ZV_Radio", "First", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 20, 20, 120, 16, 201);
      radios[1] = control("ZV_Radio", "Second", BS_AUTORADIOBUTTON, 20, 40, 120, 16, 202);
      radios[2] = control("ZV_Radio", "Third", BS_AUTORADIOBUTTON, 20, 60, 120, 16, 203);
      check = control("ZV_Check", "Loop", checkStyle | WS_GROUP | WS_TABSTOP, 20, 90, 120, 16, 301);
    });
  }
  std::vector<int> checkedStates() const {
    std::vector<int> out;
    for (HWND r : radios) out.push_back(static_cast<int>(SendMessage(r, BM_GETCHECK, 0, 0)));
    return out;
  }
  // BN_CLICKED notices from a control.
  static int clicksFrom(HWND control) {
    int n = 0;
    for (const Notice& notice : noticesOf(WM_COMMAND))
      if (LOWORD(notice.lParam) == control && HIWORD(notice.lParam) == BN_CLICKED) ++n;
    return n;
  }
  // Whether the screen shows the named bitmap at the control's top-left.
  static bool showsImage(HWND control, const char* name) {
    const px::gdi::Surface picture = bitmapPicture(name);
    const POINT origin = at(control, 0, 0);
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x)
        if (px::gdi::pixelFromColor(pixel(origin.x + x, origin.y + y)) != picture.at(x, y)) return false;
    return true;
  }

  std::array<HWND, 3> radios{};
  HWND check = 0;
};

TEST_F(ButtonTest, ClickOnAnAutoRadioChecksItAndClearsTheGroupBothWays) {
  openRadioGroup();
  struct Step {
    int click;
    std::vector<int> states;
  };
  // Third after first (the walk goes back through the second), then first after third (it
  // wraps round the group's end).
  const std::vector<Step> steps = {{0, {1, 0, 0}}, {2, {0, 0, 1}}, {0, {1, 0, 0}}, {1, {0, 1, 0}}};
  for (const Step& step : steps) {
    notices().clear();
    clickAt(at(radios[step.click], 5, 5));
    EXPECT_EQ(checkedStates(), step.states) << "click " << step.click;
    EXPECT_EQ(clicksFrom(radios[step.click]), 1) << "click " << step.click;
    EXPECT_EQ(noticesOf(WM_COMMAND).size(), 1u);
  }
  EXPECT_TRUE(showsImage(radios[1], "RADIOU"));
  EXPECT_TRUE(showsImage(radios[0], "RADIOD"));
}

TEST_F(ButtonTest, ClickIsPostedNotSent) {
  openRadioGroup();
  int commandsDuringClick = -1;
  dialogHook() = [&](HWND, UINT message, WPARAM, LPARAM) -> BOOL {
    if (message == WM_USER + 500) commandsDuringClick = static_cast<int>(noticesOf(WM_COMMAND).size());
    return FALSE;
  };
  // BM3D_CLICK is sent: the click is complete when it returns, the notice still waits.
  SendMessage(check, kBm3DClick, 0, 0);
  SendMessage(dialog, WM_USER + 500, 0, 0);
  EXPECT_EQ(commandsDuringClick, 0);
  runUntilIdle();
  EXPECT_EQ(clicksFrom(check), 1);
}

TEST_F(ButtonTest, PressLeaveReleaseChangesNothing) {
  openRadioGroup();
  const POINT inside = at(radios[1], 5, 5);
  const POINT outside = at(radios[1], 5, 200);
  pressAt(inside);
  EXPECT_TRUE(showsImage(radios[1], "RADIOUS")) << "pressed";
  moveTo(outside);
  EXPECT_TRUE(showsImage(radios[1], "RADIOD")) << "left";
  moveTo(inside);
  EXPECT_TRUE(showsImage(radios[1], "RADIOUS")) << "back in";
  moveTo(outside);
  releaseAt(outside);
  EXPECT_EQ(checkedStates(), (std::vector<int>{0, 0, 0}));
  EXPECT_TRUE(noticesOf(WM_COMMAND).empty());
  EXPECT_EQ(GetCapture(), 0);
}

TEST_F(ButtonTest, CheckBoxKindsOnClick) {
  struct Case {
    DWORD style;
    std::vector<int> afterClicks;
  };
  const std::vector<Case> cases = {
      {BS_AUTOCHECKBOX, {1, 0, 1}},
      {BS_CHECKBOX, {0, 0, 0}},  // the parent checks a plain check box itself
  };
  for (const Case& c : cases) {
    openRadioGroup(c.style);
    for (std::size_t i = 0; i < c.afterClicks.size(); ++i) {
      SendMessage(check, kBm3DClick, 0, 0);
      runUntilIdle();
      EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), c.afterClicks[i]) << c.style << " click " << i;
    }
    EXPECT_EQ(clicksFrom(check), 3) << c.style;
    PostMessage(dialog, WM_CLOSE, 0, 0);
    runUntilIdle();
    notices().clear();
  }
}

TEST_F(ButtonTest, DisabledCheckedCheckBoxIsGreyedAndDisabledRadioKeepsItsImage) {
  openRadioGroup();
  SendMessage(check, BM_SETCHECK, 1, 0);
  SendMessage(radios[0], BM_SETCHECK, 1, 0);
  runUntilIdle();
  EXPECT_TRUE(showsImage(check, "CHECKU"));
  auto greyTextPixels = [&](HWND control) {
    const POINT o = at(control, 0, 0);
    int grey = 0;
    int black = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 21; x < 80; ++x) {
        grey += pixel(o.x + x, o.y + y) == kGrey ? 1 : 0;
        black += pixel(o.x + x, o.y + y) == kBlack ? 1 : 0;
      }
    return std::pair{grey, black};
  };
  EXPECT_EQ(greyTextPixels(check).first, 0);
  EXPECT_GT(greyTextPixels(check).second, 0);
  EnableWindow(check, FALSE);
  EnableWindow(radios[0], FALSE);
  runUntilIdle();
  EXPECT_TRUE(showsImage(check, "CHECKU_G"));
  EXPECT_TRUE(showsImage(radios[0], "RADIOU"));
  for (HWND control : {check, radios[0]}) {
    EXPECT_GT(greyTextPixels(control).first, 0);
    EXPECT_EQ(greyTextPixels(control).second, 0);
  }
}

TEST_F(ButtonTest, TabIntoTheGroupPutsTheFocusRectangleOnTheCheckedRadio) {
  openRadioGroup();
  SendMessage(radios[2], BM_SETCHECK, 1, 0);
  SetFocus(check);
  runUntilIdle();
  auto focusShown = [](HWND control) { return GetWindowWord(control, 6); };
  // From the check box, Shift+Tab... the group's first tab stop is the first radio; the
  // rectangle goes to the checked third.
  px::user::pressChord("shift+tab");
  runUntilIdle();
  EXPECT_EQ(focusShown(radios[2]), 1);
  EXPECT_EQ(focusShown(radios[0]), 0);
  // The focus rectangle's dotted frame left of the text (x 19) is on the screen.
  const POINT o = at(radios[2], 19, 1);
  EXPECT_NE(pixel(o.x, o.y), kLightGrey);
  // Losing the focus again takes it away.
  key(VK_TAB);
  EXPECT_EQ(focusShown(radios[2]), 0);
  EXPECT_EQ(pixel(o.x, o.y), kLightGrey);
}

TEST_F(ButtonTest, SpaceAndArrowKeysCheckAndNotify) {
  openRadioGroup();
  SendMessage(radios[0], BM_SETCHECK, 1, 0);
  SetFocus(radios[0]);
  runUntilIdle();
  key(VK_DOWN);
  EXPECT_EQ(checkedStates(), (std::vector<int>{0, 1, 0}));
  // The dialog manager clicks an automatic radio it moves to, and the radio's own key-up
  // notifies again.
  EXPECT_GE(clicksFrom(radios[1]), 1);
  EXPECT_EQ(clicksFrom(radios[0]), 0);
  SetFocus(check);
  runUntilIdle();
  notices().clear();
  key(VK_SPACE);
  EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), 1);
  EXPECT_EQ(clicksFrom(check), 1);
}

TEST_F(ButtonTest, AnArrowPressedAndReleasedAtOnceLeavesExactlyOneRadioChecked) {
  // A person's key press reaches the queue down and up together: the release goes to the
  // radio the press moved the focus to, which must not check the old one again.
  openRadioGroup();
  SendMessage(radios[0], BM_SETCHECK, 1, 0);
  SetFocus(radios[0]);
  runUntilIdle();
  const struct {
    int vk;
    std::vector<int> checked;
  } steps[] = {{VK_DOWN, {0, 1, 0}}, {VK_DOWN, {0, 0, 1}}, {VK_UP, {0, 1, 0}}, {VK_LEFT, {1, 0, 0}}};
  for (const auto& step : steps) {
    px::user::pressKey(step.vk);
    runUntilIdle();
    EXPECT_EQ(checkedStates(), step.checked) << "after key " << step.vk;
    EXPECT_EQ(GetFocus(), radios[static_cast<std::size_t>(std::find(step.checked.begin(), step.checked.end(), 1) -
                                                           step.checked.begin())]);
  }
}

// Space checks the radio with the focus, not the group's checked one again, and notifies for it.
TEST_F(ButtonTest, SpaceChecksTheFocusedRadio) {
  openRadioGroup();
  SendMessage(radios[0], BM_SETCHECK, 1, 0);
  SetFocus(radios[2]);
  runUntilIdle();
  notices().clear();
  key(VK_SPACE);
  EXPECT_EQ(checkedStates(), (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(clicksFrom(radios[2]), 1);
  EXPECT_EQ(clicksFrom(radios[0]), 0);
  key(VK_SPACE);
  EXPECT_EQ(checkedStates(), (std::vector<int>{0, 0, 1})) << "Space again keeps it";
}

// A window of another class whose words look like a radio's: the group walk must not read
// them or send it a check.
int foreignChecks = 0;
LRESULT foreignProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == BM_SETCHECK) ++foreignChecks;
  if (message == WM_CREATE) {
    SetWindowWord(hwnd, 2, 1);  // "checked"
    SetWindowWord(hwnd, 8, 9);  // "kind": automatic radio
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(ButtonTest, OtherClassesInARadioGroupKeepTheirWindowWords) {
  foreignChecks = 0;
  HWND foreign = 0;
  openDialog([&] {
    WNDCLASS wc;
    wc.lpfnWndProc = foreignProc;
    wc.cbWndExtra = 12;
    wc.hInstance = 0x21;
    wc.lpszClassName = "LookAlike";
    RegisterClass(&wc);
    radios[0] = control("ZV_Radio", "First", BS_AUTORADIOBUTTON | WS_GROUP, 20, 20, 120, 16, 201);
    foreign = control("LookAlike", "", WS_TABSTOP, 20, 40, 120, 16, 202);
    radios[1] = control("ZV_Radio", "Second", BS_AUTORADIOBUTTON, 20, 60, 120, 16, 203);
    control("Button", "OK", BS_PUSHBUTTON | WS_GROUP, 20, 90, 60, 20, 1);
  });
  clickAt(at(radios[1], 5, 5));
  EXPECT_EQ(SendMessage(radios[1], BM_GETCHECK, 0, 0), 1);
  EXPECT_EQ(foreignChecks, 0);
  EXPECT_EQ(GetWindowWord(foreign, 2), 1);
  EXPECT_EQ(GetWindowWord(foreign, 8), 9);
  // The look-alike's "checked" word does not make it the group's checked radio.
  EXPECT_EQ(findCheckedRadio(radios[0]), radios[1]);
}

TEST_F(ButtonTest, DialogCodesFollowTheClassAndStyle) {
  HWND radio = 0;
  HWND checkBox = 0;
  openDialog([&] {
    radio = control("ZV_Radio", "r", BS_AUTORADIOBUTTON, 10, 10, 60, 16, 1);
    checkBox = control("ZV_Check", "c", BS_AUTOCHECKBOX, 10, 30, 60, 16, 2);
  });
  EXPECT_EQ(SendMessage(radio, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_RADIOBUTTON);
  EXPECT_EQ(SendMessage(checkBox, WM_GETDLGCODE, 0, 0), DLGC_BUTTON);
}

TEST_F(ButtonTest, GroupBreaksItsTopLineUnderTheTitleOnly) {
  HWND titled = 0;
  HWND plain = 0;
  openDialog([&] {
    titled = control("ZV_Group", "Volume", 0, 20, 20, 200, 80, 1);
    plain = control("ZV_Group", "", 0, 20, 120, 200, 80, 2);
  });
  // The grey top line of the untitled frame runs through; the titled one breaks where the
  // title sits (x 12 onwards) and goes on after it.
  const POINT p = at(plain, 0, 0);
  int row = -1;
  for (int y = 0; y < 20 && row < 0; ++y)
    if (pixel(p.x + 30, p.y + y) == kGrey) row = y;
  ASSERT_GE(row, 0);
  for (int x = 0; x < 199; ++x) EXPECT_EQ(pixel(p.x + x, p.y + row), kGrey) << x;
  EXPECT_EQ(pixel(p.x + 30, p.y + row + 1), kWhite);

  const POINT t = at(titled, 0, 0);
  int titledRow = -1;
  for (int y = 0; y < 20 && titledRow < 0; ++y)
    if (pixel(t.x + 5, t.y + y) == kGrey) titledRow = y;
  ASSERT_GE(titledRow, 0);
  EXPECT_EQ(pixel(t.x + 5, t.y + titledRow), kGrey);
  EXPECT_NE(pixel(t.x + 20, t.y + titledRow), kGrey) << "under the title";
  EXPECT_EQ(pixel(t.x + 190, t.y + titledRow), kGrey) << "after the title";
}

// A radio button's and a group's title show their mnemonic underlined, as the dialog templates
// write them ("&Mono", "Sampling &Rate"), not the "&" itself: the marked text draws the same
// glyphs as the plain one, plus one underline below them.
TEST_F(ButtonTest, MnemonicMarksAreUnderlinedNotDrawn) {
  constexpr int kRows = 18;
  const char* classes[] = {"ZV_Radio", "ZV_Group"};
  HWND marked[2] = {};
  HWND plain[2] = {};
  openDialog([&] {
    for (int i = 0; i < 2; ++i) {
      const WORD id = static_cast<WORD>(10 + 2 * i);
      marked[i] = control(classes[i], "&Mono", BS_AUTORADIOBUTTON, 20, 20 + 100 * i, 120, 30, id);
      plain[i] = control(classes[i], "Mono", BS_AUTORADIOBUTTON, 20, 60 + 100 * i, 120, 30, id + 1);
    }
  });
  // Black text pixels of a control's top rows, counted by row, right of the radio's image.
  const int textLeft[] = {21, 0};
  auto blackRows = [](HWND hwnd, int left) {
    const POINT origin = at(hwnd, 0, 0);
    std::vector<int> rows(kRows, 0);
    for (int y = 0; y < kRows; ++y)
      for (int x = left; x < 120; ++x) rows[static_cast<std::size_t>(y)] += pixel(origin.x + x, origin.y + y) == kBlack ? 1 : 0;
    return rows;
  };
  for (int i = 0; i < 2; ++i) {
    const std::vector<int> withMark = blackRows(marked[i], textLeft[i]);
    const std::vector<int> without = blackRows(plain[i], textLeft[i]);
    int lastGlyphRow = -1;
    for (int y = 0; y < kRows; ++y)
      if (without[static_cast<std::size_t>(y)] > 0) lastGlyphRow = y;
    ASSERT_GE(lastGlyphRow, 0) << classes[i];
    for (int y = 0; y <= lastGlyphRow; ++y)
      EXPECT_EQ(withMark[static_cast<std::size_t>(y)], without[static_cast<std::size_t>(y)]) << classes[i] << " row " << y;
    int underline = 0;
    for (int y = lastGlyphRow + 1; y < kRows; ++y) underline += withMark[static_cast<std::size_t>(y)];
    EXPECT_GT(underline, 0) << classes[i];
    EXPECT_LT(underline, 20) << classes[i] << ": only the M is underlined";
  }
}

TEST_F(ButtonTest, StaticIsTransparentToTheMouseAndGreysWhenDisabled) {
  HWND label = 0;
  openDialog([&] { label = control("ZV_Static", "Level", 0, 20, 20, 100, 16, 1); });
  EXPECT_EQ(SendMessage(label, WM_NCHITTEST, 0, 0), HTTRANSPARENT);
  EXPECT_EQ(SendMessage(label, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
  auto count = [&](COLORREF colour) {
    int n = 0;
    for (int y = 20; y < 36; ++y)
      for (int x = 20; x < 120; ++x) n += pixel(x, y) == colour ? 1 : 0;
    return n;
  };
  EXPECT_GT(count(kBlack), 0);
  EnableWindow(label, FALSE);
  runUntilIdle();
  EXPECT_EQ(count(kBlack), 0);
  EXPECT_GT(count(kGrey), 0);
}

}  // namespace

}  // namespace zvui::testing
