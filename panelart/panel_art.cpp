// The suite's invented panel art. Everything here is deterministic: no randomness, no clock,
// no files.
#include "panelart/panel_art.h"

#include "platform/gdi/dib.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

namespace panelart {

// --- Drawing primitives (inclusive rectangles, clipped to the surface) ----------------------

void put(Surface& s, int x, int y, Pixel p) {
  // Every primitive below writes through this check or through clipped, so coordinates off the
  // surface are dropped without error.
  if (s.inside(x, y)) s.set(x, y, p);
}

namespace {

// The part of the inclusive rectangle that lies on the surface; empty when right < left.
RECT clipped(const Surface& s, int left, int top, int right, int bottom) {
  // Each side is clamped to the surface on its own. For example, left -3 and right 5 on a surface
  // 4 wide become 0..3, and a rectangle wholly left of the surface ends with right below left,
  // which is empty.
  return RECT{std::max(left, 0), std::max(top, 0), std::min(right, s.width() - 1), std::min(bottom, s.height() - 1)};
}

}  // namespace

void fill(Surface& s, int left, int top, int right, int bottom, Pixel p) {
  const RECT r = clipped(s, left, top, right, bottom);
  // Only horizontal emptiness needs a test here; when top exceeds bottom the row loop below runs
  // zero times.
  if (r.left > r.right) return;
  // The end is right + 1 because rectangles are inclusive while std::fill takes an exclusive end.
  for (int y = r.top; y <= r.bottom; ++y) std::fill(s.row(y).begin() + r.left, s.row(y).begin() + r.right + 1, p);
}

void fill(Surface& s, const RECT& r, Pixel p) { fill(s, r.left, r.top, r.right, r.bottom, p); }

// A frame: `topLeft` on the top and left edges, `bottomRight` on the bottom and right.
void edge(Surface& s, const RECT& r, Pixel topLeft, Pixel bottomRight) {
  // Top and bottom rows first; the column pass that follows overwrites the row ends, so the
  // vertical colours win at the four corners.
  for (int x = r.left; x <= r.right; ++x) put(s, x, r.top, topLeft), put(s, x, r.bottom, bottomRight);
  for (int y = r.top; y <= r.bottom; ++y) put(s, r.left, y, topLeft), put(s, r.right, y, bottomRight);
  // The two mixed corners end with top right in the bottom-right colour and bottom left in the
  // top-left colour.
  put(s, r.right, r.top, bottomRight);
  put(s, r.left, r.bottom, topLeft);
}

// A negative `by` grows the rectangle, which displayWindow uses to draw its frame just outside
// `r`.
RECT inset(const RECT& r, int by) { return RECT{r.left + by, r.top + by, r.right - by, r.bottom - by}; }
RECT shifted(const RECT& r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// A display window: black inside `r`, framed by a sunken two-pixel edge outside it.
void displayWindow(Surface& s, const RECT& r) {
  // The inside is filled first, then two frames at one and two pixels out, each darker on the top
  // and left than on the bottom and right.
  fill(s, r, kBlack);
  edge(s, inset(r, -1), grey(24), grey(112));
  edge(s, inset(r, -2), grey(40), grey(144));
}

// Scans the bounding box padded by one pixel and tests each pixel's centre (x + 0.5, y + 0.5). A
// centre passed as cx + 0.5 therefore sits in the middle of pixel cx.
void disc(Surface& s, double cx, double cy, double radius, Pixel p) {
  for (int y = static_cast<int>(cy - radius - 1); y <= static_cast<int>(cy + radius + 1); ++y)
    for (int x = static_cast<int>(cx - radius - 1); x <= static_cast<int>(cx + radius + 1); ++x)
      if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= radius) put(s, x, y, p);
}

// Takes centre distances in (inner, outer], so a disc of radius `inner` and this ring share no
// pixel.
void ring(Surface& s, double cx, double cy, double inner, double outer, Pixel p) {
  for (int y = static_cast<int>(cy - outer - 1); y <= static_cast<int>(cy + outer + 1); ++y)
    for (int x = static_cast<int>(cx - outer - 1); x <= static_cast<int>(cx + outer + 1); ++x) {
      const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      if (d <= outer && d > inner) put(s, x, y, p);
    }
}

// A solid triangle `size` pixels long pointing one way, its base at (x, y) centred.
void triangle(Surface& s, int x, int y, int size, Pointing way, Pixel p) {
  // Step i moves along the pointing direction and the cross-section half-width shrinks from size -
  // 1 to 0. For size 5 the base is 9 pixels (a from -4 to 4) and the tip at i = 4 is one pixel.
  for (int i = 0; i < size; ++i) {
    const int half = size - 1 - i;
    for (int a = -half; a <= half; ++a) {
      switch (way) {
        case Pointing::Right: put(s, x + i, y + a, p); break;
        case Pointing::Left: put(s, x - i, y + a, p); break;
        case Pointing::Down: put(s, x + a, y + i, p); break;
        case Pointing::Up: put(s, x + a, y - i, p); break;
      }
    }
  }
}

// --- Lettering: a 5 x 7 capital font -------------------------------------------------------

namespace {

// Seven rows of five characters each, where '#' marks an inked cell and any other character is
// left blank.
struct Glyph {
  char c;
  std::string_view rows[7];
};

// The order does not matter to the linear lookup. Characters absent from the table, lower case and
// space included, draw nothing but still advance.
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
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'+', {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "....#", ".###."}},
    {'-', {".....", ".....", ".....", "####.", ".....", ".....", "....."}},
};

// Linear search returning null for a character with no glyph.
const Glyph* findGlyph(char c) {
  for (const Glyph& g : kGlyphs)
    if (g.c == c) return &g;
  return nullptr;
}

}  // namespace

// Each glyph advances 6 * scale, five columns plus a one-column gap, and the trailing gap of the
// last glyph is removed. "AB" is 2 * 6 - 1 = 11 pixels at scale 1 and 22 at scale 2; empty text is
// 0.
int textWidth(std::string_view text, int scale) {
  return text.empty() ? 0 : static_cast<int>(text.size()) * kGlyphAdvance * scale - scale;
}

// Each inked cell becomes a scale × scale square through fill, so large lettering is still
// clipped.
void lettering(Surface& s, int x, int y, std::string_view text, Pixel p, int scale) {
  for (char c : text) {
    if (const Glyph* g = findGlyph(c)) {
      for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 5; ++col)
          if (g->rows[row][col] == '#') fill(s, x + col * scale, y + row * scale, x + col * scale + scale - 1, y + row * scale + scale - 1, p);
    }
    // Advances even when no glyph was found, so an unknown character leaves a blank cell.
    x += kGlyphAdvance * scale;
  }
}

// Lettering centred over the span left..right (inclusive).
void centredLettering(Surface& s, int left, int right, int y, std::string_view text, Pixel p) {
  // Always drawn at scale 1. Integer division puts an odd leftover pixel on the right: "AB" over
  // 0..99 starts at (100 - 11) / 2 = 44.
  lettering(s, left + (right - left + 1 - textWidth(text)) / 2, y, text, p);
}

// --- The panel body ------------------------------------------------------------------------

// Brushed dark metal: the body grey with faint vertical streaks, so that every column of the
// panel stays uniform from top to bottom where the edit view's frame needs it.
Pixel bodyShade(int x) {
  // The table repeats every 17 columns and offsets the body grey of 64. The result depends on x
  // alone, which keeps each column uniform.
  static constexpr int kStreaks[] = {0, 1, 0, -1, 0, 0, 1, -1, 0, 1, 0, 0, -1, 0, 2, 0, -1};
  return grey(64 + kStreaks[x % 17]);
}

void bodySurface(Surface& s, const RECT& r) {
  // Both directions are checked here because the row copy below would otherwise start from a row
  // that is not on the surface.
  const RECT on = clipped(s, r.left, r.top, r.right, r.bottom);
  if (on.left > on.right || on.top > on.bottom) return;
  // Uniform down each column: the top row is shaded and the rows below copy it.
  const std::span<Pixel> top = s.row(on.top).subspan(on.left, on.right - on.left + 1);
  for (int x = on.left; x <= on.right; ++x) top[x - on.left] = bodyShade(x);
  // Each lower row copies the top one, so every column is identical from top to bottom without
  // recomputing bodyShade.
  for (int y = on.top + 1; y <= on.bottom; ++y) std::copy(top.begin(), top.end(), s.row(y).begin() + on.left);
}

void screw(Surface& s, int cx, int cy) {
  // The + 0.5 centres the discs on pixel (cx, cy): a dark rim of radius 3 under a lighter head of
  // radius 2.2, crossed by a three-pixel horizontal slot.
  disc(s, cx + 0.5, cy + 0.5, 3.0, grey(40));
  disc(s, cx + 0.5, cy + 0.5, 2.2, grey(120));
  for (int i = -1; i <= 1; ++i) put(s, cx + i, cy, grey(40));
}

// --- Buttons -------------------------------------------------------------------------------

namespace {

Pixel symbolInk(Symbol symbol, Face face) {
  // Record has its own reds. Every other symbol uses the LED green when lit and the lettering grey
  // otherwise; Wave ignores this ink.
  if (symbol == Symbol::Record) return face == Face::Lit ? kRed : kDarkRed;
  if (face == Face::Lit) return kLedLit;
  return kLettering;
}

}  // namespace

// The button's symbol centred in `r`.
void drawSymbol(Surface& s, const RECT& r, Symbol symbol, std::string_view label, Face face) {
  // Integer halves, so for an even width the centre is the left or upper of the two middle pixels.
  const int cx = (r.left + r.right) / 2;
  const int cy = (r.top + r.bottom) / 2;
  const Pixel ink = symbolInk(symbol, face);
  switch (symbol) {
    case Symbol::Stop: fill(s, cx - 4, cy - 4, cx + 4, cy + 4, ink); break;
    case Symbol::Play:
      // A lit Play gets a larger green triangle (size 10, one pixel further left) underneath,
      // which leaves a one-pixel halo around the size-8 ink triangle.
      if (face == Face::Lit) triangle(s, cx - 5, cy, 10, Pointing::Right, rgb(0, 128, 0));
      triangle(s, cx - 4, cy, 8, Pointing::Right, ink);
      break;
    case Symbol::Pause:
      fill(s, cx - 4, cy - 4, cx - 2, cy + 4, ink);
      fill(s, cx + 2, cy - 4, cx + 4, cy + 4, ink);
      break;
    case Symbol::Forward:
      // Two size-5 triangles side by side: the first covers cx - 5..cx - 1 and the second cx..cx +
      // 4.
      triangle(s, cx - 5, cy, 5, Pointing::Right, ink);
      triangle(s, cx + 0, cy, 5, Pointing::Right, ink);
      break;
    case Symbol::Back:
      // The mirror of Forward: cx + 5..cx + 1, then cx..cx - 4.
      triangle(s, cx + 5, cy, 5, Pointing::Left, ink);
      triangle(s, cx + 0, cy, 5, Pointing::Left, ink);
      break;
    case Symbol::Plus:
      fill(s, cx - 3, cy, cx + 3, cy, ink);
      fill(s, cx, cy - 3, cx, cy + 3, ink);
      break;
    case Symbol::Minus: fill(s, cx - 3, cy, cx + 3, cy, ink); break;
    case Symbol::Power:
      // The ring centre sits below cy. The grey(88) band then cuts the ring's top around the stem,
      // and the three-pixel ink stem is drawn inside that band.
      ring(s, cx + 0.5, cy + 1.5, 5.0, 6.5, ink);
      fill(s, cx - 2, cy - 7, cx + 2, cy + 1, grey(88));
      fill(s, cx - 1, cy - 7, cx + 1, cy + 1, ink);
      break;
    case Symbol::Menu:
      // A three-row bar with a one-row black line under it, shifted one pixel right.
      fill(s, cx - 7, cy - 1, cx + 7, cy + 1, ink);
      fill(s, cx - 6, cy + 2, cx + 8, cy + 2, kBlack);
      break;
    case Symbol::File: {
      // The width is label + 4-pixel gap + 9, the base of a size-5 triangle. The triangle's centre
      // at label end + 8 puts its base at label end + 4..+12, and lettering at cy - 3 centres the
      // 7-row glyphs on cy.
      const int width = textWidth(label) + 4 + 9;
      const int x = cx - width / 2;
      lettering(s, x, cy - 3, label, ink);
      triangle(s, x + textWidth(label) + 8, cy - 2, 5, Pointing::Down, ink);
      break;
    }
    case Symbol::Record:
      // A lit Record gets a dark red halo of radius 6.5 behind the 5-pixel disc.
      if (face == Face::Lit) disc(s, cx + 0.5, cy + 0.5, 6.5, kDarkRed);
      disc(s, cx + 0.5, cy + 0.5, 5.0, ink);
      break;
    case Symbol::SkipForward:
      triangle(s, cx - 5, cy, 5, Pointing::Right, ink);
      triangle(s, cx + 0, cy, 5, Pointing::Right, ink);
      // The bar sits just past the second triangle's tip at cx + 4.
      fill(s, cx + 5, cy - 4, cx + 6, cy + 4, ink);
      break;
    case Symbol::SkipBack:
      fill(s, cx - 6, cy - 4, cx - 5, cy + 4, ink);
      triangle(s, cx + 0, cy, 5, Pointing::Left, ink);
      triangle(s, cx + 5, cy, 5, Pointing::Left, ink);
      break;
    case Symbol::Eject:
      // The triangle's base is at cy + 1 and its tip at cy - 3, leaving one blank row above the
      // bar at cy + 3..cy + 4.
      triangle(s, cx, cy + 1, 5, Pointing::Up, ink);
      fill(s, cx - 4, cy + 3, cx + 4, cy + 4, ink);
      break;
    case Symbol::VolumeUp: triangle(s, cx, cy + 2, 4, Pointing::Up, ink); break;
    case Symbol::VolumeDown: triangle(s, cx, cy - 2, 4, Pointing::Down, ink); break;
    case Symbol::None: break;
    case Symbol::Wave:
      // x * π / 4 gives one period per 8 pixels with amplitude 4, so the 17 columns cover two full
      // periods. y is subtracted because surface rows grow downward, and the dimmer pixel below
      // thickens the line.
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
void drawButton(Surface& s, const RECT& r, Symbol symbol, std::string_view label, Face face) {
  const bool pressed = face == Face::Pressed;
  const int height = r.bottom - r.top + 1;
  for (int y = r.top; y <= r.bottom; ++y) {
    // step runs from 0 on the top row to 28 on the bottom one, and max(1, …) avoids a division by
    // zero for a one-row button. With height 21, row 10 gets step 14, so the released face goes
    // from 108 down to 80 and the pressed one from 84 down to 56.
    const int step = (y - r.top) * 28 / std::max(1, height - 1);  // lighter above, darker below
    const Pixel shade = grey((pressed ? 84 : 108) - step);
    for (int x = r.left; x <= r.right; ++x) put(s, x, y, shade);
  }
  if (pressed) {
    // Pressed swaps the frame colours, dark on the top and left, so the button reads as sunken.
    edge(s, r, kBlack, kEdgeLight);
    edge(s, inset(r, 1), grey(40), grey(88));
  } else {
    edge(s, r, kEdgeLight, kBlack);
    edge(s, inset(r, 1), grey(144), grey(48));
  }
  // The symbol is drawn last so it lies over the face and frame.
  drawSymbol(s, pressed ? shifted(r, 1, 1) : r, symbol, label, face);
}

// --- LED digits ----------------------------------------------------------------------------

namespace {

// An inclusive box in the 16 × 26 LED picture; `horizontal` picks which axis gets its ends
// bevelled.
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
  // Along the long axis the first and last pixel are skipped except on the centre line. For
  // segment a (rows 1 to 3), columns 3 and 12 are lit only on row 2, which gives pointed ends.
  for (int y = seg.top; y <= seg.bottom; ++y)
    for (int x = seg.left; x <= seg.right; ++x) {
      const bool middle = seg.horizontal ? y == (seg.top + seg.bottom) / 2 : x == (seg.left + seg.right) / 2;
      const bool end = seg.horizontal ? (x == seg.left || x == seg.right) : (y == seg.top || y == seg.bottom);
      if (middle || !end) put(s, x, y, p);
    }
}

}  // namespace

Surface ledPicture(std::string_view segments) {
  Surface s(kLedWidth, kLedHeight, false, kBlack);
  // All seven segments are drawn dim first, so unlit segments stay faintly visible behind the lit
  // ones.
  for (const Segment& seg : kSegments) drawSegment(s, seg, kLedUnlit);
  for (char c : segments)
    if (c >= 'a' && c <= 'g') drawSegment(s, kSegments[c - 'a'], kLedLit);
  return s;
}

// `digit` must be 0 to 9, since it indexes the ten-entry table directly.
Surface digitPicture(int digit) { return ledPicture(kDigitSegments[digit]); }


// Copies every pixel, the picture's background included, and each write goes through put, so a
// picture partly off `s` is clipped.
void blit(Surface& s, int x, int y, const Surface& picture) {
  for (int row = 0; row < picture.height(); ++row)
    for (int col = 0; col < picture.width(); ++col) put(s, x + col, y + row, picture.at(col, row));
}

void drawLamp(Surface& s, double cx, double cy, const LampColours& colours) {
  // Three discs in decreasing size, with the highlight offset up and left. No + 0.5 is added, so
  // (cx, cy) is the geometric centre.
  disc(s, cx, cy, 6.0, colours.rim);
  disc(s, cx, cy, 4.8, colours.body);
  disc(s, cx - 1.5, cy - 1.5, 1.6, colours.highlight);
}

// --- Encoding ------------------------------------------------------------------------------

namespace {

// The picture's colours in increasing order, counted only up to one past what an 8-bit colour
// table holds. A colour repeated along a row, or met a moment ago, is not looked up again.
std::vector<Pixel> pictureColours(const Surface& picture) {
  constexpr std::size_t kTableLimit = 256;
  std::vector<Pixel> colours;
  // A 64-slot direct-mapped cache of colours seen recently. recentUsed keeps an unfilled slot,
  // whose default value might equal a real colour, from counting as a hit.
  std::array<Pixel, 64> recent{};
  std::array<bool, 64> recentUsed{};
  for (int y = 0; y < picture.height(); ++y) {
    std::span<const Pixel> row = picture.row(y);
    for (std::size_t x = 0; x < row.size(); ++x) {
      const Pixel p = row[x];
      // Runs of one colour along a row cost a single comparison.
      if (x > 0 && p == row[x - 1]) continue;
      // Multiplies and shifts to pick a slot; for a 32-bit product the shift by 26 leaves six
      // bits, 0 to 63.
      const std::size_t slot = (p * 2654435761u) >> 26;
      // A hit can be skipped because every colour placed in the cache has already been found in or
      // added to `colours`.
      if (recentUsed[slot] && recent[slot] == p) continue;
      recent[slot] = p;
      recentUsed[slot] = true;
      // Binary search keeps `colours` sorted and free of duplicates.
      const auto at = std::lower_bound(colours.begin(), colours.end(), p);
      if (at != colours.end() && *at == p) continue;
      colours.insert(at, p);
      // Stops at 257 colours, which is enough to know the table cannot hold them; the caller only
      // compares the count with 256.
      if (colours.size() > kTableLimit) return colours;
    }
  }
  return colours;
}

}  // namespace

// A packed DIB whose colour table holds exactly the picture's colours (4-bit when 16 are
// enough, else 8-bit), so every pixel reads back as drawn.
std::vector<std::uint8_t> packedDib(const Surface& picture) {
  const std::vector<Pixel> colours = pictureColours(picture);
  // 4-bit up to 16 colours, otherwise 8-bit, including when the count went past 256.
  const int bitCount = colours.size() <= 16 ? 4 : 8;
  px::gdi::DibFormat format = px::gdi::makeDibFormat(picture.width(), picture.height(), bitCount);
  // With more than 256 colours the palette and header size from makeDibFormat are left as they
  // are.
  if (colours.size() <= 256) {
    format.palette = colours;
    // The header size counts 4 bytes per colour table entry after the info header.
    format.headerBytes = px::gdi::kInfoHeaderBytes + 4 * format.palette.size();
  }
  // The header is built first, and the rows are then appended to the same buffer after it.
  std::vector<std::uint8_t> out = px::gdi::dibHeaderBytes(format);
  px::gdi::appendDibRows(format, picture, out);
  return out;
}

}  // namespace panelart
