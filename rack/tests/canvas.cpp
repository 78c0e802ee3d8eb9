/*
 * Gives drawing tests a 24-bit memory bitmap filled with one colour and reads its pixels back,
 * singly, as counts or as rows of characters. It also builds bitmaps from grids of colours. The
 * constructor keeps the DC's old bitmap so that the destructor can select it back before deleting
 * the DC and the bitmap.
 */
#include "rack/tests/canvas.h"

namespace rack::testing {

Canvas::Canvas(int width, int height, COLORREF background) : width_(width), height_(height) {
  dc_ = CreateCompatibleDC(0);
  bitmap_ = CreateBitmap(width, height, 1, 24, nullptr);
  oldBitmap_ = SelectObject(dc_, bitmap_);
  const HBRUSH fill = CreateSolidBrush(background);
  const RECT all{0, 0, width, height};
  FillRect(dc_, &all, fill);
  DeleteObject(fill);
}

Canvas::~Canvas() {
  SelectObject(dc_, oldBitmap_);
  DeleteDC(dc_);
  DeleteObject(bitmap_);
}

int Canvas::count(COLORREF colour, int x, int y, int width, int height) const {
  // A negative width or height runs to the canvas edge. For example, count(c, 10) on a 100-wide
  // canvas checks columns 10 to 99 of every row.
  if (width < 0) width = width_ - x;
  if (height < 0) height = height_ - y;
  int n = 0;
  for (int j = y; j < y + height; ++j)
    for (int i = x; i < x + width; ++i) n += pixel(i, j) == colour ? 1 : 0;
  return n;
}

std::string Canvas::row(int x, int y, int width, const std::vector<std::pair<COLORREF, char>>& legend) const {
  std::string out;
  for (int i = x; i < x + width; ++i) {
    char c = '?';
    for (const auto& [colour, mark] : legend)
      if (pixel(i, y) == colour) c = mark;
    out += c;
  }
  return out;
}

HBITMAP pictureBitmap(const std::vector<std::vector<COLORREF>>& rows) {
  const int height = static_cast<int>(rows.size());
  // The width comes from the first row: rows must be non-empty and of equal length.
  const int width = static_cast<int>(rows.front().size());
  const HDC dc = CreateCompatibleDC(0);
  const HBITMAP bitmap = CreateBitmap(width, height, 1, 24, nullptr);
  const HGDIOBJ old = SelectObject(dc, bitmap);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) SetPixel(dc, x, y, rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]);
  // The bitmap is selected out before the DC goes, so the caller gets a bitmap that no DC holds.
  SelectObject(dc, old);
  DeleteDC(dc);
  return bitmap;
}

}  // namespace rack::testing
