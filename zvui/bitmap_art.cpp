/*
 * Draws the library's bitmap pictures pixel by pixel on light grey surfaces: bitmapPicture chooses
 * a drawing routine by resource name, and bitmapResource packs its result for the resource table.
 * The radio and check pictures all start from the same 19 x 13 blank and draw only a 12-pixel box
 * at its top-left corner. Each spin picture holds a raised face and a pressed face side by side,
 * drawn by one face routine that takes the face's left edge. Every routine returns a new surface
 * and shares no state with the others.
 */
#include "zvui/bitmap_art.h"

#include "platform/gdi/dib.h"

#include <algorithm>
#include <cmath>

namespace zvui {

namespace {

using px::gdi::Pixel;
using px::gdi::Surface;

constexpr Pixel kLightGrey = 0xC0C0C0;
constexpr Pixel kGrey = 0x808080;
constexpr Pixel kWhite = 0xFFFFFF;
constexpr Pixel kBlack = 0x000000;

enum class RadioState { Unchecked, Checked, Pressed };
enum class CheckState { Unchecked, Checked, CheckedDisabled };
enum class Arrow { Up, Down, Left, Right };

// Every pixel outside the 12-pixel box keeps this light grey.
Surface blankButtonBitmap() { return Surface(kButtonBitmapWidth_pixels, kButtonBitmapHeight_pixels, false, kLightGrey); }

// A 12-pixel circle: outer ring grey above-left and white below-right, inner ring black and
// light grey the same way, white inside (light grey while pressed), a black dot when checked.
Surface radioPicture(RadioState state) {
  Surface image = blankButtonBitmap();
  constexpr double kCentre = kButtonBoxSide_pixels / 2.0;
  for (int y = 0; y < kButtonBoxSide_pixels; ++y) {
    for (int x = 0; x < kButtonBoxSide_pixels; ++x) {
      // Measured from the pixel's centre; for example (0, 5) gives hypot(-5.5, -0.5), about 5.52,
      // so it lies in the outer ring, and since 0 + 5 < 11 it is grey.
      const double distance = std::hypot(x + 0.5 - kCentre, y + 0.5 - kCentre);
      // Splits the box along the diagonal x + y = 11; pixels on or below it take the lighter
      // colour of each ring.
      const bool upperLeft = x + y < kButtonBoxSide_pixels - 1;
      // Pixels beyond radius 6 keep the blank's light grey, which rounds the corners.
      if (distance > 6.0) continue;
      if (distance > 5.0) image.set(x, y, upperLeft ? kGrey : kWhite);
      else if (distance > 4.0) image.set(x, y, upperLeft ? kBlack : kLightGrey);
      else if (state == RadioState::Checked && distance <= 2.0) image.set(x, y, kBlack);
      else image.set(x, y, state == RadioState::Pressed ? kLightGrey : kWhite);
    }
  }
  return image;
}

// A 12-pixel square with the same two edges and a tick.
Surface checkPicture(CheckState state) {
  Surface image = blankButtonBitmap();
  constexpr int last = kButtonBoxSide_pixels - 1;
  for (int y = 0; y <= last; ++y) {
    for (int x = 0; x <= last; ++x) {
      // The distance to the nearest edge; for example (11, 5) has ring 0 and (2, 7) has ring 2,
      // the white inside.
      const int ring = std::min(std::min(x, y), std::min(last - x, last - y));  // 0 outer, 1 inner
      // For example (0, 11) has ring 0 but fails both tests (y is 11, not below it, and y is not
      // 0), so it takes the white side; the same holds for (11, 0), so those two corners belong to
      // the lower-right edge.
      const bool upperLeft = (x == ring && y < last - ring) || (y == ring && x < last - ring);
      if (ring == 0) image.set(x, y, upperLeft ? kGrey : kWhite);
      else if (ring == 1) image.set(x, y, upperLeft ? kBlack : kLightGrey);
      else image.set(x, y, kWhite);
    }
  }
  if (state == CheckState::Unchecked) return image;
  // The checked disabled box draws the same tick in grey.
  const Pixel ink = state == CheckState::Checked ? kBlack : kGrey;
  // Down from (3, 5) to (5, 7), then up to (9, 3); two pixels thick.
  for (int i = 0; i <= 2; ++i) image.set(3 + i, 5 + i, ink), image.set(3 + i, 6 + i, ink);
  // The second stroke runs from (6, 6) up to (9, 3), each pixel with a twin one row lower, meeting
  // the first stroke at its bottom.
  for (int i = 1; i <= 4; ++i) image.set(5 + i, 7 - i, ink), image.set(5 + i, 8 - i, ink);
  return image;
}

// One button face at (left, 0): raised (white above-left, black and grey below-right) or
// pressed (grey above-left, the arrow one pixel right and down), a black arrow in the middle.
void drawSpinFace(Surface& image, int left, int width, int height, Arrow arrow, bool pressed) {
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      Pixel p = kLightGrey;
      if (pressed) {
        // A pressed face has only a one-pixel grey top and left edge, with no dark lower-right
        // edge.
        if (x == 0 || y == 0) p = kGrey;
      } else if (x == width - 1 || y == height - 1) {
        // The black outer edge is tested before the white one, so the corners (0, height - 1) and
        // (width - 1, 0) come out black.
        p = kBlack;
      } else if (x == 0 || y == 0) {
        p = kWhite;
      } else if (x == width - 2 || y == height - 2) {
        p = kGrey;
      }
      image.set(left + x, y, p);
    }
  }
  const int shift = pressed ? 1 : 0;
  // For a vertical face of 11 x 10 the centre is (5, 4); an Up arrow fills rows 3, 4 and 5 with
  // widths 1, 3 and 5, so its tip points up, and a pressed face moves it to (6, 5).
  const int centreX = left + (width - 1) / 2 + shift;
  const int centreY = (height - 1) / 2 + shift;
  for (int step = 0; step < 3; ++step) {
    for (int across = -step; across <= step; ++across) {
      switch (arrow) {
        case Arrow::Up: image.set(centreX + across, centreY - 1 + step, kBlack); break;
        case Arrow::Down: image.set(centreX + across, centreY + 1 - step, kBlack); break;
        case Arrow::Left: image.set(centreX - 1 + step, centreY + across, kBlack); break;
        case Arrow::Right: image.set(centreX + 1 - step, centreY + across, kBlack); break;
      }
    }
  }
}

Surface spinPicture(Arrow arrow) {
  const bool vertical = arrow == Arrow::Up || arrow == Arrow::Down;
  const int face = vertical ? kVerticalSpinFaceWidth_pixels : kHorizontalSpinFaceWidth_pixels;
  const int height = vertical ? kVerticalSpinHeight_pixels : kHorizontalSpinHeight_pixels;
  // The raised face starts at x 0 and the pressed face at x = face width.
  Surface image(2 * face, height, false, kLightGrey);
  drawSpinFace(image, 0, face, height, arrow, false);
  drawSpinFace(image, face, face, height, arrow, true);
  return image;
}

}  // namespace

Surface bitmapPicture(std::string_view name) {
  if (name == "RADIOD") return radioPicture(RadioState::Unchecked);
  if (name == "RADIOU") return radioPicture(RadioState::Checked);
  if (name == "RADIOUS") return radioPicture(RadioState::Pressed);
  if (name == "CHECKD") return checkPicture(CheckState::Unchecked);
  if (name == "CHECKU") return checkPicture(CheckState::Checked);
  if (name == "CHECKU_G") return checkPicture(CheckState::CheckedDisabled);
  if (name == "SPINU") return spinPicture(Arrow::Up);
  if (name == "SPIND") return spinPicture(Arrow::Down);
  if (name == "SPINL") return spinPicture(Arrow::Left);
  if (name == "SPINR") return spinPicture(Arrow::Right);
  // A name that matches none of the ten gets a default-constructed surface.
  return Surface();
}

std::vector<std::uint8_t> bitmapResource(std::string_view name) {
  return px::gdi::writePackedDib(bitmapPicture(name), 4);
}

}  // namespace zvui
