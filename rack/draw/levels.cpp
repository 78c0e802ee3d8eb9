// LED level bars: a horizontal bar of five-dot columns (with the optional wedge over its first
// four columns) or a vertical bar of five-dot rows growing from the bottom, or from the centre
// row for the zero-line bar. Counts are worked out in 32 bits and the lit count is kept
// within the bar, so large maxima neither overflow nor paint outside it.
#include "rack/draw/brush_scope.h"
#include "rack/draw/draw.h"

#include <algorithm>

namespace rack {

namespace {

constexpr int kDotsPerColumn = 5;
constexpr int kWedgeColumns = 4;

struct Bar {
  int n = 0;      // columns or rows
  int lit = 0;    // 0..n
  int alert = 0;  // first column or row in the alert brush (may lie outside 0..n)
};

Bar barOf(int length, int value, int alert, int maxi) {
  const long long m = maxi == 0 ? 1 : maxi;
  Bar bar;
  bar.n = length;
  bar.lit = static_cast<int>(std::clamp<long long>(static_cast<long long>(length) * value / m, 0, std::max(length, 0)));
  bar.alert = static_cast<int>(std::clamp<long long>(static_cast<long long>(length) * alert / m, -1, 1LL << 30));
  return bar;
}

void dot(HDC hdc, int x, int y) { fill(hdc, x, y, kDotSide_px, kDotSide_px); }

// Column j of a horizontal bar, dot i from the top.
void columnDot(HDC hdc, int px, int py, int j, int i) { dot(hdc, px + 3 + 4 * j, py + 13 + 3 * i); }
// Row j of a vertical bar (0 the bottom), dot i from the left.
void rowDots(HDC hdc, int px, int cy, int j) {
  for (int i = 0; i < kDotsPerColumn; ++i) dot(hdc, px + 3 + 3 * i, cy - 2 - 4 * j);
}

void horizontalBar(HDC hdc, int px, int py, const Bar& bar, HBRUSH active, HBRUSH inactive, HBRUSH alert, int ramp) {
  BrushScope brushes(hdc);
  HBRUSH lit = active;
  brushes.use(lit);
  for (int j = 0; j < bar.lit; ++j) {
    if (j == bar.alert) {
      lit = alert;
      brushes.use(lit);
    }
    for (int i = 0; i < kDotsPerColumn; ++i) {
      // The wedge: in column j only the rows below row 3 - j are lit.
      const bool unlitInWedge = ramp == 1 && j < kWedgeColumns && i <= kWedgeColumns - 1 - j;
      brushes.use(unlitInWedge ? inactive : lit);
      columnDot(hdc, px, py, j, i);
    }
    brushes.use(lit);
  }
  brushes.use(inactive);
  for (int j = bar.lit; j < bar.n; ++j)
    for (int i = 0; i < kDotsPerColumn; ++i) columnDot(hdc, px, py, j, i);
}

}  // namespace

void DrawLevel(HDC hdc, int px, int py, int cx, int cy, int value, int alert, int maxi, HBRUSH hForeActive,
               HBRUSH hForeInActive, HBRUSH hAlert, int ramp) {
  if (cx > cy) {
    horizontalBar(hdc, px, py, barOf(cx / 4, value, alert, maxi), hForeActive, hForeInActive, hAlert, ramp);
    return;
  }
  const Bar bar = barOf((cy - 10) / 4, value, alert, maxi);
  BrushScope brushes(hdc);
  brushes.use(hForeActive);
  for (int j = 0; j < bar.lit; ++j) {
    if (j == bar.alert) brushes.use(hAlert);
    rowDots(hdc, px, cy, j);
  }
  brushes.use(hForeInActive);
  for (int j = bar.lit; j < bar.n; ++j) rowDots(hdc, px, cy, j);
}

void DrawZerolineLevel(HDC hdc, int px, int py, int cx, int cy, int value, int alert, int maxi, HBRUSH hForeActive,
                       HBRUSH hForeInActive, HBRUSH hAlert, int ramp) {
  if (cx > cy) {
    DrawLevel(hdc, px, py, cx, cy, value, alert, maxi, hForeActive, hForeInActive, hAlert, ramp);
    return;
  }
  const Bar bar = barOf((cy - 10) / 4, value, alert, maxi);
  const int mid = bar.n / 2;
  const int from = std::min(bar.lit, mid);
  const int to = std::max(bar.lit, mid);
  BrushScope brushes(hdc);
  brushes.use(hForeActive);
  for (int j = from; j <= to; ++j) rowDots(hdc, px, cy, j);
  brushes.use(hForeInActive);
  for (int j = 0; j < bar.n; ++j)
    if (j < from || j > to) rowDots(hdc, px, cy, j);
}

}  // namespace rack
