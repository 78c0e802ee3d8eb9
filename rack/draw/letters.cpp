// Dot-matrix text: each character's glyph from the font, dot by dot, lit dots with the
// active brush and unlit ones with the inactive brush. Codes are unsigned, so the umlauts of
// the upper half draw; codes without a glyph draw as blank cells.
#include "rack/draw/brush_scope.h"
#include "rack/draw/charfont.h"
#include "rack/draw/draw.h"

namespace rack {

namespace {

struct CellLayout {
  int left;   // first dot column from px
  int top;    // first dot row from py
  int cell;   // cell width
  int pitch;  // dot pitch
};

constexpr CellLayout kLargeCells{3, 13, 18, 3};
constexpr CellLayout kSmallCells{2, 12, 12, 2};
constexpr int kGlyphColumns = 5;

void drawCells(HDC hdc, int px, int py, const char* letter, int count, HBRUSH active, HBRUSH inactive,
               const CellLayout& layout) {
  if (letter == nullptr) return;
  BrushScope brushes(hdc);
  for (int i = 0; i < count; ++i) {
    const unsigned char* glyph = glyphOf(static_cast<unsigned char>(letter[i]));
    for (int k = 0; k < static_cast<int>(kGlyphRows); ++k) {
      for (int l = 0; l < kGlyphColumns; ++l) {
        brushes.use((glyph[k] & (0x10 >> l)) != 0 ? active : inactive);
        fill(hdc, px + layout.left + layout.cell * i + layout.pitch * l, py + layout.top + layout.pitch * k, kDotSide_px,
             kDotSide_px);
      }
    }
  }
}

}  // namespace

void DrawLetter(HDC hdc, int px, int py, int cx, int cy, const char* letter, int Number, HBRUSH hForeActive,
                HBRUSH hForeInactive) {
  drawCells(hdc, px, py, letter, Number, hForeActive, hForeInactive, kLargeCells);
}

void DrawSmallLetter(HDC hdc, int px, int py, int cx, int cy, const char* letter, int Number, HBRUSH hForeActive,
                     HBRUSH hForeInactive) {
  drawCells(hdc, px, py, letter, Number, hForeActive, hForeInactive, kSmallCells);
}

}  // namespace rack
