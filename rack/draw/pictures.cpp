// Pictures drawn pixel by pixel with the skin's brushes: button faces (their dark pixels) and
// colour-keyed pictures (pure red, green and blue pixels).
#include "rack/draw/brush_scope.h"
#include "rack/draw/draw.h"
#include "rack/server/skin.h"

#include "platform/gdi/gdi.h"

#include <functional>

namespace rack {

namespace {

// Calls `pixel(x, y, colour)` for every pixel of the bitmap; false when it can't be described.
bool forEachPixel(HDC hdc, HBITMAP bitmap, const std::function<void(int, int, COLORREF)>& pixel, BITMAP& bm) {
  if (bitmap == 0 || GetObject(bitmap, sizeof bm, &bm) == 0) return false;
  const HDC picture = CreateCompatibleDC(hdc);
  const HGDIOBJ old = SelectObject(picture, bitmap);
  for (int y = 0; y < bm.bmHeight; ++y)
    for (int x = 0; x < bm.bmWidth; ++x) pixel(x, y, GetPixel(picture, x, y));
  SelectObject(picture, old);
  DeleteDC(picture);
  return true;
}

}  // namespace

void DrawBitmap(HDC hdc, int px, int py, int cx, int cy, HBITMAP hBmp) {
  BITMAP bm;
  if (hBmp == 0 || GetObject(hBmp, sizeof bm, &bm) == 0) return;
  BrushScope brushes(hdc);
  brushes.use(skin().PAT_LOGO);
  const int left = px + cx / 2 - bm.bmWidth / 2;
  const int top = py + cy - cy / 5 - 12;
  forEachPixel(
      hdc, hBmp,
      [&](int x, int y, COLORREF c) {
        if (GetRValue(c) == 0) fill(hdc, left + x, top + y, 1, 1);
      },
      bm);
}

void BitmapBlt(HDC hdc, int px, int py, HBITMAP hBmp) {
  BITMAP bm;
  if (hBmp == 0 || GetObject(hBmp, sizeof bm, &bm) == 0) return;
  const Skin& s = skin();
  BrushScope brushes(hdc);
  const int left = px - bm.bmWidth / 2;
  forEachPixel(
      hdc, hBmp,
      [&](int x, int y, COLORREF c) {
        if (GetRValue(c) == 255)
          brushes.use(s.PAT_FOREGND);
        else if (GetGValue(c) == 255)
          brushes.use(s.PAT_SHADOW);
        else if (GetBValue(c) == 255)
          brushes.use(s.PAT_LOGO);
        else
          return;
        fill(hdc, left + x, py + y, 1, 1);
      },
      bm);
}

}  // namespace rack
