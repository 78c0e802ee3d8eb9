// The panel's pictures. Everything is drawn from the button and field tables of the panel,
// so the art and the hit rectangles come from the same numbers: the background shows every
// button released, and a pressed (or lit) image is the background's own rectangle with the
// button drawn sunken (or with its symbol lit) over it, so it lines up with what is beneath.
#include "wavedeck/panel/panel_art.h"

#include "wavedeck/panel/front_panel.h"

#include "platform/gdi/dib.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>

namespace wavedeck {

namespace {

using px::gdi::Pixel;
using px::gdi::Surface;

// --- Colours -------------------------------------------------------------------------------

constexpr Pixel rgb(int r, int g, int b) { return (Pixel(r) << 16) | (Pixel(g) << 8) | Pixel(b); }
constexpr Pixel grey(int v) { return rgb(v, v, v); }

constexpr Pixel kBlack = grey(0);
constexpr Pixel kBody = grey(64);
constexpr Pixel kEdgeLight = grey(128);
constexpr Pixel kLettering = grey(192);
constexpr Pixel kWhite = grey(255);
constexpr Pixel kLedLit = rgb(0, 255, 0);
constexpr Pixel kLedUnlit = rgb(0, 64, 0);
constexpr Pixel kCyan = rgb(0, 255, 255);
constexpr Pixel kDimCyan = rgb(0, 128, 128);
constexpr Pixel kRed = rgb(255, 0, 0);
constexpr Pixel kDarkRed = rgb(128, 0, 0);
constexpr Pixel kYellow = rgb(255, 255, 0);
constexpr Pixel kOlive = rgb(128, 128, 0);

// --- Drawing primitives (inclusive rectangles, clipped to the surface) ----------------------

void put(Surface& s, int x, int y, Pixel p) {
  if (s.inside(x, y)) s.set(x, y, p);
}

void fill(Surface& s, int left, int top, int right, int bottom, Pixel p) {
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) put(s, x, y, p);
}

void fill(Surface& s, const RECT& r, Pixel p) { fill(s, r.left, r.top, r.right, r.bottom, p); }

// A frame: `topLeft` on the top and left edges, `bottomRight` on the bottom and right.
void edge(Surface& s, const RECT& r, Pixel topLeft, Pixel bottomRight) {
  for (int x = r.left; x <= r.right; ++x) put(s, x, r.top, topLeft), put(s, x, r.bottom, bottomRight);
  for (int y = r.top; y <= r.bottom; ++y) put(s, r.left, y, topLeft), put(s, r.right, y, bottomRight);
  put(s, r.right, r.top, bottomRight);
  put(s, r.left, r.bottom, topLeft);
}

RECT inset(const RECT& r, int by) { return RECT{r.left + by, r.top + by, r.right - by, r.bottom - by}; }
RECT shifted(const RECT& r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// A display window: black inside `r`, framed by a sunken two-pixel edge outside it.
void displayWindow(Surface& s, const RECT& r) {
  fill(s, r, kBlack);
  edge(s, inset(r, -1), grey(24), grey(112));
  edge(s, inset(r, -2), grey(40), grey(144));
}

void disc(Surface& s, double cx, double cy, double radius, Pixel p) {
  for (int y = static_cast<int>(cy - radius - 1); y <= static_cast<int>(cy + radius + 1); ++y)
    for (int x = static_cast<int>(cx - radius - 1); x <= static_cast<int>(cx + radius + 1); ++x)
      if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= radius) put(s, x, y, p);
}

void ring(Surface& s, double cx, double cy, double inner, double outer, Pixel p) {
  for (int y = static_cast<int>(cy - outer - 1); y <= static_cast<int>(cy + outer + 1); ++y)
    for (int x = static_cast<int>(cx - outer - 1); x <= static_cast<int>(cx + outer + 1); ++x) {
      const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      if (d <= outer && d > inner) put(s, x, y, p);
    }
}

enum class Pointing { Left, Right, Down };

// A solid triangle `size` pixels long pointing one way, its base at (x, y) centred.
void triangle(Surface& s, int x, int y, int size, Pointing way, Pixel p) {
  for (int i = 0; i < size; ++i) {
    const int half = size - 1 - i;
    for (int a = -half; a <= half; ++a) {
      switch (way) {
        case Pointing::Right: put(s, x + i, y + a, p); break;
        case Pointing::Left: put(s, x - i, y + a, p); break;
        case Pointing::Down: put(s, x + a, y + i, p); break;
      }
    }
  }
}

// --- Lettering: a 5 x 7 capital font -------------------------------------------------------

struct Glyph {
  char c;
  std::string_view rows[7];
};

constexpr Glyph kGlyphs[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'-', {".....", ".....", ".....", "####.", ".....", ".....", "....."}},
};

const Glyph* findGlyph(char c) {
  for (const Glyph& g : kGlyphs)
    if (g.c == c) return &g;
  return nullptr;
}

constexpr int kGlyphAdvance = 6;

int textWidth(std::string_view text, int scale = 1) {
  return text.empty() ? 0 : static_cast<int>(text.size()) * kGlyphAdvance * scale - scale;
}

void lettering(Surface& s, int x, int y, std::string_view text, Pixel p, int scale = 1) {
  for (char c : text) {
    if (const Glyph* g = findGlyph(c)) {
      for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 5; ++col)
          if (g->rows[row][col] == '#') fill(s, x + col * scale, y + row * scale, x + col * scale + scale - 1, y + row * scale + scale - 1, p);
    }
    x += kGlyphAdvance * scale;
  }
}

// Lettering centred over the span left..right (inclusive).
void centredLettering(Surface& s, int left, int right, int y, std::string_view text, Pixel p) {
  lettering(s, left + (right - left + 1 - textWidth(text)) / 2, y, text, p);
}

// --- The panel body ------------------------------------------------------------------------

// Brushed dark metal: the body grey with faint vertical streaks, so that every column of the
// panel stays uniform from top to bottom where the edit view's frame needs it.
Pixel bodyShade(int x) {
  static constexpr int kStreaks[] = {0, 1, 0, -1, 0, 0, 1, -1, 0, 1, 0, 0, -1, 0, 2, 0, -1};
  return grey(64 + kStreaks[x % 17]);
}

void bodySurface(Surface& s, const RECT& r) {
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x) put(s, x, y, bodyShade(x));
}

void screw(Surface& s, int cx, int cy) {
  disc(s, cx + 0.5, cy + 0.5, 3.0, grey(40));
  disc(s, cx + 0.5, cy + 0.5, 2.2, grey(120));
  for (int i = -1; i <= 1; ++i) put(s, cx + i, cy, grey(40));
}

// --- Buttons -------------------------------------------------------------------------------

enum class Symbol { Stop, Play, Pause, Forward, Back, Plus, Minus, Power, Menu, File, Record, Wave };

struct ButtonLook {
  Symbol symbol;
  std::string_view label;  // on the face (the File button only)
};

constexpr ButtonLook kButtonLooks[kPanelButtonCount] = {
    {Symbol::Stop, ""},  {Symbol::Play, ""},  {Symbol::Pause, ""}, {Symbol::Forward, ""},
    {Symbol::Back, ""},  {Symbol::Plus, ""},  {Symbol::Minus, ""}, {Symbol::Power, ""},
    {Symbol::File, "FILE"}, {Symbol::Menu, ""}, {Symbol::Record, ""}, {Symbol::Wave, ""},
};

enum class Face { Released, Pressed, Lit };

Pixel symbolInk(Symbol symbol, Face face) {
  if (symbol == Symbol::Record) return face == Face::Lit ? kRed : kDarkRed;
  if (face == Face::Lit) return kLedLit;
  return kLettering;
}

// The button's symbol centred in `r`.
void drawSymbol(Surface& s, const RECT& r, Symbol symbol, std::string_view label, Face face) {
  const int cx = (r.left + r.right) / 2;
  const int cy = (r.top + r.bottom) / 2;
  const Pixel ink = symbolInk(symbol, face);
  switch (symbol) {
    case Symbol::Stop: fill(s, cx - 4, cy - 4, cx + 4, cy + 4, ink); break;
    case Symbol::Play:
      if (face == Face::Lit) triangle(s, cx - 5, cy, 10, Pointing::Right, rgb(0, 128, 0));
      triangle(s, cx - 4, cy, 8, Pointing::Right, ink);
      break;
    case Symbol::Pause:
      fill(s, cx - 4, cy - 4, cx - 2, cy + 4, ink);
      fill(s, cx + 2, cy - 4, cx + 4, cy + 4, ink);
      break;
    case Symbol::Forward:
      triangle(s, cx - 5, cy, 5, Pointing::Right, ink);
      triangle(s, cx + 0, cy, 5, Pointing::Right, ink);
      break;
    case Symbol::Back:
      triangle(s, cx + 5, cy, 5, Pointing::Left, ink);
      triangle(s, cx + 0, cy, 5, Pointing::Left, ink);
      break;
    case Symbol::Plus:
      fill(s, cx - 3, cy, cx + 3, cy, ink);
      fill(s, cx, cy - 3, cx, cy + 3, ink);
      break;
    case Symbol::Minus: fill(s, cx - 3, cy, cx + 3, cy, ink); break;
    case Symbol::Power:
      ring(s, cx + 0.5, cy + 1.5, 5.0, 6.5, ink);
      fill(s, cx - 2, cy - 7, cx + 2, cy + 1, grey(88));
      fill(s, cx - 1, cy - 7, cx + 1, cy + 1, ink);
      break;
    case Symbol::Menu:
      fill(s, cx - 7, cy - 1, cx + 7, cy + 1, ink);
      fill(s, cx - 6, cy + 2, cx + 8, cy + 2, kBlack);
      break;
    case Symbol::File: {
      const int width = textWidth(label) + 4 + 9;
      const int x = cx - width / 2;
      lettering(s, x, cy - 3, label, ink);
      triangle(s, x + textWidth(label) + 8, cy - 2, 5, Pointing::Down, ink);
      break;
    }
    case Symbol::Record:
      if (face == Face::Lit) disc(s, cx + 0.5, cy + 0.5, 6.5, kDarkRed);
      disc(s, cx + 0.5, cy + 0.5, 5.0, ink);
      break;
    case Symbol::Wave:
      for (int x = -8; x <= 8; ++x) {
        const int y = static_cast<int>(std::lround(4.0 * std::sin(x * 3.14159265 / 4.0)));
        put(s, cx + x, cy - y, kCyan);
        put(s, cx + x, cy - y + 1, kDimCyan);
      }
      break;
  }
}

// One button in `r`: raised with a brushed face, or sunken with the face darker and the symbol
// moved one pixel right and down.
void drawButton(Surface& s, const RECT& r, const ButtonLook& look, Face face) {
  const bool pressed = face == Face::Pressed;
  const int height = r.bottom - r.top + 1;
  for (int y = r.top; y <= r.bottom; ++y) {
    const int step = (y - r.top) * 28 / std::max(1, height - 1);  // lighter above, darker below
    const Pixel shade = grey((pressed ? 84 : 108) - step);
    for (int x = r.left; x <= r.right; ++x) put(s, x, y, shade);
  }
  if (pressed) {
    edge(s, r, kBlack, kEdgeLight);
    edge(s, inset(r, 1), grey(40), grey(88));
  } else {
    edge(s, r, kEdgeLight, kBlack);
    edge(s, inset(r, 1), grey(144), grey(48));
  }
  drawSymbol(s, pressed ? shifted(r, 1, 1) : r, look.symbol, look.label, face);
}

// --- LED digits ----------------------------------------------------------------------------

struct Segment {
  int left, top, right, bottom;
  bool horizontal;
};

// Segments a to g in the shared digit geometry.
constexpr Segment kSegments[7] = {
    {3, 1, 12, 3, true},    // a
    {12, 3, 14, 11, false},  // b
    {12, 13, 14, 22, false}, // c
    {3, 22, 12, 24, true},   // d
    {1, 13, 3, 22, false},   // e
    {1, 3, 3, 11, false},    // f
    {3, 11, 12, 13, true},   // g
};

// Which segments each digit lights, a to g.
constexpr std::string_view kDigitSegments[10] = {"abcdef", "bc",     "abged", "abgcd", "fgbc",
                                                 "afgcd",  "afgedc", "abc",   "abcdefg", "abcdfg"};

// A segment with its ends bevelled: the outer rows (or columns) one pixel shorter.
void drawSegment(Surface& s, const Segment& seg, Pixel p) {
  for (int y = seg.top; y <= seg.bottom; ++y)
    for (int x = seg.left; x <= seg.right; ++x) {
      const bool middle = seg.horizontal ? y == (seg.top + seg.bottom) / 2 : x == (seg.left + seg.right) / 2;
      const bool end = seg.horizontal ? (x == seg.left || x == seg.right) : (y == seg.top || y == seg.bottom);
      if (middle || !end) put(s, x, y, p);
    }
}

Surface digitPicture(int digit) {
  Surface s(kDigitWidth, kDigitHeight, false, kBlack);
  for (const Segment& seg : kSegments) drawSegment(s, seg, kLedUnlit);
  for (char c : kDigitSegments[digit]) drawSegment(s, kSegments[c - 'a'], kLedLit);
  return s;
}

// --- Lamps ---------------------------------------------------------------------------------

struct LampColours {
  Pixel rim, body, highlight;
};

constexpr LampColours kLampUnlit = {grey(32), grey(48), grey(72)};
constexpr LampColours kLampPlaying = {rgb(0, 96, 0), kLedLit, rgb(192, 255, 192)};
constexpr LampColours kLampPaused = {kOlive, kYellow, rgb(255, 255, 192)};
constexpr LampColours kLampRecording = {kDarkRed, kRed, rgb(255, 192, 192)};

Surface lampPicture(const LampColours& colours) {
  const RECT& r = kPanelFieldRects[FIELD_STATE_LAMP];
  Surface s(r.right - r.left + 1, r.bottom - r.top + 1, false, kBlack);
  disc(s, 6.5, 6.5, 6.0, colours.rim);
  disc(s, 6.5, 6.5, 4.8, colours.body);
  disc(s, 5.0, 5.0, 1.6, colours.highlight);
  return s;
}

// The volume lamp: an upright bar that glows while a volume button is held.
Surface volumeLampPicture(bool lit) {
  Surface s(kVolumeLampWidth, kVolumeLampHeight, false, kBlack);
  edge(s, RECT{0, 0, kVolumeLampWidth - 1, kVolumeLampHeight - 1}, grey(24), grey(112));
  fill(s, 2, 2, kVolumeLampWidth - 3, kVolumeLampHeight - 3, lit ? kRed : rgb(64, 0, 0));
  if (lit) fill(s, 3, 3, 4, kVolumeLampHeight - 5, rgb(255, 160, 160));
  return s;
}

// --- Meter strips and scale ----------------------------------------------------------------

constexpr int kMeterCells = 24;
constexpr int kMeterCellWidth = 6;

Pixel meterCellColour(int cell, bool lit) {
  if (cell < 16) return lit ? kLedLit : kLedUnlit;
  if (cell < 20) return lit ? kYellow : rgb(64, 64, 0);
  return lit ? kRed : rgb(64, 0, 0);
}

Surface meterPicture(bool lit) {
  Surface s(kMeterStripWidth, kMeterStripHeight, false, kBlack);
  for (int cell = 0; cell < kMeterCells; ++cell) {
    const int x = cell * kMeterCellWidth;
    fill(s, x, 1, x + kMeterCellWidth - 2, kMeterStripHeight - 2, meterCellColour(cell, lit));
  }
  return s;
}

Surface scalePicture() {
  Surface s(kMeterScaleWidth, kMeterScaleHeight, false, kBlack);
  lettering(s, 3, 3, "L", kCyan);
  lettering(s, 3, 19, "R", kCyan);
  fill(s, 10, 0, 10, 12, kDimCyan);
  fill(s, 10, 16, 10, 28, kDimCyan);
  return s;
}

// --- Document kind icons -------------------------------------------------------------------

Surface kindIconBase() {
  const RECT& r = kPanelFieldRects[FIELD_KIND_ICON];
  Surface s(r.right - r.left + 1, r.bottom - r.top + 1, false, kBlack);
  edge(s, RECT{0, 0, s.width() - 1, s.height() - 1}, kDimCyan, kDimCyan);
  return s;
}

Surface waveIconPicture() {
  Surface s = kindIconBase();
  const int mid = s.height() / 2;
  fill(s, 2, mid, s.width() - 3, mid, rgb(0, 64, 64));
  for (int x = 2; x <= s.width() - 3; ++x) {
    const double t = (x - 2) * 3.14159265 * 2.0 / 12.0;
    const double envelope = 1.0 - std::abs((x - 14.0) / 14.0) * 0.4;
    const int y = static_cast<int>(std::lround(std::sin(t) * 9.0 * envelope));
    const int from = std::min(mid, mid - y), to = std::max(mid, mid - y);
    fill(s, x, from, x, to, x % 2 ? kDimCyan : kCyan);
    put(s, x, mid - y, kCyan);
  }
  return s;
}

Surface midiIconPicture() {
  Surface s = kindIconBase();
  // Six white keys with black keys between, under a small note.
  const int top = 13, bottom = s.height() - 3;
  for (int key = 0; key < 6; ++key) {
    const int left = 3 + key * 4;
    fill(s, left, top, left + 2, bottom, kWhite);
  }
  for (int key : {0, 1, 3, 4}) fill(s, 5 + key * 4, top, 6 + key * 4, top + 7, kBlack);
  disc(s, 10.5, 9.0, 2.2, kCyan);
  fill(s, 12, 2, 12, 8, kCyan);
  fill(s, 13, 2, 15, 3, kCyan);
  return s;
}

// --- The whole panel -----------------------------------------------------------------------

// The display window of the panel: time, title, information, icon, lamp and meters.
constexpr RECT kDisplayWindow = {78, 26, 386, 112};
// The edit view's place: the side columns of its frame must be plain and uniform.
constexpr RECT kEditViewPlace = {70, 7, 393, 179};

void drawDisplayContents(Surface& s) {
  displayWindow(s, kDisplayWindow);
  // The time: unlit digits "00:00" are drawn by the program; the colon and the labels are art.
  const int colonX = (kPanelFieldRects[FIELD_MINUTES_UNITS].right + kPanelFieldRects[FIELD_SECONDS_TENS].left) / 2;
  fill(s, colonX - 1, 42, colonX + 1, 44, kLedLit);
  fill(s, colonX - 1, 52, colonX + 1, 54, kLedLit);
  centredLettering(s, kPanelFieldRects[FIELD_MINUTES_TENS].left, kPanelFieldRects[FIELD_MINUTES_UNITS].right, 65,
                   "MIN", kDimCyan);
  centredLettering(s, kPanelFieldRects[FIELD_SECONDS_TENS].left, kPanelFieldRects[FIELD_SECONDS_UNITS].right, 65,
                   "SEC", kDimCyan);
  for (int digit = FIELD_MINUTES_TENS; digit <= FIELD_SECONDS_UNITS; ++digit) {
    const Surface zero = digitPicture(0);
    const RECT& f = kPanelFieldRects[digit];
    for (int y = 0; y < kDigitHeight; ++y)
      for (int x = 0; x < kDigitWidth; ++x) put(s, f.left + x, f.top + y, zero.at(x, y));
  }
  // The state lamp unlit in its place.
  const Surface lamp = lampPicture(kLampUnlit);
  const RECT& l = kPanelFieldRects[FIELD_STATE_LAMP];
  for (int y = 0; y < lamp.height(); ++y)
    for (int x = 0; x < lamp.width(); ++x) put(s, l.left + x, l.top + y, lamp.at(x, y));
  // A thin rule between the meters and the text lines.
  fill(s, 84, 72, 380, 72, rgb(0, 64, 64));
}

void drawLabels(Surface& s) {
  const auto& b = kPanelButtonRects;
  centredLettering(s, b[BTN_RECORD].left, b[BTN_RECORD].right - 1, 157, "REC", kLettering);
  centredLettering(s, b[BTN_STOP].left + 1, b[BTN_STOP].right - 1, 157, "STOP", kLettering);
  centredLettering(s, b[BTN_PLAY].left + 1, b[BTN_PLAY].right, 157, "PLAY", kLettering);
  centredLettering(s, b[BTN_PAUSE].left, b[BTN_PAUSE].right, 94, "PAUSE", kLettering);
  centredLettering(s, b[BTN_BACK].left, b[BTN_BACK].right, 94, "REW", kLettering);
  centredLettering(s, b[BTN_FORWARD].left, b[BTN_FORWARD].right, 94, "FF", kLettering);
  lettering(s, 412, 65, "VOLUME", kLettering);
  centredLettering(s, b[BTN_EXIT].left, b[BTN_EXIT].right, 160, "POWER", kLettering);
  centredLettering(s, b[BTN_SYSTEM_POPUP].left, b[BTN_SYSTEM_POPUP].right, 39, "MENU", kLettering);
  centredLettering(s, b[BTN_EDIT_VIEW].left, b[BTN_EDIT_VIEW].right, 154, "EDIT", kLettering);
  // The maker's lettering below the display.
  lettering(s, 96, 128, "PX-4100", kLettering, 2);
  lettering(s, 96, 148, "DIGITAL AUDIO RECORDER", grey(160));
}

Surface backgroundPicture() {
  Surface s(kPanelWidth, kPanelHeight, false, kBody);
  bodySurface(s, RECT{0, 0, kPanelWidth - 1, kPanelHeight - 1});
  edge(s, RECT{0, 0, kPanelWidth - 1, kPanelHeight - 1}, kEdgeLight, kBlack);
  // Two grooves set the side sections off, outside the edit view's place.
  for (int x : {66, 398}) {
    fill(s, x, 3, x, kPanelHeight - 4, grey(40));
    fill(s, x + 1, 3, x + 1, kPanelHeight - 4, grey(96));
  }
  for (POINT p : {POINT{7, 7}, POINT{7, 175}, POINT{569, 7}, POINT{569, 175}}) screw(s, p.x, p.y);
  drawDisplayContents(s);
  // A recessed well behind the transport keys.
  const RECT well = {409, 102, 560, 155};
  fill(s, well, grey(32));
  edge(s, inset(well, -1), grey(40), grey(112));
  for (int button = 0; button < kPanelButtonCount; ++button)
    drawButton(s, kPanelButtonRects[button], kButtonLooks[button], Face::Released);
  const Surface lamp = volumeLampPicture(false);
  for (int y = 0; y < lamp.height(); ++y)
    for (int x = 0; x < lamp.width(); ++x) put(s, kVolumeLampAt.x + x, kVolumeLampAt.y + y, lamp.at(x, y));
  drawLabels(s);
  return s;
}

const Surface& background() {
  static const Surface picture = backgroundPicture();
  return picture;
}

// The background's part under `r`, as a picture of the rectangle's size.
Surface backgroundCrop(const RECT& r) {
  Surface s(r.right - r.left + 1, r.bottom - r.top + 1, false, kBlack);
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x) s.set(x, y, background().at(r.left + x, r.top + y));
  return s;
}

Surface buttonPicture(int button, Face face) {
  const RECT& r = kPanelButtonRects[button];
  Surface s = backgroundCrop(r);
  drawButton(s, RECT{0, 0, s.width() - 1, s.height() - 1}, kButtonLooks[button], face);
  return s;
}

// The edit view's background: light grey with its menu bar, waveform area and buttons.
Surface editBackgroundPicture() {
  Surface s(324, 173, false, grey(192));
  edge(s, RECT{0, 0, 323, 172}, kWhite, grey(128));
  // Menu bar with its four titles over their hot spots, the mnemonic letters underlined.
  edge(s, RECT{3, 2, 143, 19}, kWhite, grey(128));
  struct Title {
    int x;
    std::string_view text;
    int mnemonic;  // index of the underlined letter
  };
  constexpr Title kTitles[] = {{3 + 4, "FILE", 0}, {3 + 32, "EDIT", 0}, {3 + 58, "EFFECT", 5}, {3 + 99, "WINDOW", 0}};
  for (const Title& t : kTitles) {
    lettering(s, t.x, 7, t.text, kBlack);
    const int ux = t.x + t.mnemonic * kGlyphAdvance;
    fill(s, ux, 15, ux + 4, 15, kBlack);
  }
  // The sunken frame around the waveform area, which stays light grey.
  edge(s, RECT{2, 19, 321, 116}, grey(128), kWhite);
  // The eight buttons along the bottom.
  constexpr int kButtons[8][2] = {{8, 43}, {45, 83}, {85, 124}, {126, 166}, {168, 208}, {210, 246}, {248, 284}, {286, 314}};
  for (const auto& b : kButtons) {
    const RECT r = {b[0], 150, b[1], 165};
    edge(s, r, kWhite, kBlack);
    edge(s, inset(r, 1), grey(224), grey(128));
  }
  const int cy = 157;
  triangle(s, 29, cy, 5, Pointing::Left, kBlack);            // scroll left
  triangle(s, 61, cy, 5, Pointing::Right, kBlack);           // scroll right
  fill(s, 98, cy - 3, 111, cy + 3, grey(128));                // zoom to selection
  triangle(s, 142, cy, 5, Pointing::Right, rgb(0, 128, 0));  // play selection
  fill(s, 186, cy - 4, 189, cy + 4, kRed);                   // mark
  fill(s, 224, cy, 232, cy, kBlack);                          // zoom out
  fill(s, 262, cy, 270, cy, kBlack), fill(s, 266, cy - 4, 266, cy + 4, kBlack);  // zoom in
  for (int i = -3; i <= 3; ++i) put(s, 300 + i, cy + i, kBlack), put(s, 300 + i, cy - i, kBlack);  // close
  return s;
}

// The pattern tile: a light grey and white checker.
Surface patternPicture() {
  Surface s(8, 8, false, kWhite);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if ((x + y) % 2) s.set(x, y, grey(192));
  return s;
}

// --- Encoding ------------------------------------------------------------------------------

// A packed DIB whose colour table holds exactly the picture's colours (4-bit when 16 are
// enough, else 8-bit), so every pixel reads back as drawn.
std::vector<std::uint8_t> packedDib(const Surface& picture) {
  std::map<Pixel, int> colours;
  for (int y = 0; y < picture.height(); ++y)
    for (Pixel p : picture.row(y)) colours.emplace(p, 0);
  const int bitCount = colours.size() <= 16 ? 4 : 8;
  px::gdi::DibFormat format = px::gdi::makeDibFormat(picture.width(), picture.height(), bitCount);
  if (colours.size() <= 256) {
    format.palette.clear();
    for (auto& [pixel, index] : colours) {
      index = static_cast<int>(format.palette.size());
      format.palette.push_back(pixel);
    }
    format.headerBytes = px::gdi::kInfoHeaderBytes + 4 * format.palette.size();
  }
  std::vector<std::uint8_t> out = px::gdi::dibHeaderBytes(format);
  std::vector<std::uint8_t> row(format.strideBytes());
  for (int stored = 0; stored < format.height; ++stored) {
    px::gdi::encodeDibRow(format, picture, format.height - 1 - stored, row);
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace

Surface panelPicture(int id) {
  const int index = id - kPanelBitmapFirstId;
  if (id == kPatternBitmapId) return patternPicture();
  if (index >= 0 && index < kPressableButtonCount) return buttonPicture(index, Face::Pressed);
  if (index >= BMP_DIGIT_0 && index < BMP_DIGIT_0 + 10) return digitPicture(index - BMP_DIGIT_0);
  switch (index) {
    case BMP_PLAY_ACTIVE: return buttonPicture(BTN_PLAY, Face::Lit);
    case BMP_RECORD_ACTIVE: return buttonPicture(BTN_RECORD, Face::Lit);
    case BMP_BACKGROUND: return background();
    case BMP_EDIT_BACKGROUND: return editBackgroundPicture();
    case BMP_KIND_WAVE: return waveIconPicture();
    case BMP_KIND_MIDI: return midiIconPicture();
    case BMP_LAMP_PLAYING: return lampPicture(kLampPlaying);
    case BMP_LAMP_PAUSED: return lampPicture(kLampPaused);
    case BMP_LAMP_RECORDING: return lampPicture(kLampRecording);
    case BMP_METER_UNLIT: return meterPicture(false);
    case BMP_METER_SCALE: return scalePicture();
    case BMP_METER_LIT: return meterPicture(true);
    case BMP_VOLUME_LAMP: return volumeLampPicture(true);
    default: return Surface();
  }
}

std::vector<std::uint8_t> panelBitmapResource(int id) {
  const Surface picture = panelPicture(id);
  if (picture.width() == 0) return {};
  return packedDib(picture);
}

void addPanelBitmaps(px::ResourceTable& table) {
  for (int index = 0; index < kPanelBitmapCount; ++index)
    table.addBitmap(kPanelBitmapFirstId + index, panelBitmapResource(kPanelBitmapFirstId + index));
  table.addBitmap(kPatternBitmapId, panelBitmapResource(kPatternBitmapId));
}

}  // namespace wavedeck
