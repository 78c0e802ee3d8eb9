/*
 * Wraps the GDI calls the controls use to draw and to measure text. Each drawing helper creates
 * its pen or brush, uses it and deletes it within the same call. Text is measured in one of two
 * ways: through the caller's DC (lineHeight, textWidth), or through FontMeasure. FontMeasure owns
 * a memory DC compatible with the screen and keeps its font selected from construction until
 * destruction.
 */
#include "platform/user/controls/draw.h"

#include "platform/gdi/font.h"

#include <algorithm>
#include <string>

namespace px::user::controls {

void drawLine(HDC hdc, int x1, int y1, int x2, int y2, COLORREF color) {
  const HPEN pen = CreatePen(PS_SOLID, 1, color);
  {
    // The pen is selected only inside this block, so the old pen is restored before DeleteObject
    // frees this one.
    Selected use(hdc, pen);
    MoveTo(hdc, x1, y1);
    LineTo(hdc, x2, y2);
  }
  DeleteObject(pen);
}

void fillSolid(HDC hdc, const RECT& r, COLORREF color) {
  const HBRUSH brush = CreateSolidBrush(color);
  FillRect(hdc, &r, brush);
  DeleteObject(brush);
}

void frameSolid(HDC hdc, const RECT& r, COLORREF color) {
  const HBRUSH brush = CreateSolidBrush(color);
  FrameRect(hdc, &r, brush);
  DeleteObject(brush);
}

void drawTriangle(HDC hdc, int cx, int cy, Pointing way, COLORREF color) {
  const bool back = way == Pointing::Up || way == Pointing::Left;
  for (int i = 0; i < 4; ++i) {
    // Rows are 1, 3, 5 and 7 pixels wide, since LineTo stops short of its end point. For Up, d
    // runs -2 to 1, so the tip is at cy-2. For Down, d runs 1 to -2, so the tip is at cy+1.
    const int d = back ? i - 2 : 1 - i;  // the tip row first
    if (way == Pointing::Up || way == Pointing::Down)
      drawLine(hdc, cx - i, cy + d, cx + i + 1, cy + d, color);
    else
      drawLine(hdc, cx + d, cy - i, cx + d, cy + i + 1, color);
  }
}

int lineHeight(HDC hdc) {
  const TEXTMETRIC* tm = gdi::layoutMetricsOf(hdc);
  // Gives 0 when no layout metrics are found for the DC.
  return tm == nullptr ? 0 : tm->tmHeight;
}

int textWidth(HDC hdc, const std::string& text) {
  return LOWORD(GetTextExtent(hdc, text.c_str(), static_cast<int>(text.size())));
}

FontMeasure::FontMeasure(HFONT font) : dc_(CreateCompatibleDC(0)) {
  // The previous object is kept so the destructor can restore it before DeleteDC.
  old_ = SelectObject(dc_, font);
  height_ = lineHeight(dc_);
}

FontMeasure::~FontMeasure() {
  if (old_) SelectObject(dc_, old_);
  DeleteDC(dc_);
}

int FontMeasure::width(std::string_view text) const {
  if (text.empty()) return 0;
  return LOWORD(GetTextExtent(dc_, text.data(), static_cast<int>(text.size())));
}

int FontMeasure::wrappedHeight(std::string_view text, int width) const {
  RECT r{0, 0, width, 0};
  const std::string copy(text);
  DrawText(dc_, copy.c_str(), static_cast<int>(copy.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  // DT_CALCRECT only sets r.bottom to the laid-out height and draws nothing; the max keeps empty
  // text at one line's height.
  return std::max(height_, static_cast<int>(r.bottom));
}

}  // namespace px::user::controls
