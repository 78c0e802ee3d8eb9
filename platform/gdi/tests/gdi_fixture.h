// A machine with a memory DC over a colour bitmap to draw into and read back.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/gdi/objects.h"
#include "platform/testing/fixture.h"

#include <string>

namespace px::gdi::testing {

class GdiTest : public px::testing::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    screenDc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    canvasDc = CreateCompatibleDC(screenDc);
    canvas = CreateCompatibleBitmap(screenDc, kWidth, kHeight);
    oldBitmap = SelectObject(canvasDc, canvas);
    RECT all{0, 0, kWidth, kHeight};
    FillRect(canvasDc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }

  void TearDown() override {
    SelectObject(canvasDc, oldBitmap);
    DeleteObject(canvas);
    DeleteDC(canvasDc);
    DeleteDC(screenDc);
    MachineTest::TearDown();
  }

  COLORREF at(int x, int y) const { return GetPixel(canvasDc, x, y); }

  // The canvas rows [top, bottom) x [left, right) as text: '#' where the pixel is `ink`,
  // '.' otherwise.
  std::string picture(int left, int top, int right, int bottom, COLORREF ink) const {
    std::string out;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) out += at(x, y) == ink ? '#' : '.';
      out += '\n';
    }
    return out;
  }

  // Pixels of the canvas equal to `color`, within the whole canvas.
  int countPixels(COLORREF color) const {
    int n = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) n += at(x, y) == color;
    return n;
  }

  // A clip region of `box`; with `corner`, the canvas's bottom-right corner of that many pixels
  // square is added, so the clip has two pieces but is the box above the corner.
  static HRGN boxClip(const RECT& box, int corner = 0) {
    HRGN clip = CreateRectRgnIndirect(&box);
    if (corner > 0) {
      HRGN piece = CreateRectRgn(kWidth - corner, kHeight - corner, kWidth, kHeight);
      CombineRgn(clip, clip, piece, RGN_OR);
      DeleteObject(piece);
    }
    return clip;
  }

  static constexpr int kWidth = 64;
  static constexpr int kHeight = 48;
  HDC screenDc = 0;
  HDC canvasDc = 0;
  HBITMAP canvas = 0;
  HGDIOBJ oldBitmap = 0;
};

}  // namespace px::gdi::testing
