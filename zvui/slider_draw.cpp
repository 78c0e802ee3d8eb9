// Painting a slider: the sunken frame, the etched track, the ticks and the handle triangles.
#include "zvui/library_state.h"
#include "zvui/slider.h"
#include "zvui/window_dc.h"
#include "zvui/zvui.h"

#include <algorithm>
#include <cstdlib>

namespace zvui {

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kLightGrey = RGB(192, 192, 192);

// A pen made and freed for this one line.
void penLine(HDC hdc, COLORREF colour, int x1, int y1, int x2, int y2) {
  OwnedPen pen(colour);
  Selected selected(hdc, pen.get());
  line(hdc, x1, y1, x2, y2);
}

// Outer grey/white, inner black/light grey, the inside white.
void drawFrame(HDC hdc, const RECT& c, bool fill) {
  // The fill covers the inside of the two-pixel frame and is skipped when the shared white brush
  // is 0.
  if (fill) {
    const RECT inside{c.left + 2, c.top + 2, c.right - 2, c.bottom - 2};
    if (library().stock.whiteBrush) FillRect(hdc, &inside, library().stock.whiteBrush);
  }
  const int r = c.right - 1;
  const int b = c.bottom - 1;
  // Outer ring grey top and left, white bottom and right; inner ring black top and left, light
  // grey bottom and right.
  penLine(hdc, kGrey, 0, 0, r, 0);
  penLine(hdc, kGrey, 0, 0, 0, b);
  penLine(hdc, kWhite, 0, b, r + 1, b);
  penLine(hdc, kWhite, r, 0, r, b);
  penLine(hdc, kBlack, 1, 1, r - 1, 1);
  penLine(hdc, kBlack, 1, 1, 1, b - 1);
  penLine(hdc, kLightGrey, 1, b - 1, r, b - 1);
  penLine(hdc, kLightGrey, r - 1, 1, r - 1, b);
}

// A line along the slider at `across`, from `from` to `to` (exclusive).
void alongLine(HDC hdc, bool vertical, COLORREF colour, int across, int from, int to) {
  if (vertical)
    penLine(hdc, colour, across, from, across, to);
  else
    penLine(hdc, colour, from, across, to, across);
}

// A line across the slider at `along`, from `from` for `length` pixels in `direction`.
void acrossLine(HDC hdc, bool vertical, COLORREF colour, int along, int from, int length, int direction) {
  const int to = from + direction * length;
  if (vertical)
    penLine(hdc, colour, from, along, to, along);
  else
    penLine(hdc, colour, along, from, along, to);
}

// start and end are the track's ends along the slider; across is where its dark line lies; ticks
// grow in the awayFromHandles direction.
struct Track {
  bool vertical;
  int start;
  int end;
  int across;      // the dark line's coordinate across the slider
  int awayFromHandles;  // -1 or +1
};

void drawTicks(HDC hdc, const SliderState& s, const Track& t, int length) {
  const COLORREF dark = kBlack;
  // Two ticks: one two-pixel mark at each end of the track.
  if (s.tickCount == 2) {
    for (int at : {t.start, t.end}) acrossLine(hdc, t.vertical, dark, at, t.across + t.awayFromHandles, 2, t.awayFromHandles);
    return;
  }
  // Counts 0 and 1 draw no ticks.
  if (s.tickCount <= 2) return;
  int n = s.tickCount;
  const bool vShape = !t.vertical && (s.styleBits & kSlsVTicks);
  // A V shape needs an odd count so one tick sits at the centre: 4 becomes 5 with half = 2.
  if (vShape && n % 2 == 0) ++n;
  const int half = n / 2;
  // k is how much each tick adds in length, fitted to the room across (across - 5). A plain row
  // with across 20 and n 5 gets k = 15 / 4 = 3 and lengths 2, 5, 8, 11, 14; a V shape is shortest
  // at the centre and grows toward both ends.
  const int k = vShape ? std::max(0, (t.across - 5) / half) : std::max(0, (t.across - 5) / (n - 1));
  // Vertical sliders count from the bottom unless SLS_TOPMIN.
  const bool fromBottom = t.vertical && !(s.styleBits & kSlsTopMin);
  for (int i = 0; i < n; ++i) {
    // The step is taken tenfold to keep one decimal before truncating, and the last tick is pinned
    // to the end: length 100 and n 4 give offsets 0, 33, 66 and 100 (not 99).
    int offset = (10 * length / (n - 1)) * i / 10;
    if (i == n - 1) offset = length;
    const int along = fromBottom ? t.end - offset : t.start + offset;
    const int tickLength = vShape ? k * std::abs(i - half) + 2 : k * i + 2;
    acrossLine(hdc, t.vertical, dark, along, t.across + t.awayFromHandles, tickLength, t.awayFromHandles);
  }
}

HBRUSH solidBrush(COLORREF colour) { return CreateSolidBrush(colour); }

// An enabled handle: a light grey shadow of full size shifted by one pixel, then the
// coloured triangle one size smaller; a disabled one is a single grey triangle.
void drawHandle(HDC hdc, int x, int y, int type, int c, COLORREF colour, bool enabled) {
  // A disabled handle is one grey triangle, its brush made and deleted here.
  if (!enabled) {
    const HBRUSH grey = solidBrush(kGrey);
    drawTriangle(hdc, x, y, type, c, grey);
    DeleteObject(grey);
    return;
  }
  {
    OwnedPen lightPen(kLightGrey);
    Selected pen(hdc, lightPen.get());
    // The shadow is moved one pixel: right for up and down triangles, down for left and right
    // ones.
    const int dx = type <= 1 ? 1 : 0;
    const int dy = type <= 1 ? 0 : 1;
    drawTriangle(hdc, x + dx, y + dy, type, c, library().stock.lightGreyBrush);
  }
  const HBRUSH brush = solidBrush(colour);
  // The coloured triangle, one size smaller, goes over the shadow.
  drawTriangle(hdc, x, y, type, c - 1, brush);
  DeleteObject(brush);
}

}  // namespace

void drawTriangle(HDC hdc, int x, int y, int type, int c, HBRUSH brush) {
  // The tip is at (x, y) and the base c away: type 0 with c = 4 at (10, 20) gives base corners (6,
  // 24) and (14, 24). Nothing is drawn when the brush is 0.
  POINT points[3] = {{x, y}, {}, {}};
  switch (type) {
    case 0: points[1] = {x - c, y + c}; points[2] = {x + c, y + c}; break;
    case 1: points[1] = {x - c, y - c}; points[2] = {x + c, y - c}; break;
    case 2: points[1] = {x + c, y - c}; points[2] = {x + c, y + c}; break;
    default: points[1] = {x - c, y - c}; points[2] = {x - c, y + c}; break;
  }
  if (!brush) return;
  Selected selected(hdc, brush);
  Polygon(hdc, points, 3);
}

void paintSlider(HWND hwnd, HDC hdc) {
  const SliderState s = sliderState(hwnd);
  RECT client;
  GetClientRect(hwnd, &client);
  drawFrame(hdc, client, true);
  const bool vertical = s.vertical();
  const int extent = vertical ? client.bottom : client.right;
  const int length = trackLength(extent, s.handleSize);
  // Only the frame is drawn when the track has no length.
  if (length <= 0) return;
  const bool otherSide = (s.styleBits & kSlsOtherSide) != 0;
  const int farSide = vertical ? client.right : client.bottom;
  // The dark line lies s + 5 from the near edge with SLS_OTHERSIDE, else s + 5 from the far edge:
  // a 25-pixel-high horizontal slider with s = 8 gets 25 - 13 = 12. With at most two ticks it is
  // kept within 4..farSide - 5.
  int across = otherSide ? s.handleSize + 5 : farSide - (s.handleSize + 5);
  if (s.tickCount <= 2) across = std::clamp(across, 4, farSide - 5);
  // The track runs from s + 2 to extent - s - 3, and the etched lines go two pixels past its end.
  const Track track{vertical, s.handleSize + 2, extent - s.handleSize - 3, across, otherSide ? 1 : -1};
  const bool enabled = IsWindowEnabled(hwnd) != FALSE;
  const COLORREF dark = enabled ? kBlack : kGrey;
  alongLine(hdc, vertical, dark, track.across, track.start, track.end + 2);
  alongLine(hdc, vertical, kLightGrey, track.across + 1, track.start, track.end + 2);
  drawTicks(hdc, s, track, length);

  // The range is at least 1, so equal or reversed bounds never divide by zero; the product is
  // widened to LONG first.
  const int range = std::max(1, s.max - s.min);
  // Tips touch the track from the handle side: one pixel before the dark line with SLS_OTHERSIDE,
  // otherwise two after it, past the light line. The type points each tip at the track.
  const int tipAcross = otherSide ? track.across - 1 : track.across + 2;
  const int type = vertical ? (otherSide ? 3 : 2) : (otherSide ? 1 : 0);
  for (int i = 0; i < s.handlesShown(); ++i) {
    // Scales the position onto the track: pos 50 of 0..100 with length 80 gives 40.
    const int p = static_cast<int>(static_cast<LONG>(s.pos[i] - s.min) * length / range);
    const int along = (vertical && !(s.styleBits & kSlsTopMin)) ? track.end - p : track.start + p;
    // The second handle is white only with SLS_WHITESECOND.
    const COLORREF colour = (i == 1 && (s.styleBits & kSlsWhiteSecond)) ? kWhite : kBlack;
    if (vertical)
      drawHandle(hdc, tipAcross, along, type, s.handleSize, colour, enabled);
    else
      drawHandle(hdc, along, tipAcross, type, s.handleSize, colour, enabled);
  }
}

}  // namespace zvui

void SLIDERDRAWHANDLE(HDC hdc, int x, int y, WORD type, WORD colour) {
  using namespace zvui;
  // The low two bits of colour pick white, black, light grey or grey; the light grey pen is
  // selected only when colour is exactly 2. The size is handleUnit(), not a slider's handle size.
  static constexpr COLORREF kColours[4] = {kWhite, kBlack, kLightGrey, kGrey};
  const COLORREF c = kColours[colour & 3];
  const HBRUSH brush = CreateSolidBrush(c);
  if (colour == 2) {
    OwnedPen lightPen(kLightGrey);
    Selected pen(hdc, lightPen.get());
    drawTriangle(hdc, x, y, type, handleUnit(), brush);
  } else {
    drawTriangle(hdc, x, y, type, handleUnit(), brush);
  }
  if (brush) DeleteObject(brush);
}
