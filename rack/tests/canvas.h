// A memory DC over a fresh bitmap for drawing tests, with solid test brushes and pixel reads.
#pragma once

#include "platform/gdi/gdi.h"

#include <string>
#include <vector>

namespace rack::testing {

class Canvas {
 public:
  Canvas(int width, int height, COLORREF background = RGB(0, 0, 0));
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return dc_; }
  COLORREF pixel(int x, int y) const { return GetPixel(dc_, x, y); }
  // How many pixels of the rectangle have the colour.
  int count(COLORREF colour, int x = 0, int y = 0, int width = -1, int height = -1) const;
  // One character per pixel of a row segment, looked up in `legend` (colour, char); '?' else.
  std::string row(int x, int y, int width, const std::vector<std::pair<COLORREF, char>>& legend) const;

 private:
  int width_;
  int height_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ oldBitmap_;
};

// A solid brush that deletes itself.
class TestBrush {
 public:
  explicit TestBrush(COLORREF colour) : brush_(CreateSolidBrush(colour)) {}
  ~TestBrush() { DeleteObject(brush_); }
  TestBrush(const TestBrush&) = delete;
  TestBrush& operator=(const TestBrush&) = delete;
  operator HBRUSH() const { return brush_; }

 private:
  HBRUSH brush_;
};

// A bitmap of the given pixels (rows of colours), for pictures and tiles.
HBITMAP pictureBitmap(const std::vector<std::vector<COLORREF>>& rows);

}  // namespace rack::testing
