// The panel frame and the text label: their looks, the frame passing hover on, and text
// changes that let the parent's background show.
#include "rack/tests/rack_fixture.h"

#include "platform/gdi/gdi.h"
#include "platform/gdi/screen.h"
#include "platform/kernel/files.h"
#include "platform/user/paint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace rack::testing {
namespace {

// Every test starts the server and joins a spare client, so closing a panel in the middle of a
// test does not end the server.
class PanelTest : public RackTest {
 protected:
  void SetUp() override {
    RackTest::SetUp();
    ASSERT_NE(startRack(), 0);
    joinSpareClient();
  }
  // Counts the logged file opens whose path, turned to upper case, contains `file`; callers pass
  // upper-case names, so a path logged in lower case still matches.
  std::size_t opened(const char* file) {
    return log().matching("file", [&](const px::LogEntry& e) {
      std::string path = e["path"];
      // The cast to unsigned char keeps std::toupper defined for bytes above 127.
      std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return std::toupper(c); });
      return path.find(file) != std::string::npos;
    }).size();
  }
};

TEST_F(PanelTest, TheFrameStyleChoosesTheLookAndTheLogo) {
  // The colours differ only in blue, 10 to 14, so a pixel equal to frames[i] names brush i.
  const COLORREF frames[] = {RGB(0, 0, 10), RGB(0, 0, 11), RGB(0, 0, 12), RGB(0, 0, 13), RGB(0, 0, 14)};
  skin().PAT_FRAME0 = CreateSolidBrush(frames[0]);
  skin().PAT_FRAME1 = CreateSolidBrush(frames[1]);
  skin().PAT_FRAME2 = CreateSolidBrush(frames[2]);
  skin().PAT_FRAME3 = CreateSolidBrush(frames[3]);
  skin().PAT_FRAME4 = CreateSolidBrush(frames[4]);
  px::setFileLogging(true);
  struct Case {
    DWORD style;
    bool rack;
    bool logoOpened;
  };
  // Each case gives a style, whether the rack bevel is expected, and whether LOGOPIC.BMP is
  // opened; only style 0x0210 builds without opening it.
  for (const Case& c : {Case{0x0100, true, true}, Case{0x0200, true, true}, Case{0x0210, true, false},
                        Case{0x0000, false, true}}) {
    SCOPED_TRACE(c.style);
    // The log grows over the loop, so each case compares with its own count taken before its panel
    // is built.
    const std::size_t logosBefore = opened("LOGOPIC.BMP");
    HWND frame = 0;
    openPanel([&] { frame = control("XRK_FRAME", "", c.style, 0, 0, 200, 100, 1); });
    EXPECT_EQ(opened("LOGOPIC.BMP") > logosBefore, c.logoOpened);
    std::string bevel;
    // Reads columns 0 to 7 of frame row 50 and marks each with the index of the matching brush, or
    // '.' when none matches.
    for (int x = 0; x < 8; ++x) {
      const POINT p = at(frame, x, 50);
      const COLORREF got = pixel(p.x, p.y);
      char mark = '.';
      for (int i = 0; i < 5; ++i)
        if (got == frames[i]) mark = static_cast<char>('0' + i);
      bevel += mark;
    }
    if (c.rack) {
      // Traced: column 0 is brush 0, column 1 brush 1, columns 2-3 brush 3, columns 4-5 brush 2
      // and columns 6-7 brush 4.
      EXPECT_EQ(bevel, "01332244");
    } else {
      EXPECT_EQ(bevel.substr(1, 1), "3") << "the display look's left edge";
    }
    // The client loop stops on this WM_CLOSE, destroys the panel and leaves the server; running
    // until idle lets that finish before the next case opens a new panel.
    PostMessage(panel, WM_CLOSE, 0, 0);
    runUntilIdle();
  }
}

TEST_F(PanelTest, TheFramePassesOnlyHoverOnAndOnlyWhileTheDialogIsActive) {
  HWND frame = 0;
  HWND meter = 0;
  HWND button = 0;
  openPanel([&] {
    frame = control("XRK_FRAME", "", 0, 0, 0, 300, 200, 9);
    meter = control("XRK_DANALOG", "", RKS_HOVER | RKS_NOTIFY, 10, 20, 100, 30, 1, frame);
    button = control("XRK_CDIGITAL", "", RKS_NOTIFY, 10, 80, 60, 40, 2, frame);
  });
  moveTo(at(meter, 20, 15));
  // 2600 ms passes the 2500 ms rest period once.
  advance(2600);
  EXPECT_EQ(codesFrom(1), std::vector<WORD>{RKN_HOVER});
  clickAt(at(button, 20, 20));
  EXPECT_TRUE(codesFrom(2).empty()) << "a button's release stays at the frame";
  // A command sent straight to the frame, not raised by a hovering child, must not reach the panel
  // as id 5.
  SendMessage(frame, WM_COMMAND, 5, MAKELONG(33, 0));
  EXPECT_TRUE(codesFrom(5).empty());
  activateOtherWindow();
  notices().clear();
  moveTo(at(meter, 30, 15));
  advance(2600);
  EXPECT_TRUE(codesFrom(1).empty());
}

// The frame's own hover timer runs from the focus on: a cursor resting on a frame that never
// had the focus reports nothing, a click does not start it, the focus does (2500 ms later),
// and losing the focus stops it.
TEST_F(PanelTest, TheFrameHoversOnlyFromTheFocusOn) {
  HWND frame = 0;
  HWND quiet = 0;
  HWND elsewhere = 0;
  openPanel([&] {
    // Id 9 has the hover and notify bits, id 8 lacks the hover bit, and the label at id 7 is only
    // there to take the focus away later.
    frame = control("XRK_FRAME", "", 0x0100 | RKS_HOVER | RKS_NOTIFY, 10, 10, 200, 100, 9);
    quiet = control("XRK_FRAME", "", 0x0100, 10, 150, 200, 100, 8);
    elsewhere = control("XRK_STEXT", "", 0, 300, 10, 50, 20, 7);
  });
  moveTo(at(frame, 100, 50));
  advance(5100);
  EXPECT_TRUE(codesFrom(9).empty()) << "no focus yet, no timer";
  clickAt(at(frame, 100, 50));
  EXPECT_EQ(codesFrom(9), std::vector<WORD>{RKN_RELEASED});
  notices().clear();
  advance(5100);
  EXPECT_TRUE(codesFrom(9).empty()) << "a click does not start the timer";

  inClient([&] { SetFocus(frame); });
  // Counted from the focus: nothing at 2400 ms and one hover by 2600 ms, so the period runs 2500
  // ms.
  advance(2400);
  EXPECT_TRUE(codesFrom(9).empty());
  advance(200);
  EXPECT_EQ(codesFrom(9), std::vector<WORD>{RKN_HOVER});
  advance(2500);
  EXPECT_EQ(codesFrom(9), (std::vector<WORD>{RKN_HOVER, RKN_HOVER})) << "every period while it rests there";
  // Outside the frame nothing comes.
  notices().clear();
  // Client x 250 lies to the right of the 200-pixel-wide frame.
  moveTo(at(frame, 250, 50));
  advance(2500);
  EXPECT_TRUE(codesFrom(9).empty());

  // Without its hover bit a frame with the focus stays silent.
  inClient([&] { SetFocus(quiet); });
  moveTo(at(quiet, 100, 50));
  advance(5100);
  EXPECT_TRUE(codesFrom(8).empty());

  // The focus moved away: the timer stopped with it.
  moveTo(at(frame, 100, 50));
  inClient([&] {
    // The focus is given and taken at once, so the timer starts and must stop again.
    SetFocus(frame);
    SetFocus(elsewhere);
  });
  notices().clear();
  advance(5100);
  EXPECT_TRUE(codesFrom(9).empty());
}

TEST_F(PanelTest, TextLabelsShowTheirTextAndLetTheParentShowWithout) {
  HWND label = 0;
  HWND dots = 0;
  HWND nothing = 0;
  openPanel([&] {
    label = control("XRK_STEXT", "Volume", 0x0310 | RKS_LABEL, 10, 10, 120, 20, 1);
    dots = control("XRK_STEXT", "AB", 0x0020, 10, 40, 60, 40, 2);
    nothing = control("XRK_STEXT", "hidden", 0x0040 | RKS_LABEL, 10, 90, 60, 20, 3);
  });
  // Window offset 18 holds the label's text colour; style 0x0310 must give PAT_TEXTCOLOR[3] there.
  EXPECT_EQ(static_cast<COLORREF>(GetWindowLong(label, 18)), skin().PAT_TEXTCOLOR[3]);
  EXPECT_NE(SendMessage(nothing, RKM_GETVALUE, 0, 0), 0) << "look 0x40 keeps its text";
  const POINT corner = at(nothing, 0, 0);
  // Every column of row 10 must equal this pixel from the middle, so any drawn text would show as
  // a difference.
  const COLORREF parentColour = pixel(corner.x + 30, corner.y + 10);
  for (int x = 0; x < 60; ++x) EXPECT_EQ(pixel(corner.x + x, corner.y + 10), parentColour) << "look 0x40 draws nothing";
  // Dot-matrix look: lit dots of "A" in the dispon brush at (3, 13).
  skin().PAT_DISPON = CreateSolidBrush(RGB(1, 222, 1));
  InvalidateRect(dots, nullptr, TRUE);
  runUntilIdle();
  // Traced: x = 3 + 3 * 1 = 6 and y = 13 in the control's client area.
  const POINT dot = at(dots, 3 + 3 * 1, 13);
  EXPECT_EQ(pixel(dot.x, dot.y), RGB(1, 222, 1));
  // A new colour index outside 0..3 means entry 0; no text leaves the parent's background.
  inClient([&] { SendMessage(label, RKM_SETVALUE, textBlock("Bass"), MAKELONG(0, 7)); });
  EXPECT_EQ(static_cast<COLORREF>(GetWindowLong(label, 18)), skin().PAT_TEXTCOLOR[0]);
  inClient([&] { SendMessage(label, RKM_SETVALUE, 0, 0); });
  EXPECT_EQ(SendMessage(label, RKM_GETVALUE, 0, 0), 0);
  const POINT l = at(label, 0, 0);
  // The panel's colour is sampled 5 pixels left of the label; every third column of row 8 must
  // match it.
  const COLORREF background = pixel(l.x - 5, l.y + 10);
  for (int x = 0; x < 120; x += 3) EXPECT_EQ(pixel(l.x + x, l.y + 8), background);
}

}  // namespace
}  // namespace rack::testing
