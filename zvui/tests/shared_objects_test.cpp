// The shared drawing objects: bitmaps, bold font, halftone brush, and the drawing steps that
// skip an object deleted by the last UIUNREGISTER.
#include "zvui_fixture.h"

#include "zvui/bitmap_art.h"
#include "zvui/library_state.h"
#include "zvui/shared_drawing.h"
#include "zvui/shared_objects.h"

#include "platform/core/eventlog.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/modules.h"
#include "platform/user/paint.h"

#include <gtest/gtest.h>

#include <string>

namespace zvui::testing {

namespace {

constexpr COLORREF kLightGrey = RGB(192, 192, 192);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// A 32 x 32 memory DC over a colour bitmap, filled light grey.
class Canvas {
 public:
  Canvas() : dc_(CreateCompatibleDC(0)) {
    const HDC screen = GetDC(0);
    // The bitmap is made compatible with the screen DC, not with dc_, because a new memory DC
    // holds a monochrome bitmap and a bitmap compatible with it would be monochrome too.
    bitmap_ = CreateCompatibleBitmap(screen, 32, 32);
    ReleaseDC(0, screen);
    previous_ = SelectObject(dc_, bitmap_);
    const RECT all{0, 0, 32, 32};
    // Every pixel starts light grey, so a step that draws nothing leaves kLightGrey everywhere.
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
  }
  ~Canvas() {
    // The first bitmap goes back into the DC before deleting, since a bitmap still selected into a
    // DC should not be deleted.
    SelectObject(dc_, previous_);
    DeleteDC(dc_);
    DeleteObject(bitmap_);
  }
  HDC dc() const { return dc_; }
  COLORREF at(int x, int y) const { return GetPixel(dc_, x, y); }

 private:
  HDC dc_;
  HBITMAP bitmap_ = 0;
  HGDIOBJ previous_ = 0;
};

using SharedObjectsTest = LoadedZvuiTest;

TEST_F(SharedObjectsTest, BitmapsHaveTheirSizesAndFaceLayout) {
  struct Size {
    const char* name;
    int width;
    int height;
  };
  const std::vector<Size> sizes = {
      {"RADIOD", 19, 13}, {"RADIOU", 19, 13}, {"RADIOUS", 19, 13}, {"CHECKD", 19, 13}, {"CHECKU", 19, 13},
      {"CHECKU_G", 19, 13}, {"SPIND", 22, 10}, {"SPINU", 22, 10}, {"SPINL", 20, 11}, {"SPINR", 20, 11},
  };
  runInTask([&] {
    for (const Size& size : sizes) {
      // LoadBitmap makes a new bitmap on each call, so each pass deletes its own.
      const HBITMAP bitmap = LoadBitmap(library_, size.name);
      ASSERT_NE(bitmap, 0) << size.name;
      BITMAP info;
      ASSERT_NE(GetObject(bitmap, sizeof info, &info), 0);
      EXPECT_EQ(info.bmWidth, size.width) << size.name;
      EXPECT_EQ(info.bmHeight, size.height) << size.name;
      DeleteObject(bitmap);
    }
  });
}

TEST_F(SharedObjectsTest, ButtonPicturesLeaveEverythingRightOfAndBelowTheBoxLightGrey) {
  for (const char* name : {"RADIOD", "RADIOU", "RADIOUS", "CHECKD", "CHECKU", "CHECKU_G"}) {
    const px::gdi::Surface image = bitmapPicture(name);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (x >= kButtonBoxSide_pixels || y >= kButtonBoxSide_pixels) {
          EXPECT_EQ(image.at(x, y), 0xC0C0C0u) << name << " " << x << "," << y;
        }
    EXPECT_EQ(image.at(0, 6), 0x808080u) << name;  // the box's grey left edge
  }
  // The states differ where a control shows them.
  EXPECT_NE(bitmapPicture("RADIOD").at(6, 6), bitmapPicture("RADIOU").at(6, 6));
  EXPECT_NE(bitmapPicture("RADIOD").at(6, 6), bitmapPicture("RADIOUS").at(6, 6));
  EXPECT_NE(bitmapPicture("CHECKD").at(5, 7), bitmapPicture("CHECKU").at(5, 7));
  EXPECT_NE(bitmapPicture("CHECKU").at(5, 7), bitmapPicture("CHECKU_G").at(5, 7));
}

TEST_F(SharedObjectsTest, SpinPicturesHaveANormalAndAPressedFace) {
  for (const char* name : {"SPINU", "SPIND", "SPINL", "SPINR"}) {
    const px::gdi::Surface image = bitmapPicture(name);
    // Each picture holds two faces side by side, each half the width: the normal face on the left,
    // the pressed one from x = face.
    const int face = image.width() / 2;
    bool differ = false;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < face; ++x) differ = differ || image.at(x, y) != image.at(face + x, y);
    EXPECT_TRUE(differ) << name;
    EXPECT_EQ(image.at(0, 0), 0xFFFFFFu) << name;     // raised: white top-left edge
    EXPECT_EQ(image.at(face, 0), 0x808080u) << name;  // pressed: grey top-left edge
  }
  EXPECT_NE(bitmapPicture("SPINU").at(3, 3), bitmapPicture("SPIND").at(3, 3));
  EXPECT_NE(bitmapPicture("SPINL").at(3, 3), bitmapPicture("SPINR").at(3, 3));
}

TEST_F(SharedObjectsTest, BoldFontIsThirteenPixelsOnA96DpiScreen) {
  runInTask([] {
    LOGFONT font;
    ASSERT_NE(GetObject(library().objects.boldFont, sizeof font, &font), 0);
    EXPECT_EQ(font.lfHeight, 13);
    EXPECT_EQ(font.lfWidth, 0);
    EXPECT_EQ(font.lfWeight, FW_BOLD);
    EXPECT_FALSE(font.lfItalic);
    EXPECT_FALSE(font.lfUnderline);
    EXPECT_EQ(font.lfPitchAndFamily, FF_SWISS | DEFAULT_PITCH);
    EXPECT_EQ(std::string(font.lfFaceName), "Helv");
  });
  // Each pair fits 13 × dpi / 96 rounded to nearest: 120 gives 16.25 → 16, 72 gives 9.75 → 10, 144
  // gives 19.5 → 20.
  for (const auto& [dpi, height] : std::vector<std::pair<int, int>>{{96, 13}, {120, 16}, {72, 10}, {144, 20}})
    EXPECT_EQ(boldFontHeight(dpi), height) << dpi;
}

TEST_F(SharedObjectsTest, GreyPenIsSolidOnePixelGrey) {
  runInTask([] {
    LOGPEN pen;
    ASSERT_NE(GetObject(library().objects.greyPen, sizeof pen, &pen), 0);
    EXPECT_EQ(pen.lopnStyle, static_cast<UINT>(PS_SOLID));
    EXPECT_EQ(pen.lopnWidth.x, 1);
    EXPECT_EQ(pen.lopnColor, RGB(128, 128, 128));
  });
}

TEST_F(SharedObjectsTest, HalftoneTileIsACheckerboardWhoseFirstStoredRowStartsWhite) {
  const std::vector<std::uint8_t> dib = halftoneTileDib();
  // A 40-byte header, two four-byte colour entries, and eight rows of four bytes, since a one-bit
  // row of eight pixels is padded to four bytes.
  ASSERT_EQ(dib.size(), 40u + 8u + 32u);
  EXPECT_EQ(dib[40 + 8], 0xAA);  // first stored row: the bottom row of the tile
  // 0xAA is 10101010 and 0x55 is 01010101, so neighbouring rows alternate.
  EXPECT_EQ(dib[40 + 8 + 4], 0x55);
  runInTask([] {
    Canvas canvas;
    const RECT tile{0, 0, 16, 16};
    ASSERT_TRUE(fillWithSharedBrush(canvas.dc(), tile, library().objects.halftoneBrush));
    // DIB rows are stored bottom-up, so the first stored row is row 7 of the eight-row tile, and
    // its set leftmost bit shows as white.
    EXPECT_EQ(canvas.at(0, 7), kWhite);  // top-down (0, 7): the first stored row's left pixel
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) EXPECT_EQ(canvas.at(x, y), (x + y) % 2 == 1 ? kWhite : kLightGrey) << x << "," << y;
  });
}

TEST_F(SharedObjectsTest, DrawingStepsUseTheObjectsWhileTheyExistAndSkipThemAfterwards) {
  runInTask([] {
    ASSERT_TRUE(UIREGISTER(0));
    {
      Canvas canvas;
      EXPECT_TRUE(drawSharedBitmap(canvas.dc(), library().objects.radioU, 0, 0, 0, 19, 13));
      EXPECT_EQ(canvas.at(6, 6), kBlack);  // the checked radio's dot
      EXPECT_NE(selectSharedObject(canvas.dc(), library().objects.boldFont), 0);
    }
    const HBITMAP stale = library().objects.radioU;
    UIUNREGISTER(0);  // the last client: objects deleted, handles 0
    // The log is cleared after the unregister, so any badhandle counted below comes from the
    // drawing steps.
    px::eventLog().clear();
    Canvas canvas;
    // With the handles zeroed, each step returns false or 0 and draws nothing.
    EXPECT_FALSE(drawSharedBitmap(canvas.dc(), library().objects.radioU, 0, 0, 0, 19, 13));
    EXPECT_EQ(selectSharedObject(canvas.dc(), library().objects.greyPen), 0);
    EXPECT_EQ(selectSharedObject(canvas.dc(), library().objects.boldFont), 0);
    EXPECT_FALSE(fillWithSharedBrush(canvas.dc(), RECT{0, 0, 8, 8}, library().objects.halftoneBrush));
    EXPECT_EQ(canvas.at(6, 6), kLightGrey);
    EXPECT_EQ(px::eventLog().count("badhandle"), 0u);
    // What the skipped step avoids: the stale handle is refused and noticed.
    drawSharedBitmap(canvas.dc(), stale, 0, 0, 0, 19, 13);
    EXPECT_EQ(canvas.at(6, 6), kLightGrey);
    EXPECT_GT(px::eventLog().count("badhandle"), 0u);
  });
}

}  // namespace

}  // namespace zvui::testing
