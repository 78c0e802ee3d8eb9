// Expandable dialogs: the full size kept in the marker, the options area disabled while
// collapsed, the arrows of the options button and the placement on the screen.
#include "dialog_fixture.h"

#include "zvui/library_state.h"

#include <gtest/gtest.h>

#include <string>

namespace zvui::testing {

namespace {

class ExpandTest : public ZvuiDialogTest {
 protected:
  // A 300 x 200 dialog with the marker at (150, 100)-(160, 110), the options button, a
  // control in the shown part, one right of the marker and one ending on its right edge.
  void openExpandable(const char* caption = "Options >>") {
    openDialog(
        [&] {
          // The marker is made with style bit 0x0004 set, and the first test checks that saving
          // the size clears it.
          marker = control("Static", "", 0x0004, 150, 100, 10, 10, 90);
          button = control("Button", caption, BS_PUSHBUTTON, 10, 10, 100, 20, 91);
          shown = control("Button", "Shown", BS_PUSHBUTTON, 10, 40, 60, 20, 92);
          beyond = control("Button", "Beyond", BS_PUSHBUTTON, 200, 40, 60, 20, 93);
          touching = control("Button", "Touch", BS_PUSHBUTTON, 100, 60, 60, 20, 94);  // right edge 160
        },
        300, 200);
  }
  // Outer window size including the frame, which is what the size checks compare.
  static SIZE sizeOf(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    return {r.right - r.left, r.bottom - r.top};
  }
  HWND marker = 0;
  HWND button = 0;
  HWND shown = 0;
  HWND beyond = 0;
  HWND touching = 0;
};

// Width and height are written as zero-padded five-digit numbers: 300 by 200 becomes "00300
// 00200".
TEST_F(ExpandTest, SavedSizeIsFiveDigitsEachAndTheMarkerHoldsText) {
  openExpandable();
  SAVEWINDOWSIZETOSTATICTEXT(dialog, marker);
  EXPECT_EQ(textOf(marker), "00300 00200");
  EXPECT_EQ(GetWindowLong(marker, GWL_STYLE) & 0x0004, 0);
}

TEST_F(ExpandTest, CollapseAndExpandRoundTrip) {
  openExpandable();
  SAVEWINDOWSIZETOSTATICTEXT(dialog, marker);
  // Collapsing keeps the dialog up to the marker's right edge (150 + 10 = 160) and 5 pixels below
  // its bottom (100 + 10 + 5 = 115).
  EXPANDDIALOGBOX(FALSE, dialog, marker, button);
  runUntilIdle();
  EXPECT_EQ(textOf(button), "Options >>");
  // Collapsed: to the marker's right, and 5 below its bottom.
  EXPECT_EQ(sizeOf(dialog).cx, 160);
  EXPECT_EQ(sizeOf(dialog).cy, 115);
  EXPECT_FALSE(IsWindowVisible(marker));
  EXPECT_TRUE(IsWindowEnabled(shown));
  EXPECT_FALSE(IsWindowEnabled(beyond));
  // Touch ends at x 160, exactly the marker's right edge, and still counts as part of the options
  // area.
  EXPECT_FALSE(IsWindowEnabled(touching)) << "touching the marker's right edge";
  // Collapsing leaves the saved text in place, and the next expand reads it to return to 300 by
  // 200.
  EXPECT_EQ(textOf(marker), "00300 00200");

  EXPANDDIALOGBOX(TRUE, dialog, marker, button);
  runUntilIdle();
  // Expanding moves the arrows in front of the caption and leaves a trailing space.
  EXPECT_EQ(textOf(button), "<<Options ");
  EXPECT_EQ(sizeOf(dialog).cx, 300);
  EXPECT_EQ(sizeOf(dialog).cy, 200);
  EXPECT_TRUE(IsWindowEnabled(beyond));
  EXPECT_TRUE(IsWindowEnabled(touching));

  EXPANDDIALOGBOX(FALSE, dialog, marker, button);
  EXPECT_EQ(textOf(button), "Options >>");
}

// Marker text that is not two five-digit numbers must leave the size alone, but the options area
// is still enabled.
TEST_F(ExpandTest, ExpandingBeforeAnyCollapseKeepsTheSize) {
  openExpandable();
  // Empty, letters, a short second number, a wrong separator and a minus sign.
  for (const char* markerText : {"", "garbage", "00300 0020", "00300x00200", "-0300 00200"}) {
    SetWindowText(marker, markerText);
    EXPANDDIALOGBOX(TRUE, dialog, marker, button);
    EXPECT_EQ(sizeOf(dialog).cx, 300) << '"' << markerText << '"';
    EXPECT_EQ(sizeOf(dialog).cy, 200) << '"' << markerText << '"';
    EXPECT_TRUE(IsWindowEnabled(beyond));
  }
}

TEST_F(ExpandTest, LongCaptionGetsItsArrowsWithoutOverflow) {
  const std::string word(100, 'w');
  openExpandable(word.c_str());
  EXPANDDIALOGBOX(TRUE, dialog, marker, button);
  EXPECT_EQ(textOf(button).substr(0, 2), "<<");
  // 100 characters plus "<<" gives 102, so the long caption is neither cut nor overrun.
  EXPECT_EQ(textOf(button).size(), 102u);
  EXPANDDIALOGBOX(FALSE, dialog, marker, button);
  EXPECT_EQ(textOf(button).substr(textOf(button).size() - 2), ">>");
}

// A fitting dialog stays where it is. A 300-tall dialog at 250 is centred at 90. A 450-tall dialog
// ends one caption height above the screen's bottom. A 470-tall dialog is clamped to the top.
TEST_F(ExpandTest, ExpandingNearTheBottomKeepsACaptionHeightFree) {
  const int caption = library().captionHeight_pixels;
  const int screenHeight = library().screenHeight_pixels;
  struct Case {
    int height;
    int top;
    int expectedTop;
  };
  const std::vector<Case> cases = {
      {300, 100, 100},                                    // fits
      {300, 250, 90},                                     // centred: (480 - 300) / 2
      {450, 100, screenHeight - 450 - caption},           // bottom one caption height up
      {470, 100, 0},                                      // never above the top
  };
  for (const Case& c : cases) {
    openExpandable();
    char text[16];
    // Writes the marker text as SAVEWINDOWSIZETOSTATICTEXT would, with width 300 and the case's
    // height.
    std::snprintf(text, sizeof text, "%05u %05u", 300u, static_cast<unsigned>(c.height));
    SetWindowText(marker, text);
    SetWindowPos(dialog, 0, 20, c.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPANDDIALOGBOX(TRUE, dialog, marker, button);
    RECT r;
    GetWindowRect(dialog, &r);
    EXPECT_EQ(r.top, c.expectedTop) << c.height << " at " << c.top;
    EXPECT_EQ(r.bottom - r.top, c.height);
    // Each case opens a fresh dialog, so this one is closed first.
    PostMessage(dialog, WM_CLOSE, 0, 0);
    runUntilIdle();
  }
}

// With the 300 by 200 dialog, (500, 400) becomes (340, 280), which puts its right and bottom edges
// at 640 and 480. Negative coordinates clamp to 0, and y 900 also ends at 280.
TEST_F(ExpandTest, MoveExpandedDialogBoxBringsItOntoTheScreen) {
  struct Case {
    POINT at;
    POINT expected;
  };
  const std::vector<Case> cases = {
      {{10, 10}, {10, 10}}, {{-30, 20}, {0, 20}}, {{500, 400}, {340, 280}}, {{-5, 900}, {0, 280}},
  };
  openExpandable();
  for (const Case& c : cases) {
    SetWindowPos(dialog, 0, c.at.x, c.at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    MOVEEXPANDEDDIALOGBOX(dialog);
    RECT r;
    GetWindowRect(dialog, &r);
    EXPECT_EQ(r.left, c.expected.x) << c.at.x << "," << c.at.y;
    EXPECT_EQ(r.top, c.expected.y) << c.at.x << "," << c.at.y;
  }
}

TEST_F(ExpandTest, EnableFlagIsBitFifteenOfTheBottom) {
  openExpandable();
  RECT m;
  GetWindowRect(marker, &m);
  // The marker's right and bottom are packed into one LONG. With bit 15 of the bottom word clear,
  // the control is disabled.
  ENABLECHILDRENINOPTIONAREA(beyond, MAKELONG(static_cast<WORD>(m.right), static_cast<WORD>(m.bottom)));
  EXPECT_FALSE(IsWindowEnabled(beyond));
  ENABLECHILDRENINOPTIONAREA(beyond, MAKELONG(static_cast<WORD>(m.right), static_cast<WORD>(m.bottom | 0x8000)));
  EXPECT_TRUE(IsWindowEnabled(beyond));
  // A control above and left of the marker is not touched.
  ENABLECHILDRENINOPTIONAREA(shown, MAKELONG(static_cast<WORD>(m.right), static_cast<WORD>(m.bottom)));
  EXPECT_TRUE(IsWindowEnabled(shown));
}

}  // namespace

}  // namespace zvui::testing
