// Fonts as FreeType renders them: face names mapped once to Debian's Liberation files,
// monochrome glyphs with the hinter's whole-pixel advances, so metrics never drift.
#pragma once

#include "platform/gdi/gdi_types.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace px::gdi {

struct Glyph {
  int advance = 0;  // pixels to the next character
  int left = 0;     // ink offset from the pen position
  int top = 0;      // ink rows above the baseline
  int width = 0;
  int rows = 0;
  std::vector<std::uint8_t> ink;  // width x rows, 1 where the glyph is drawn
};

class RealFont {
 public:
  virtual ~RealFont() = default;
  // What GetTextMetrics reports but the widest character's width (tmMaxCharWidth is 0 here):
  // finding that hints every glyph of the code page, which drawing and layout never need.
  virtual const TEXTMETRIC& layoutMetrics() const = 0;
  // The widest advance of characters 32..255, found on the first call and kept.
  virtual int maxCharWidth() = 0;
  // The whole record GetTextMetrics hands out.
  TEXTMETRIC metrics();
  virtual const Glyph& glyph(unsigned char ansi) = 0;
  // A glyph by Unicode code point (the text screen draws code page 437 through it).
  virtual const Glyph& unicodeGlyph(char32_t code) = 0;
  // The face the program asked for and the file that draws it.
  virtual const std::string& face() const = 0;
  virtual const std::string& file() const = 0;
  int width(std::string_view text);
};

// The font a LOGFONT selects, made once per machine and kept; nullptr when no font file
// can be loaded.
RealFont* realizeFont(const LOGFONT& logfont);
// The font selected into a DC (its SYSTEM_FONT when the handle is dead).
RealFont* dcFont(HFONT font);
// The layout metrics of the font selected into a DC (see RealFont::layoutMetrics), for the
// platform's own controls and dialogs; nullptr for a bad DC or a font that cannot be loaded.
const TEXTMETRIC* layoutMetricsOf(HDC hdc);

// The Liberation file a face name maps to, for its weight and slant.
std::string fontFileFor(std::string_view face, bool bold, bool italic);

}  // namespace px::gdi
