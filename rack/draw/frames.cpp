// Button edges, bevelled frames, the bottom line and tiled backgrounds.
#include "rack/draw/brush_scope.h"
#include "rack/draw/draw.h"

#include "platform/gdi/gdi.h"

namespace rack {

// Run 0 gives a two-row top band from py + 1 and run 1 a single row at py + 2, so the pressed face
// loses one highlight row; the left highlight and the right shadow column stay.
void DrawKnob(HDC hdc, int px, int py, int cx, int cy, HBRUSH hFore, HBRUSH hShadow, int run) {
  BrushScope brushes(hdc);
  brushes.use(hFore);
  fill(hdc, px, py + 1 + run, cx, 2 - run);
  fill(hdc, px, py + 1, 1, cy - 1);
  brushes.use(hShadow);
  fill(hdc, px + cx - 1, py, 1, cy);
}

namespace {

// cx and cy are right and bottom coordinates, so a band's length is cx - px or cy - py; e.g. px
// 10, cx 50, pix 3 gives a 40-pixel top band and a right band at x 47.
void frameBands(HDC hdc, int px, int py, int cx, int cy, int pix, HBRUSH hDk, HBRUSH hMed, bool bottom) {
  BrushScope brushes(hdc);
  brushes.use(hDk);
  fill(hdc, px, py, cx - px, pix);
  fill(hdc, px, py, pix, cy - py);
  if (bottom) fill(hdc, px, cy - pix, cx - px, pix);
  fill(hdc, cx - pix, py, pix, cy - py);
  // Skipped for 0, since use(0) keeps the DC's brush and the fill would then paint the interior
  // with it.
  if (hMed != 0) {
    brushes.use(hMed);
    fill(hdc, px + pix, py + pix, cx - pix - 1 - px, cy - pix - 1 - py);
  }
}

}  // namespace

void DrawFrame(HDC hdc, int px, int py, int cx, int cy, int pix, HBRUSH hDk, HBRUSH hMed) {
  frameBands(hdc, px, py, cx, cy, pix, hDk, hMed, true);
}

void DrawSpclFrame(HDC hdc, int px, int py, int cx, int cy, int pix, HBRUSH hDk, HBRUSH hMed) {
  frameBands(hdc, px, py, cx, cy, pix, hDk, hMed, false);
}

void DrawSpclBottom(HDC hdc, int sx, int ex, int ey, HPEN pen) {
  const HGDIOBJ old = pen != 0 ? SelectObject(hdc, pen) : 0;
  MoveTo(hdc, sx, ey);
  LineTo(hdc, ex, ey);
  if (old != 0) SelectObject(hdc, old);
}

namespace {

// One column of tiles at x, `width` wide: full tiles down, then one cut to what is left.
void tileColumn(HDC hdc, HDC picture, int x, int width, const RECT& gs, int bh) {
  // E.g. height 50 and bh 16 give three full tiles at gs.top + 0, 16 and 32 and a 2-row piece at
  // 48, each copied from the bitmap's top-left.
  const int height = gs.bottom - gs.top;
  const int full = height / bh;
  for (int r = 0; r < full; ++r) BitBlt(hdc, x, gs.top + r * bh, width, bh, picture, 0, 0, SRCCOPY);
  const int rest = height - full * bh;
  if (rest > 0) BitBlt(hdc, x, gs.top + full * bh, width, rest, picture, 0, 0, SRCCOPY);
}

}  // namespace

void DrawBackgnd(HDC hdc, RECT gs, HBITMAP Backgnd) {
  BITMAP bm;
  // Empty bitmaps and rectangles return here, before the divisions by the tile size below.
  if (Backgnd == 0 || GetObject(Backgnd, sizeof bm, &bm) == 0 || bm.bmWidth <= 0 || bm.bmHeight <= 0) return;
  const int width = gs.right - gs.left;
  if (width <= 0 || gs.bottom - gs.top <= 0) return;
  const HDC picture = CreateCompatibleDC(hdc);
  const HGDIOBJ old = SelectObject(picture, Backgnd);
  const int columns = width / bm.bmWidth;
  for (int c = 0; c < columns; ++c) tileColumn(hdc, picture, gs.left + c * bm.bmWidth, bm.bmWidth, gs, bm.bmHeight);
  const int rest = width - columns * bm.bmWidth;
  if (rest > 0) tileColumn(hdc, picture, gs.left + columns * bm.bmWidth, rest, gs, bm.bmHeight);
  SelectObject(picture, old);
  DeleteDC(picture);
}

}  // namespace rack
