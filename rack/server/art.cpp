/*
 * Builds a sample skin's artwork in code. Colour-keyed pictures put pure red, green and blue where
 * the skin's foreground, shadow and logo brushes are to paint. Button faces are black strokes on
 * white. A hand cursor is built as a resource, and every named skin file is a Surface written out
 * as BMP bytes. Small pictures come from rows of characters through fromRows, lettering from the
 * displays' dot-matrix font through dotText, and the rest from panelart's shapes and fills.
 */
#include "rack/server/art.h"

#include "rack/draw/charfont.h"

#include "panelart/panel_art.h"
#include "platform/gdi/dib.h"

#include <functional>
#include <string_view>

namespace rack {

namespace {

using panelart::Pointing;
using panelart::rgb;
using px::gdi::Pixel;
using px::gdi::Surface;

// The colour keys: red paints with the skin's foreground, green with its shadow, blue with
// its logo brush; black stays transparent.
constexpr Pixel kForeKey = rgb(255, 0, 0);
constexpr Pixel kShadowKey = rgb(0, 255, 0);
constexpr Pixel kLogoKey = rgb(0, 0, 255);

// The width comes from the first row, so the list must not be empty and no row may be shorter than
// the first. Any character other than R, G, B or # keeps the background, e.g. '.'.
Surface fromRows(std::initializer_list<std::string_view> rows, Pixel background) {
  const int height = static_cast<int>(rows.size());
  const int width = static_cast<int>(rows.begin()->size());
  Surface s(width, height, false, background);
  int y = 0;
  for (std::string_view row : rows) {
    for (int x = 0; x < width; ++x) {
      switch (row[static_cast<std::size_t>(x)]) {
        case 'R': s.set(x, y, kForeKey); break;
        case 'G': s.set(x, y, kShadowKey); break;
        case 'B': s.set(x, y, kLogoKey); break;
        case '#': s.set(x, y, panelart::kBlack); break;
        default: break;
      }
    }
    ++y;
  }
  return s;
}

// Text in the displays' dot-matrix font, one pixel a dot.
void dotText(Surface& s, int x, int y, std::string_view text, Pixel p) {
  // Each character is looked up with glyphOf, so codes without a glyph leave a blank 5-by-8 cell.
  for (char c : text) {
    const unsigned char* glyph = glyphOf(static_cast<unsigned char>(c));
    for (int row = 0; row < static_cast<int>(kGlyphRows); ++row)
      for (int col = 0; col < 5; ++col)
        if ((glyph[row] & (0x10 >> col)) != 0) panelart::put(s, x + col, y + row, p);
    // Five glyph columns plus one empty column per character.
    x += 6;
  }
}

}  // namespace

// A 5-by-5 picture: a red centre inside a blue square, ringed by green with the corners left
// black.
Surface leuchtPicture() {
  return fromRows({".GGG.",
                   "GBBBG",
                   "GBRBG",
                   "GBBBG",
                   ".GGG."},
                  panelart::kBlack);
}

Surface cdLogoPicture() {
  Surface s(64, 18, false, panelart::kBlack);
  panelart::ring(s, 8.5, 8.5, 6.0, 8.5, kLogoKey);
  panelart::ring(s, 8.5, 8.5, 2.0, 3.0, kShadowKey);
  panelart::put(s, 5, 4, kForeKey);
  panelart::put(s, 6, 3, kForeKey);
  // Seven characters at 6 pixels each put the last glyph in columns 57 to 61 and rows 5 to 12,
  // inside the 64-by-18 surface.
  dotText(s, 21, 5, "PX-4100", kLogoKey);
  return s;
}

// A 21-by-8 picture: a green outline with cut corners around a blue triangle standing on a red
// bar.
Surface cdButtonPicture() {
  return fromRows({".GGGGGGGGGGGGGGGGGGG.",
                   "G.........B.........G",
                   "G........BBB........G",
                   "G.......BBBBB.......G",
                   "G......BBBBBBB......G",
                   "G.....RRRRRRRRR.....G",
                   "G...................G",
                   ".GGGGGGGGGGGGGGGGGGG."},
                  panelart::kBlack);
}

// Returns a cursor resource: a 4-byte hotspot followed by a packed DIB holding both 32-by-32
// masks.
std::vector<std::uint8_t> handCursorResource() {
  // '#' black, 'o' white, '.' the screen shows through.
  constexpr std::string_view kHand[] = {
      "....##..........",
      "...#oo#.........",
      "...#oo#.........",
      "...#oo#.........",
      "...#oo###.......",
      "...#oo#oo###....",
      ".###oo#oo#oo##..",
      "#oo#oo#oo#oo#o#.",
      "#oo#oooooooo#o#.",
      "#oooooooooooooo#",
      ".#ooooooooooooo#",
      ".#oooooooooooo#.",
      "..#ooooooooooo#.",
      "..#oooooooooo#..",
      "...#ooooooooo#..",
      "...###########..",
  };
  constexpr int kSide = 32;
  Surface masks(kSide, 2 * kSide, true, px::gdi::kWhitePixel);  // XOR rows 0-31, AND rows 32-63
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      // Only the top-left 16-by-16 holds the hand; the rest of the 32-by-32 cursor is '.'.
      const char c = (y < 16 && x < 16) ? kHand[y][static_cast<std::size_t>(x)] : '.';
      // With the screen ANDed with the second mask and then XORed with the first, '.' (XOR black,
      // AND white) leaves the screen, '#' (black, black) gives black and 'o' (white, black) gives
      // white.
      masks.set(x, y, c == 'o' ? px::gdi::kWhitePixel : px::gdi::kBlackPixel);
      masks.set(x, kSide + y, c == '.' ? px::gdi::kWhitePixel : px::gdi::kBlackPixel);
    }
  }
  // Two little-endian 16-bit values, x 5 then y 0, point at the '#' pixel that tops the finger in
  // row 0.
  std::vector<std::uint8_t> bytes = {5, 0, 0, 0};  // the fingertip: (5, 0)
  const std::vector<std::uint8_t> dib = panelart::packedDib(masks);
  bytes.insert(bytes.end(), dib.begin(), dib.end());
  return bytes;
}

namespace {

// Dots fall where x + 2y is a multiple of 7: row 0 at x 0 and 7, row 1 at x 5, row 2 at x 3, row 3
// at x 1.
Surface tile(Pixel base, Pixel dot, int side = 8) {
  Surface s(side, side, false, base);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      if ((x + 2 * y) % 7 == 0) s.set(x, y, dot);
  return s;
}

Surface plain(Pixel colour, int side = 8) { return Surface(side, side, false, colour); }

Surface brushedMetal() {
  Surface s(32, 32, false, panelart::kBody);
  panelart::bodySurface(s, RECT{0, 0, 31, 31});
  return s;
}

// Even rows are a shade lighter, giving horizontal lines two pixels apart.
Surface displayGlass() {
  Surface s(16, 16, false, rgb(6, 20, 22));
  for (int y = 0; y < 16; y += 2)
    for (int x = 0; x < 16; ++x) s.set(x, y, rgb(8, 24, 26));
  return s;
}

// A face picture: black strokes (red 0, drawn with the skin's logo brush) on white.
Surface face(const std::function<void(Surface&)>& draw) {
  // DrawBitmap paints only pixels whose red is 0, so the white ground stays transparent and only
  // the black strokes draw.
  Surface s(16, 12, false, px::gdi::kWhitePixel);
  draw(s);
  return s;
}

void bar(Surface& s, int left, int top, int right, int bottom) { panelart::fill(s, left, top, right, bottom, panelart::kBlack); }

Surface logoPicture() {
  Surface s(52, 12, false, panelart::kBody);
  panelart::bodySurface(s, RECT{0, 0, 51, 11});
  dotText(s, 2, 2, "PX-4100", panelart::kLettering);
  return s;
}

Surface footingPicture() {
  Surface s(80, 12, false, panelart::kBlack);
  panelart::fill(s, 6, 0, 30, 8, panelart::grey(40));
  panelart::fill(s, 8, 9, 28, 10, panelart::grey(24));
  panelart::fill(s, 6, 0, 30, 0, panelart::grey(90));
  return s;
}

Surface labelPicture() { return Surface(2, 2, false, rgb(230, 230, 220)); }

// 24 bits per pixel, one of the bit counts the skin's DIB reader accepts.
std::vector<std::uint8_t> bmp(const Surface& s) { return px::gdi::writeBmpFile(s, 24); }

}  // namespace

// Each entry pairs a file name with the bytes of a complete BMP file; plain colours are 8-by-8
// surfaces, and tile entries add the dot pattern.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> sampleSkinFiles() {
  using panelart::triangle;
  return {
      {"backgnd.bmp", bmp(brushedMetal())},
      {"foregnd.bmp", bmp(plain(panelart::grey(150)))},
      {"logo.bmp", bmp(tile(rgb(235, 235, 225), rgb(210, 210, 200)))},
      {"shadow.bmp", bmp(plain(panelart::grey(16)))},
      {"sigoff.bmp", bmp(tile(rgb(70, 20, 16), rgb(60, 16, 12)))},
      {"sigon.bmp", bmp(tile(rgb(255, 90, 40), rgb(255, 140, 90)))},
      {"display.bmp", bmp(displayGlass())},
      {"dispoff.bmp", bmp(plain(rgb(16, 48, 50)))},
      {"dispon.bmp", bmp(tile(rgb(90, 255, 230), rgb(160, 255, 240)))},
      {"dispalrt.bmp", bmp(tile(rgb(255, 70, 50), rgb(255, 120, 90)))},
      {"frame0.bmp", bmp(plain(panelart::grey(200)))},
      {"frame1.bmp", bmp(plain(panelart::grey(160)))},
      {"frame2.bmp", bmp(plain(panelart::grey(96)))},
      {"frame3.bmp", bmp(plain(panelart::grey(128)))},
      {"frame4.bmp", bmp(plain(panelart::grey(48)))},
      {"label.bmp", bmp(labelPicture())},
      {"logopic.bmp", bmp(logoPicture())},
      {"footing.bmp", bmp(footingPicture())},
      {"b_play.bmp", bmp(face([](Surface& s) { triangle(s, 5, 5, 6, Pointing::Right, panelart::kBlack); }))},
      {"b_pause.bmp", bmp(face([](Surface& s) { bar(s, 4, 1, 6, 10); bar(s, 9, 1, 11, 10); }))},
      {"b_stop.bmp", bmp(face([](Surface& s) { bar(s, 3, 1, 12, 10); }))},
      {"b_forwd.bmp", bmp(face([](Surface& s) {
         triangle(s, 2, 5, 5, Pointing::Right, panelart::kBlack);
         triangle(s, 8, 5, 5, Pointing::Right, panelart::kBlack);
       }))},
      {"b_revers.bmp", bmp(face([](Surface& s) {
         triangle(s, 13, 5, 5, Pointing::Left, panelart::kBlack);
         triangle(s, 7, 5, 5, Pointing::Left, panelart::kBlack);
       }))},
      {"b_fforwd.bmp", bmp(face([](Surface& s) {
         triangle(s, 1, 5, 5, Pointing::Right, panelart::kBlack);
         triangle(s, 6, 5, 5, Pointing::Right, panelart::kBlack);
         bar(s, 12, 1, 13, 9);
       }))},
      {"b_frevrs.bmp", bmp(face([](Surface& s) {
         bar(s, 2, 1, 3, 9);
         triangle(s, 9, 5, 5, Pointing::Left, panelart::kBlack);
         triangle(s, 14, 5, 5, Pointing::Left, panelart::kBlack);
       }))},
      {"b_up.bmp", bmp(face([](Surface& s) { triangle(s, 7, 8, 6, Pointing::Up, panelart::kBlack); }))},
      {"b_down.bmp", bmp(face([](Surface& s) { triangle(s, 7, 2, 6, Pointing::Down, panelart::kBlack); }))},
      {"b_user.bmp", bmp(face([](Surface& s) {
         panelart::disc(s, 7.5, 3.0, 2.5, panelart::kBlack);
         bar(s, 4, 7, 11, 11);
       }))},
      {"b_circle.bmp", bmp(face([](Surface& s) { panelart::ring(s, 7.5, 5.5, 3.0, 5.0, panelart::kBlack); }))},
      {"b_mute.bmp", bmp(face([](Surface& s) {
         bar(s, 1, 4, 3, 7);
         triangle(s, 7, 5, 5, Pointing::Left, panelart::kBlack);
         // Two diagonals, from (9, 3) to (13, 7) and from (13, 3) to (9, 7), cross into an X to
         // the right of the speaker.
         for (int i = 0; i < 5; ++i) {
           panelart::put(s, 9 + i, 3 + i, panelart::kBlack);
           panelart::put(s, 13 - i, 3 + i, panelart::kBlack);
         }
       }))},
      {"b_minus.bmp", bmp(face([](Surface& s) { bar(s, 3, 5, 12, 6); }))},
      {"b_plus.bmp", bmp(face([](Surface& s) {
         bar(s, 3, 5, 12, 6);
         // The vertical bar crosses the minus bar, turning the minus into a plus.
         bar(s, 7, 1, 8, 10);
       }))},
  };
}

}  // namespace rack
