// "AppIcon": a small recorder panel, drawn by code. A dark grey face with a black display
// window holding a cyan wave, and a red record button below it.
#include "wavedeck/app/resources.h"

#include "platform/gdi/dib.h"
#include "platform/gdi/surface.h"

#include <cmath>

namespace wavedeck {

namespace {

constexpr int kIconSide = 32;
constexpr px::gdi::Pixel kFace = 0x808080;
constexpr px::gdi::Pixel kLight = 0xC0C0C0;
constexpr px::gdi::Pixel kDisplay = 0x000000;
constexpr px::gdi::Pixel kWave = 0x00FFFF;
constexpr px::gdi::Pixel kRecord = 0xFF0000;

void fillRect(px::gdi::Surface& s, int left, int top, int right, int bottom, px::gdi::Pixel colour) {
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) s.set(x, y, colour);
}

px::gdi::Surface iconPicture() {
  px::gdi::Surface s(kIconSide, kIconSide, false, kFace);
  // Raised edges.
  fillRect(s, 0, 0, kIconSide, 1, kLight);
  fillRect(s, 0, 0, 1, kIconSide, kLight);
  fillRect(s, 0, kIconSide - 1, kIconSide, kIconSide, kDisplay);
  fillRect(s, kIconSide - 1, 0, kIconSide, kIconSide, kDisplay);
  // The display window with one period and a half of a wave.
  fillRect(s, 3, 3, 29, 19, kDisplay);
  for (int x = 4; x < 28; ++x) {
    const double phase = (x - 4) * 3.14159265358979 * 3.0 / 24.0;
    const int y = 11 - static_cast<int>(std::lround(std::sin(phase) * 6.0));
    s.set(x, y, kWave);
  }
  // The record button and two transport buttons.
  fillRect(s, 4, 22, 11, 29, kRecord);
  fillRect(s, 13, 22, 20, 29, kLight);
  fillRect(s, 22, 22, 29, 29, kLight);
  return s;
}

}  // namespace

// Opaque everywhere: an all-clear AND mask.
std::vector<BYTE> appIconResource() { return px::gdi::writePackedIcon(iconPicture()); }

void addRecorderIcon(px::ResourceTable& table) { table.addIcon(kAppIconName, [] { return appIconResource(); }); }

}  // namespace wavedeck
