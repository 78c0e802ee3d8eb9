/*
 * Paints the DOS text screen cell by cell onto a gdi surface in the 16 text-mode colours, with
 * each glyph drawn from a realised fixed-pitch font, and offers the console's rows as UTF-8 text.
 * showDosConsole keeps a copy of the last painted cells in the machine's state and repaints the
 * whole screen only when nothing has been drawn yet or some cell differs from that copy.
 * paintTextScreen realises the font on every call, then fills each cell's background before inking
 * its glyph. dosConsoleRows returns no rows while the console is not shown.
 */
#include "platform/frontend/text_surface.h"

#include "platform/core/machine.h"
#include "platform/dos/session.h"
#include "platform/gdi/font.h"
#include "platform/gdi/screen.h"
#include "platform/kernel/codepages.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace px::frontend {

namespace {

// The PC text mode's colours: black, blue, green, cyan, red, magenta, brown, light grey, then
// the bright ones.
constexpr std::array<gdi::Pixel, 16> kTextColours = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Liberation Mono at a 14-pixel em: 8 pixels wide, 16 from ascender to descender, the line
// drawing characters joining from cell to cell.
constexpr int kFaceEm_px = 14;
// Glyph rows are placed so that glyph.top counts upward from this row of the cell; a glyph with
// top 10 starts at pixel row 2 of its cell.
constexpr int kBaseline_px = 12;

// A negative lfHeight asks for the character (em) height rather than the cell height. Copying at
// most size - 1 bytes leaves the value-initialised last byte as the terminator.
gdi::RealFont* cellFont() {
  LOGFONT lf{};
  lf.lfHeight = -kFaceEm_px;
  std::strncpy(lf.lfFaceName, "Courier", sizeof lf.lfFaceName - 1);
  return gdi::realizeFont(lf);
}

// Only bits 4 to 6 choose the background, so an attribute of 0xF1 gets background 7 (0xAAAAAA),
// while all four low bits choose the foreground. For 0x1F that is 0x0000AA behind 0xFFFFFF. A
// space, a zero character or a missing font leaves just the background.
void paintCell(gdi::Surface& surface, gdi::RealFont* font, int column, int row, const dos::Cell& cell) {
  const int left = column * kCellWidth_px;
  const int top = row * kCellHeight_px;
  const gdi::Pixel background = kTextColours[(cell.attribute >> 4) & 0x07];
  const gdi::Pixel foreground = kTextColours[cell.attribute & 0x0F];
  for (int y = 0; y < kCellHeight_px; ++y) {
    for (int x = 0; x < kCellWidth_px; ++x) surface.set(left + x, top + y, background);
  }
  if (font == nullptr || cell.character == ' ' || cell.character == 0) return;
  const gdi::Glyph& glyph = font->unicodeGlyph(cp437ToUnicode(cell.character));
  for (int gy = 0; gy < glyph.rows; ++gy) {
    const int y = kBaseline_px - glyph.top + gy;
    if (y < 0 || y >= kCellHeight_px) continue;
    for (int gx = 0; gx < glyph.width; ++gx) {
      const int x = glyph.left + gx;
      // Ink is stored row by row, glyph.width entries per row, and any ink outside the 8 x 16 cell
      // is dropped so it does not spill into neighbouring cells.
      if (x < 0 || x >= kCellWidth_px || !glyph.ink[static_cast<std::size_t>(gy) * glyph.width + gx]) continue;
      surface.set(left + x, top + y, foreground);
    }
  }
}

// What was last drawn, so an unchanged console is not drawn again.
struct ShownConsole {
  // Cells are indexed row * kScreenColumns + column, the same layout that sameCells and remember
  // use.
  std::array<dos::Cell, dos::kScreenColumns * dos::kScreenRows> cells{};
  bool drawn = false;
};

bool sameCells(const dos::TextScreen& screen, const ShownConsole& shown) {
  for (int row = 0; row < dos::kScreenRows; ++row) {
    for (int column = 0; column < dos::kScreenColumns; ++column) {
      if (!(screen.cell(column, row) == shown.cells[static_cast<std::size_t>(row * dos::kScreenColumns + column)])) return false;
    }
  }
  return true;
}

void remember(const dos::TextScreen& screen, ShownConsole& shown) {
  for (int row = 0; row < dos::kScreenRows; ++row) {
    for (int column = 0; column < dos::kScreenColumns; ++column)
      shown.cells[static_cast<std::size_t>(row * dos::kScreenColumns + column)] = screen.cell(column, row);
  }
  shown.drawn = true;
}

}  // namespace

// Only the low four bits count, so 17 gives colour 1 (0x0000AA).
gdi::Pixel textModeColour(int colour) { return kTextColours[static_cast<std::size_t>(colour & 0x0F)]; }

void paintTextScreen(const dos::TextScreen& screen, gdi::Surface& surface) {
  gdi::RealFont* font = cellFont();
  for (int row = 0; row < dos::kScreenRows; ++row) {
    for (int column = 0; column < dos::kScreenColumns; ++column) paintCell(surface, font, column, row, screen.cell(column, row));
  }
}

void showDosConsole() {
  const dos::DosConsole& console = dos::console();
  if (!console.shown) return;
  // The copy lives in the machine's state, so it survives from one call to the next.
  ShownConsole& shown = machine().state<ShownConsole>();
  if (shown.drawn && sameCells(console.screen, shown)) return;
  paintTextScreen(console.screen, gdi::screen());
  remember(console.screen, shown);
}

std::vector<std::string> dosConsoleRows() {
  std::vector<std::string> rows;
  const dos::DosConsole& console = dos::console();
  if (!console.shown) return rows;
  // Control bytes in the cells come out as their code page 437 pictures rather than as control
  // characters.
  for (int row = 0; row < dos::kScreenRows; ++row) rows.push_back(cp437ToUtf8(console.screen.rowText(row), Cp437Controls::AsGlyphs));
  return rows;
}

}  // namespace px::frontend
