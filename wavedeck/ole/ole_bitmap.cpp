// "OLEBitmap": the picture a client shows for an embedded recording, drawn by code. A white
// card with a black loudspeaker and three blue sound arcs, in four of the 16 standard colours.
#include "wavedeck/ole/presentation.h"

#include "panelart/panel_art.h"

#include <cmath>

namespace wavedeck {

namespace {

using panelart::Pixel;
using panelart::Surface;

constexpr Pixel kCard = 0xFFFFFF;
constexpr Pixel kBorder = 0x808080;
constexpr Pixel kSpeaker = 0x000000;
constexpr Pixel kArc = 0x0000FF;

Surface oleBitmapPicture() {
  Surface s(kOleBitmapSide, kOleBitmapSide, false, kCard);
  panelart::edge(s, RECT{0, 0, kOleBitmapSide, kOleBitmapSide}, kBorder, kBorder);
  // The speaker: a box and a cone widening to the right.
  panelart::fill(s, 5, 12, 10, 20, kSpeaker);
  for (int x = 10; x < 16; ++x) panelart::fill(s, x, 12 - (x - 9), x + 1, 20 + (x - 9), kSpeaker);
  // Sound arcs around the cone's mouth.
  for (int radius : {4, 8, 12}) {
    for (int step = -40; step <= 40; ++step) {
      const double angle = step * 3.14159265358979 / 180.0;
      const int x = 16 + static_cast<int>(std::lround(radius * std::cos(angle)));
      const int y = 16 + static_cast<int>(std::lround(radius * std::sin(angle)));
      if (x < kOleBitmapSide - 1) panelart::put(s, x, y, kArc);
    }
  }
  return s;
}

}  // namespace

std::vector<BYTE> oleBitmapResource() { return panelart::packedDib(oleBitmapPicture()); }

void addOleBitmap(px::ResourceTable& table) { table.addBitmap(kOleBitmapName, [] { return oleBitmapResource(); }); }

}  // namespace wavedeck
