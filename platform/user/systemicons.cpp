// The message-box icons of Windows 3.1: a red stop sign with "STOP" on it, a green question
// mark and a blue "i" on white discs, a black exclamation mark on a yellow disc; and the
// default application icon, a small window. Shapes are computed, marks are pixel tables.
#include "platform/user/systemicons.h"

#include "platform/gdi/gdi.h"
#include "platform/user/paint.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace px::user {

namespace {

using Pattern = std::vector<std::string_view>;

const Pattern kQuestionMark = {
    "..######..", ".########.", "###....###", "###....###", ".......###", "......###.", ".....###..",
    "....###...", "....###...", "....###...", "..........", "..........", "....###...", "....###...",
    "....###...",
};

const Pattern kExclamationMark = {
    ".##.", "####", "####", "####", "####", "####", ".##.", ".##.", ".##.",
    ".##.", ".##.", "....", "....", ".##.", "####", "####", ".##.",
};

const Pattern kInformationMark = {
    "..###..", "..###..", "..###..", ".......", ".......", ".####..", "..###..",
    "..###..", "..###..", "..###..", "..###..", "..###..", ".#####.", ".#####.",
};

// "STOP" in letters three pixels wide and five high, one pixel apart.
const Pattern kStopWord = {
    "### ### ### ###",
    "#..  #  #.# #.#",
    "###  #  #.# ###",
    "..#  #  #.# #..",
    "###  #  ### #..",
};

enum class Shape { Disc, Octagon, Window };

struct IconLook {
  WORD id;
  Shape shape;
  COLORREF fill;
  const Pattern* mark;
  COLORREF markColour;
};

const std::array<IconLook, 5> kIcons = {{
    {IDI_HAND, Shape::Octagon, RGB(255, 0, 0), &kStopWord, RGB(255, 255, 255)},
    {IDI_QUESTION, Shape::Disc, RGB(255, 255, 255), &kQuestionMark, RGB(0, 128, 0)},
    {IDI_EXCLAMATION, Shape::Disc, RGB(255, 255, 0), &kExclamationMark, RGB(0, 0, 0)},
    {IDI_ASTERISK, Shape::Disc, RGB(255, 255, 255), &kInformationMark, RGB(0, 0, 255)},
    {IDI_APPLICATION, Shape::Window, RGB(255, 255, 255), nullptr, 0},
}};

constexpr double kCentre = (kSystemIconSize - 1) / 2.0;

bool inside(Shape shape, int x, int y) {
  const double dx = std::abs(x - kCentre), dy = std::abs(y - kCentre);
  switch (shape) {
    case Shape::Disc:
      return std::sqrt(dx * dx + dy * dy) <= 14.5;
    case Shape::Octagon:
      return dx <= 14.5 && dy <= 14.5 && dx + dy <= 20.5;
    case Shape::Window:
      return dx <= 13.5 && dy <= 11.5;
  }
  return false;
}

// How many pixels `(x, y)` lies inside the shape's edge: 0 on the edge itself.
int depth(Shape shape, int x, int y) {
  for (int d = 0; d < 3; ++d)
    for (int oy = -d - 1; oy <= d + 1; ++oy)
      for (int ox = -d - 1; ox <= d + 1; ++ox)
        if (!inside(shape, x + ox, y + oy)) return d;
  return 3;
}

gdi::Pixel pixel(COLORREF colour) { return gdi::pixelFromColor(colour); }

COLORREF bodyColour(const IconLook& look, int x, int y) {
  const int d = depth(look.shape, x, y);
  if (d == 0) return RGB(0, 0, 0);
  if (look.shape == Shape::Octagon && d == 1) return RGB(255, 255, 255);  // the sign's white rim
  if (look.shape == Shape::Window && y - (kSystemIconSize / 2 - 12) <= 4) return RGB(0, 0, 128);  // the caption
  return look.fill;
}

void paintMark(const Pattern& mark, COLORREF colour, gdi::Surface& image) {
  const int height = static_cast<int>(mark.size());
  const int width = static_cast<int>(mark.front().size());
  const int left = (kSystemIconSize - width) / 2;
  const int top = (kSystemIconSize - height) / 2;
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column)
      if (mark[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] == '#')
        image.set(left + column, top + row, pixel(colour));
}

}  // namespace

void paintSystemIcon(WORD id, gdi::Surface& image, gdi::Surface& mask) {
  const IconLook* look = &kIcons.back();
  for (const IconLook& candidate : kIcons)
    if (candidate.id == id) look = &candidate;
  for (int y = 0; y < kSystemIconSize; ++y) {
    for (int x = 0; x < kSystemIconSize; ++x) {
      if (!inside(look->shape, x, y)) continue;
      mask.set(x, y, gdi::kBlackPixel);
      image.set(x, y, pixel(bodyColour(*look, x, y)));
    }
  }
  if (look->mark) paintMark(*look->mark, look->markColour, image);
}

}  // namespace px::user
