// The Windows 3.1 look: bevels, button faces and system colours, drawn in one place.
#include "platform/user/paint.h"

#include "platform/core/machine.h"

#include <array>

namespace px::user {

namespace {

// The "Windows Default" colour scheme of Windows 3.1.
constexpr std::array<COLORREF, 21> kSystemColors = {
    RGB(192, 192, 192),  // COLOR_SCROLLBAR
    RGB(192, 192, 192),  // COLOR_BACKGROUND
    RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_INACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
    RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
    RGB(255, 255, 255),  // COLOR_APPWORKSPACE
    RGB(0, 0, 128),      // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(0, 0, 0),        // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
};

// The tick of a checked menu item.
constexpr std::array<const char*, look::kCheckMarkSize> kCheckMark = {
    "......#",
    ".....##",
    "#...###",
    "##.###.",
    "#####..",
    ".###...",
    "..#....",
};

struct SysBrushes {
  std::array<HBRUSH, kSystemColors.size()> brushes{};
};

void line(HDC hdc, int x1, int y1, int x2, int y2, COLORREF color) {
  HPEN pen = CreatePen(0 /* PS_SOLID */, 1, color);
  HGDIOBJ old = SelectObject(hdc, pen);
  MoveTo(hdc, x1, y1);
  LineTo(hdc, x2, y2);
  SelectObject(hdc, old);
  DeleteObject(pen);
}

void fill(HDC hdc, const RECT& r, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(hdc, &r, brush);
  DeleteObject(brush);
}

// Top-left lines in one colour, bottom-right lines in another, `depth` deep inside `r`.
void bevel(HDC hdc, const RECT& r, int depth, COLORREF topLeft, COLORREF bottomRight) {
  for (int i = 0; i < depth; ++i) {
    const int l = r.left + i, t = r.top + i, rr = r.right - 1 - i, b = r.bottom - 1 - i;
    if (rr < l || b < t) break;
    line(hdc, l, t, rr, t, topLeft);
    line(hdc, l, t, l, b, topLeft);
    line(hdc, l, b, rr + 1, b, bottomRight);
    line(hdc, rr, t, rr, b, bottomRight);
  }
}

}  // namespace

namespace look {

void raisedEdge(HDC hdc, const RECT& r, int depth) { bevel(hdc, r, depth, kHighlight, kShadow); }

void sunkenEdge(HDC hdc, const RECT& r, int depth) { bevel(hdc, r, depth, kShadow, kHighlight); }

void fillFace(HDC hdc, const RECT& r) { fill(hdc, r, kFace); }

void buttonFace(HDC hdc, const RECT& r, bool pressed, bool isDefault) {
  if (r.right - r.left < 2 || r.bottom - r.top < 2) return;
  // The black frame with its corners left out, doubled for the default button.
  const int frame = isDefault ? 2 : 1;
  for (int i = 0; i < frame; ++i) {
    line(hdc, r.left + 1 + i, r.top + i, r.right - 1 - i, r.top + i, kFrame);
    line(hdc, r.left + 1 + i, r.bottom - 1 - i, r.right - 1 - i, r.bottom - 1 - i, kFrame);
    line(hdc, r.left + i, r.top + 1 + i, r.left + i, r.bottom - 1 - i, kFrame);
    line(hdc, r.right - 1 - i, r.top + 1 + i, r.right - 1 - i, r.bottom - 1 - i, kFrame);
  }
  const RECT inner{r.left + frame, r.top + frame, r.right - frame, r.bottom - frame};
  fillFace(hdc, inner);
  if (pressed) {
    bevel(hdc, inner, 1, kShadow, kFace);
  } else {
    bevel(hdc, inner, 2, kHighlight, kShadow);
    // The highlight is one pixel deep, the shadow two.
    line(hdc, inner.left + 1, inner.top + 1, inner.right - 2, inner.top + 1, kFace);
    line(hdc, inner.left + 1, inner.top + 1, inner.left + 1, inner.bottom - 2, kFace);
  }
}

void checkMark(HDC hdc, int x, int y, COLORREF color) {
  for (int row = 0; row < kCheckMarkSize; ++row)
    for (int column = 0; column < kCheckMarkSize; ++column)
      if (kCheckMark[static_cast<std::size_t>(row)][column] == '#') SetPixel(hdc, x + column, y + row, color);
}

}  // namespace look

}  // namespace px::user

COLORREF GetSysColor(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= px::user::kSystemColors.size()) return 0;
  return px::user::kSystemColors[static_cast<std::size_t>(index)];
}

HBRUSH px_sysColorBrush(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= px::user::kSystemColors.size()) return 0;
  auto& brushes = px::machine().state<px::user::SysBrushes>().brushes;
  HBRUSH& b = brushes[static_cast<std::size_t>(index)];
  if (!b) b = CreateSolidBrush(px::user::kSystemColors[static_cast<std::size_t>(index)]);
  return b;
}
