// ZVIconButton and DRAWICONBUTTON: the window-text parser, clicks of each kind, the radio
// walk, the faces drawn into a memory canvas, and the shared capture when a held button goes.
#include "dialog_fixture.h"

#include "zvui/icon_button.h"
#include "zvui/library_state.h"

#include "platform/testing/modal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace zvui::testing {

namespace {

// The colours that the pixel checks expect.
constexpr COLORREF kLightGrey = RGB(192, 192, 192);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Each call reads up to five numbers starting at pos and advances pos past them. found counts the
// numbers read, and missing values are 0. Any non-digit separates numbers, so a minus sign is
// dropped and -1 reads as 1. 99999 is held to 0xFFFF, and a second call continues where the first
// one stopped.
TEST(IconButtonText, ParsesFiveNumbersAtATime) {
  struct Case {
    const char* text;
    int firstFound;
    std::array<WORD, 5> first;
    int secondFound;
    std::array<WORD, 5> second;
  };
  const std::vector<Case> cases = {
      {"1 2 3 4 5", 5, {1, 2, 3, 4, 5}, 0, {}},
      {"1 2 3 4", 4, {1, 2, 3, 4, 0}, 0, {}},
      {"1 2 3 4 5 6 7 8 9 10", 5, {1, 2, 3, 4, 5}, 5, {6, 7, 8, 9, 10}},
      {"300,0;0x16:16", 5, {300, 0, 0, 16, 16}, 0, {}},
      {"  7 8 9 10 11 ", 5, {7, 8, 9, 10, 11}, 0, {}},
      {"99999 1 2 3 4", 5, {0xFFFF, 1, 2, 3, 4}, 0, {}},
      {"", 0, {}, 0, {}},
      {"-1 -2", 2, {1, 2, 0, 0, 0}, 0, {}},
  };
  for (const Case& c : cases) {
    // The text ends exactly at its last character: reading past it is an ASan report.
    const std::size_t length = std::strlen(c.text);
    // Copies the text without a terminator, so the view ends exactly at the last character; for ""
    // the length is 0.
    auto exact = std::make_unique<char[]>(length);
    std::memcpy(exact.get(), c.text, length);
    const std::string_view text(exact.get(), length);
    std::size_t pos = 0;
    const ImageNumbers first = parseImageNumbers(text, &pos);
    EXPECT_EQ(first.found, c.firstFound) << c.text;
    EXPECT_EQ(first.values, c.first) << c.text;
    const ImageNumbers second = parseImageNumbers(text, &pos);
    EXPECT_EQ(second.found, c.secondFound) << c.text;
    EXPECT_EQ(second.values, c.second) << c.text;
    // pos never moves past the end of the text.
    EXPECT_LE(pos, length) << c.text;
  }
}

// A 40 x 40 colour canvas, light grey.
class Canvas {
 public:
  // A memory DC with a compatible 40 by 40 bitmap selected into it. The destructor selects the
  // previous object back before deleting the DC and the bitmap, because GDI does not delete a
  // bitmap that is still selected.
  Canvas() {
    const HDC screen = GetDC(0);
    dc_ = CreateCompatibleDC(screen);
    bitmap_ = CreateCompatibleBitmap(screen, 40, 40);
    ReleaseDC(0, screen);
    previous_ = SelectObject(dc_, bitmap_);
    const RECT all{0, 0, 40, 40};
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
  }
  ~Canvas() {
    SelectObject(dc_, previous_);
    DeleteDC(dc_);
    DeleteObject(bitmap_);
  }
  HDC dc() const { return dc_; }
  COLORREF at(int x, int y) const { return GetPixel(dc_, x, y); }

 private:
  HDC dc_ = 0;
  HBITMAP bitmap_ = 0;
  HGDIOBJ previous_ = 0;
};

// A colour bitmap of `count` 10 x 10 images side by side; each light grey with a 4 x 4 square
// of its colour at (3, 3).
HBITMAP stripBitmap(const std::vector<COLORREF>& colours) {
  // The bitmap is deselected and its DC deleted before it is returned, so callers can select it
  // elsewhere. Square i covers x from 10i + 3 to 10i + 6.
  const HDC screen = GetDC(0);
  const HBITMAP bitmap = CreateCompatibleBitmap(screen, 10 * static_cast<int>(colours.size()), 10);
  const HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(0, screen);
  const HGDIOBJ old = SelectObject(dc, bitmap);
  const RECT all{0, 0, 10 * static_cast<int>(colours.size()), 10};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const HBRUSH brush = CreateSolidBrush(colours[i]);
    const RECT square{static_cast<int>(i) * 10 + 3, 3, static_cast<int>(i) * 10 + 7, 7};
    FillRect(dc, &square, brush);
    DeleteObject(brush);
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  return bitmap;
}

using IconFaceTest = LoadedZvuiTest;

// The image of a 30 x 30 button sits at ((30 - 10 - 5) / 2 + 2) = 9, one more when checked.
TEST_F(IconFaceTest, StripTakesTheCheckedAndDisabledImagesAtOffsetsWAndTwoW) {
  struct Case {
    WORD flags;
    COLORREF square;
    int shift;
  };
  // The strip holds red, green and blue images. Plain takes image 0, checked takes the one at
  // offset 10, and disabled takes the one at 20. Checked and pressed takes image 0 again, shifted
  // by one.
  const std::vector<Case> cases = {
      {kIbfStrip, RGB(255, 0, 0), 0},
      {kIbfStrip | kIbfChecked, RGB(0, 255, 0), 1},
      {kIbfStrip | kIbfDisabled, RGB(0, 0, 255), 0},
      {kIbfStrip | kIbfChecked | kIbfPressed, RGB(255, 0, 0), 1},
  };
  runInTask([&] {
    ASSERT_TRUE(UIREGISTER(0));
    const HBITMAP strip = stripBitmap({RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)});
    for (const Case& c : cases) {
      Canvas canvas;
      const RECT button{0, 0, 30, 30};
      const RECT image{0, 0, 10, 10};
      DRAWICONBUTTON(canvas.dc(), strip, &button, &image, c.flags);
      // The image's left edge is at 9 and its square spans 12 to 15, so + 4 samples inside the
      // square, one further when shifted.
      EXPECT_EQ(canvas.at(9 + c.shift + 4, 9 + c.shift + 4), c.square) << std::hex << c.flags;
    }
    DeleteObject(strip);
    UIUNREGISTER(0);
  });
}

TEST_F(IconFaceTest, CheckedFaceIsTheHalftoneAndADisabledImageIsEmbossed) {
  runInTask([&] {
    ASSERT_TRUE(UIREGISTER(0));
    const RECT button{0, 0, 30, 30};
    {
      Canvas canvas;
      // With no bitmap and the button rectangle as the image, only the face and the frame are
      // drawn.
      DRAWICONBUTTON(canvas.dc(), 0, &button, &button, kIbfChecked);
      // Inside the frame: light grey and white alternate in both directions.
      for (int y = 5; y < 9; ++y)
        for (int x = 5; x < 9; ++x) {
          const COLORREF p = canvas.at(x, y);
          EXPECT_TRUE(p == kLightGrey || p == kWhite) << x << "," << y;
          EXPECT_NE(p, canvas.at(x + 1, y)) << x << "," << y;
          EXPECT_NE(p, canvas.at(x, y + 1)) << x << "," << y;
        }
      // The left edge pixel at (0, 10) is the black frame.
      EXPECT_EQ(canvas.at(0, 10), kBlack) << "frame";
    }
    {
      Canvas canvas;
      DRAWICONBUTTON(canvas.dc(), 0, &button, &button, 0);
      EXPECT_EQ(canvas.at(10, 10), kLightGrey) << "an unchecked face";
      EXPECT_EQ(canvas.at(1, 10), kWhite) << "highlight";
      // Just inside the frame is the white highlight on the left and the grey shadow on the right.
      EXPECT_EQ(canvas.at(27, 10), kGrey) << "shadow";
    }
    const HBITMAP picture = stripBitmap({kBlack});
    const RECT image{0, 0, 10, 10};
    {
      Canvas canvas;
      DRAWICONBUTTON(canvas.dc(), picture, &button, &image, kIbfDisabled);
      // The square (9 + 3 .. 9 + 6) is grey, its copy one pixel right and down white.
      EXPECT_EQ(canvas.at(13, 13), kGrey);
      EXPECT_EQ(canvas.at(16, 16), kWhite);
      // (10, 10) lies left of the square, which starts at 12.
      EXPECT_EQ(canvas.at(10, 10), kLightGrey) << "the background stays the face";
    }
    {
      Canvas canvas;
      DRAWICONBUTTON(canvas.dc(), picture, &button, &image, kIbfChecked);
      // Moved by one; the square stays black, its background takes the halftone.
      EXPECT_EQ(canvas.at(14, 14), kBlack);
      // Neighbouring pixels beside the square differ, which shows the halftone behind the image.
      EXPECT_NE(canvas.at(11, 11), canvas.at(12, 11));
    }
    DeleteObject(picture);
    UIUNREGISTER(0);
  });
}

// textButton makes a 60 by 30 ZVIconButton with kIbsText, using style as its kind. statesFrom
// keeps the high words of the WM_COMMAND notices whose low word is the button.
class IconButtonTest : public ZvuiDialogTest {
 protected:
  HWND textButton(DWORD style, WORD id, int x, const char* text = "Go") {
    return control("ZVIconButton", text, style | kIbsText, x, 20, 60, 30, id);
  }
  static std::vector<WORD> statesFrom(HWND button) {
    std::vector<WORD> out;
    for (const Notice& n : noticesOf(WM_COMMAND))
      if (LOWORD(n.lParam) == button) out.push_back(HIWORD(n.lParam));
    return out;
  }
};

TEST_F(IconButtonTest, KindsOnClick) {
  struct Case {
    WORD kind;
    std::vector<WORD> states;
  };
  // Two clicks each: kind 0 reports 0 twice, kind 1 reports 1 twice, kinds 2 and 3 toggle 1 then
  // 0, and kind 6 reports 1 twice. The final state equals the last report.
  const std::vector<Case> cases = {{0, {0, 0}}, {1, {1, 1}}, {2, {1, 0}}, {3, {1, 0}}, {6, {1, 1}}};
  for (const Case& c : cases) {
    HWND b = 0;
    openDialog([&] { b = textButton(c.kind, 70, 20); });
    clickAt(at(b, 10, 10));
    clickAt(at(b, 10, 10));
    EXPECT_EQ(statesFrom(b), c.states) << "kind " << c.kind;
    EXPECT_EQ(SendMessage(b, kIbmGetState, 0, 0), c.states.back()) << "kind " << c.kind;
    // Closes this dialog so that the next case's openDialog starts a fresh one.
    PostMessage(dialog, WM_CLOSE, 0, 0);
    runUntilIdle();
  }
}

// A press shows kIbfPressed. Moving off the button clears it, and releasing outside sends no
// notice and leaves the capture free.
TEST_F(IconButtonTest, PressLeaveReleaseChangesNothing) {
  HWND b = 0;
  openDialog([&] { b = textButton(2, 70, 20); });
  pressAt(at(b, 10, 10));
  EXPECT_EQ(SendMessage(b, kIbmGetState, 0, 0), kIbfPressed) << "the live state while held";
  moveTo(at(b, 10, 100));
  EXPECT_EQ(SendMessage(b, kIbmGetState, 0, 0), 0);
  releaseAt(at(b, 10, 100));
  EXPECT_TRUE(statesFrom(b).empty());
  EXPECT_EQ(SendMessage(b, kIbmGetState, 0, 0), 0);
  EXPECT_FALSE(library().capture.captured);
}

// A (with WS_GROUP), the radio and B form one group. Setting B clears A, but the ZV_Radio keeps
// its check.
TEST_F(IconButtonTest, RadioKindClearsOnlyCheckedIconButtonsOfItsGroup) {
  HWND a = 0;
  HWND b = 0;
  HWND radio = 0;
  openDialog([&] {
    a = textButton(4 | WS_GROUP, 71, 10);
    radio = control("ZV_Radio", "r", BS_AUTORADIOBUTTON, 80, 60, 60, 16, 72);
    b = textButton(4, 73, 150);
  });
  SendMessage(radio, BM_SETCHECK, 1, 0);
  SendMessage(a, kIbmSetState2, 1, 0);
  SendMessage(b, kIbmSetState2, 1, 0);
  EXPECT_EQ(SendMessage(a, kIbmGetState, 0, 0), 0);
  EXPECT_EQ(SendMessage(b, kIbmGetState, 0, 0), 1);
  EXPECT_EQ(SendMessage(radio, BM_GETCHECK, 0, 0), 1) << "another class keeps its state";
}

TEST_F(IconButtonTest, NotifyReportsPressesAsMiddleButtonMessages) {
  HWND b = 0;
  openDialog([&] { b = textButton(kIbsNotify, 74, 20); });
  clickAt(at(b, 10, 10));
  ASSERT_EQ(noticesOf(WM_MBUTTONDOWN).size(), 1u);
  ASSERT_EQ(noticesOf(WM_MBUTTONUP).size(), 1u);
  const POINT inDialog = at(b, 10, 10);  // the dialog's client coordinates are the screen's
  // The press is reported at the click point in dialog coordinates, x in the low word and y in the
  // high word.
  EXPECT_EQ(noticesOf(WM_MBUTTONDOWN)[0].lParam, MAKELONG(static_cast<WORD>(inDialog.x), static_cast<WORD>(inDialog.y)));
}

// A button with empty text asks the dialog to draw it, and the WM_DRAWITEM carries its id, 75.
TEST_F(IconButtonTest, EmptyTextLetsTheParentPaint) {
  HWND b = 0;
  openDialog([&] { b = textButton(0, 75, 20, ""); });
  InvalidateRect(b, nullptr, TRUE);
  runUntilIdle();
  ASSERT_FALSE(noticesOf(WM_DRAWITEM).empty());
  EXPECT_EQ(noticesOf(WM_DRAWITEM).back().wParam, 75);
}

TEST_F(IconButtonTest, TooFewNumbersGiveTheBoxAndNoBitmap) {
  // Answers the error box with IDOK, so the four-number text does not block the task.
  px::testing::ModalScript script;
  script.answerBox("IconButton Bitmap Info error", IDOK);
  HWND b = 0;
  openDialog([&] { b = control("ZVIconButton", "1 2 3 4", 0, 20, 20, 60, 30, 76); });
  // With four numbers, window word 4 stays 0. With five, it takes the first number, 300.
  EXPECT_EQ(GetWindowWord(b, 4), 0);
  HWND five = 0;
  openDialog([&] { five = control("ZVIconButton", "300 0 0 16 16", 0, 20, 20, 60, 30, 77); });
  EXPECT_EQ(GetWindowWord(five, 4), 300) << "exactly five numbers are accepted";
}

TEST_F(IconButtonTest, SmallButtonsTakeTheSecondSet) {
  struct Case {
    DWORD style;
    int width;
    WORD id;
  };
  // First set 16 wide, second 8: a 21-pixel button has 15 after the border's 6.
  const std::vector<Case> cases = {{0, 22, 300}, {0, 21, 301}, {kIbsFlat, 16, 300}, {kIbsFlat, 15, 301}};
  for (const Case& c : cases) {
    HWND b = 0;
    openDialog([&] { b = control("ZVIconButton", "300 0 0 16 10 301 0 0 8 5", c.style, 20, 20, c.width, 30, 78); });
    EXPECT_EQ(GetWindowWord(b, 4), c.id) << c.width << " flat " << (c.style != 0);
    PostMessage(dialog, WM_CLOSE, 0, 0);
    runUntilIdle();
  }
}

// Destroying the held button must clear the shared capture flag, so the slider then gets its own
// press and sends WM_HSCROLL.
TEST_F(IconButtonTest, DestroyingAHeldButtonFreesTheMouseForTheOthers) {
  HWND b = 0;
  HWND slider = 0;
  openDialog([&] {
    b = textButton(0, 79, 20);
    slider = control("ZVSlider", "", 0x1000, 20, 100, 200, 24, 80);
  });
  pressAt(at(b, 10, 10));
  ASSERT_TRUE(library().capture.captured);
  DestroyWindow(b);
  runUntilIdle();
  EXPECT_FALSE(library().capture.captured);
  // Releases the left button that is still down from the press on the destroyed button.
  releaseAt(at(slider, 50, 12));
  pressAt(at(slider, 100, 12));
  releaseAt(at(slider, 100, 12));
  EXPECT_FALSE(noticesOf(WM_HSCROLL).empty());
}

}  // namespace

}  // namespace zvui::testing
