/*
 * Turns LOGFONTs into FreeType faces loaded from TrueType files in one fixed directory, and
 * measures and draws their glyphs in monochrome. realizeFont keeps one FreeTypeFont per machine
 * for each lowered face name, height, bold flag, italic, underline and strike-out, so repeated
 * requests share a face and its glyph caches. A font sets its pixel size and layout metrics when
 * it is built, then renders glyphs only on first use, caching them by ANSI byte (mapped through
 * Windows-1252) and by Unicode code point. CreateFont and CreateFontIndirect only store the
 * LOGFONT under a handle; dcFont realizes a handle's font, falling back to the stock SYSTEM_FONT.
 */
#include "platform/gdi/font.h"

#include "platform/core/machine.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/objects.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <tuple>

namespace px::gdi {

namespace {

constexpr const char* kFontDirectory = "/usr/share/fonts/truetype/liberation2/";
constexpr int kDefaultCharHeight = 12;  // a height of 0 asks for the default size

// Windows-1252 code points 0x80..0x9F; the rest of the code page is Latin-1.
constexpr std::array<std::uint16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Bytes 0x80 to 0x9F index kCp1252High at ansi - 0x80, so 0x85 reads entry 5; every other byte is
// its own code point.
unsigned unicodeOf(unsigned char ansi) { return ansi >= 0x80 && ansi < 0xA0 ? kCp1252High[ansi - 0x80] : ansi; }

bool equalsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y)); });
}

// Only these names, in any case, get the monospaced file and FF_MODERN; every other face, unknown
// ones included, is drawn sans.
bool isMonoFace(std::string_view face) {
  for (const char* mono : {"Courier", "Courier New", "Terminal", "Fixedsys", "Liberation Mono"})
    if (equalsNoCase(face, mono)) return true;
  return false;
}

// Owns the FreeType library for the machine's font state; if initialisation fails the handle stays
// null and realizeFont refuses every font. Copying is deleted so the library is released once.
struct FreeTypeLibrary {
  FT_Library library = nullptr;
  FreeTypeLibrary() { FT_Init_FreeType(&library); }
  ~FreeTypeLibrary() { FT_Done_FreeType(library); }
  FreeTypeLibrary(const FreeTypeLibrary&) = delete;
  FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;
};

// Owns its FT_Face, released in the destructor, and caches glyphs per font.
class FreeTypeFont final : public RealFont {
 public:
  FreeTypeFont(FT_Face face, std::string requested, std::string file, const LOGFONT& lf)
      : face_(face), requested_(std::move(requested)), file_(std::move(file)) {
    // setSize must run before measure, which reads the face's size metrics and renders 'x'.
    setSize(lf.lfHeight);
    measure(lf);
  }
  ~FreeTypeFont() override { FT_Done_Face(face_); }
  FreeTypeFont(const FreeTypeFont&) = delete;
  FreeTypeFont& operator=(const FreeTypeFont&) = delete;

  const TEXTMETRIC& layoutMetrics() const override { return metrics_; }

  int maxCharWidth() override {
    if (!widest_) {
      int widest = 0;
      // Widest advance over bytes 32 to 255, the 224 characters the metrics declare; it is found
      // on the first call and then kept in widest_.
      for (int c = 32; c < 256; ++c) widest = std::max(widest, advanceOf(static_cast<unsigned char>(c)));
      widest_ = widest;
    }
    return *widest_;
  }
  const std::string& face() const override { return requested_; }
  const std::string& file() const override { return file_; }

  const Glyph& glyph(unsigned char ansi) override {
    std::optional<Glyph>& slot = glyphs_[ansi];
    // Rendered on first use; later calls return the cached glyph.
    if (!slot) slot = render(unicodeOf(ansi));
    return *slot;
  }

  const Glyph& unicodeGlyph(char32_t code) override {
    auto it = unicodeGlyphs_.find(code);
    // std::map nodes do not move on insertion, so the returned reference stays valid as other code
    // points are added.
    if (it == unicodeGlyphs_.end()) it = unicodeGlyphs_.emplace(code, render(code)).first;
    return it->second;
  }

 private:
  // Negative heights are character heights (the em), positive ones cell heights.
  void setSize(int height) {
    // Zero falls to the default 12 pixels; a negative height is the em itself.
    int em = height < 0 ? -height : kDefaultCharHeight;
    if (height > 0) {
      const double cell = static_cast<double>(face_->ascender - face_->descender);
      // A cell height is scaled to the em: a height of 16 with, say, 2048 units per em and a
      // 2354-unit cell gives round(13.92) = 14 pixels; the result is at least 1.
      em = std::max(1, static_cast<int>(std::lround(height * face_->units_per_EM / cell)));
    }
    em_ = em;
    FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(em));
  }

  void measure(const LOGFONT& lf) {
    const FT_Size_Metrics& m = face_->size->metrics;
    // Size metrics are 26.6 fixed point; adding 63 before shifting rounds up, so an ascender of
    // 700 (10.94 pixels) gives 11.
    metrics_.tmAscent = static_cast<int>((m.ascender + 63) >> 6);
    // FreeType's descender is negative, so it is negated first.
    metrics_.tmDescent = static_cast<int>((-m.descender + 63) >> 6);
    metrics_.tmHeight = metrics_.tmAscent + metrics_.tmDescent;
    // Internal leading is what the cell adds to the em, never below 0.
    metrics_.tmInternalLeading = std::max(0, metrics_.tmHeight - em_);
    metrics_.tmExternalLeading = 0;
    // The average width is the advance of 'x', which renders and caches it.
    metrics_.tmAveCharWidth = glyph('x').advance;
    // A weight of 0 is reported as FW_NORMAL.
    metrics_.tmWeight = lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight;
    metrics_.tmItalic = lf.lfItalic;
    metrics_.tmUnderlined = lf.lfUnderline;
    metrics_.tmStruckOut = lf.lfStrikeOut;
    metrics_.tmFirstChar = 32;
    metrics_.tmLastChar = 255;
    metrics_.tmDefaultChar = '?';
    metrics_.tmBreakChar = ' ';
    metrics_.tmPitchAndFamily = isMonoFace(requested_) ? FF_MODERN : static_cast<BYTE>(FF_SWISS | 1);
    metrics_.tmCharSet = ANSI_CHARSET;
    metrics_.tmDigitizedAspectX = 96;
    metrics_.tmDigitizedAspectY = 96;
  }

  // Measuring and rendering both hint for monochrome output, so advanceOf agrees with the advances
  // of rendered glyphs.
  static constexpr FT_Int32 kLoadFlags = FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME;

  // The advance the glyph has when drawn (hinted as for drawing, but not rasterised): drawing
  // waits until the glyph is shown.
  int advanceOf(unsigned char ansi) {
    // A rendered glyph's advance is reused; otherwise the glyph is loaded but not rasterised, and
    // a load failure counts as width 0. Adding 32 before shifting rounds to the nearest pixel.
    if (glyphs_[ansi]) return glyphs_[ansi]->advance;
    if (FT_Load_Char(face_, unicodeOf(ansi), kLoadFlags) != 0) return 0;
    return static_cast<int>((face_->glyph->advance.x + 32) >> 6);
  }

  Glyph render(char32_t code) {
    Glyph g;
    // A glyph that fails to load stays a default Glyph.
    if (FT_Load_Char(face_, code, FT_LOAD_RENDER | kLoadFlags) != 0) return g;
    const FT_GlyphSlot slot = face_->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(bitmap.width);
    g.rows = static_cast<int>(bitmap.rows);
    g.ink.resize(static_cast<std::size_t>(g.width) * g.rows);
    for (int y = 0; y < g.rows; ++y) {
      // The pitch is signed, so the row offset is computed as ptrdiff_t.
      const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
      for (int x = 0; x < g.width; ++x) {
        // Monochrome bitmaps pack 8 pixels a byte, leftmost in the high bit; any other mode is
        // read a byte per pixel, with 128 and above as ink. ink holds one 0 or 1 per pixel, row
        // after row.
        const bool on = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x / 8] & (0x80 >> (x % 8))) != 0 : row[x] >= 128;
        g.ink[static_cast<std::size_t>(y) * g.width + x] = on ? 1 : 0;
      }
    }
    return g;
  }

  FT_Face face_;
  std::string requested_;
  std::string file_;
  int em_ = kDefaultCharHeight;
  TEXTMETRIC metrics_;
  std::optional<int> widest_;
  std::array<std::optional<Glyph>, 256> glyphs_;
  std::map<char32_t, Glyph> unicodeGlyphs_;
};

using FontKey = std::tuple<std::string, int, bool, bool, bool, bool>;

// The fonts are cleared in the destructor body, so every face is done before the library member is
// destroyed.
struct FontState {
  FreeTypeLibrary freetype;
  std::map<FontKey, std::unique_ptr<RealFont>> fonts;
  ~FontState() { fonts.clear(); }
};

std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

TEXTMETRIC RealFont::metrics() {
  // The layout metrics plus the widest character, kept apart since finding it loads 224 glyphs.
  TEXTMETRIC whole = layoutMetrics();
  whole.tmMaxCharWidth = maxCharWidth();
  return whole;
}

int RealFont::width(std::string_view text) {
  int total = 0;
  // Sums per-byte advances, with no kerning, rendering each character on first use.
  for (char c : text) total += glyph(static_cast<unsigned char>(c)).advance;
  return total;
}

std::string fontFileFor(std::string_view face, bool bold, bool italic) {
  const std::string family = isMonoFace(face) ? "LiberationMono" : "LiberationSans";
  // Bold and italic pick one of four style files.
  std::string style = bold && italic ? "BoldItalic" : bold ? "Bold" : italic ? "Italic" : "Regular";
  return std::string(kFontDirectory) + family + "-" + style + ".ttf";
}

RealFont* realizeFont(const LOGFONT& lf) {
  FontState& state = machine().state<FontState>();
  const std::string face(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
  // Weights of 600 and above count as bold, so requests at 600 and 700 that are otherwise alike
  // share one font.
  const bool bold = lf.lfWeight >= 600;
  const bool italic = lf.lfItalic != 0;
  // The face name is lowered for the key only; the font keeps the name as first requested.
  // Underline and strike-out make separate entries even though they load the same file; width,
  // escapement and orientation are not in the key.
  const FontKey key{lowered(face), lf.lfHeight, bold, italic, lf.lfUnderline != 0, lf.lfStrikeOut != 0};
  auto found = state.fonts.find(key);
  if (found != state.fonts.end()) return found->second.get();
  const std::string file = fontFileFor(face, bold, italic);
  FT_Face ftFace = nullptr;
  // A failed load caches nothing, so a later call tries again.
  if (state.freetype.library == nullptr || FT_New_Face(state.freetype.library, file.c_str(), 0, &ftFace) != 0) return nullptr;
  auto font = std::make_unique<FreeTypeFont>(ftFace, face, file, lf);
  RealFont* raw = font.get();
  state.fonts.emplace(key, std::move(font));
  return raw;
}

RealFont* dcFont(HFONT font) {
  const FontObject* object = findFont(font);
  // An unknown handle falls back to the stock system font; nullptr when neither resolves.
  if (object == nullptr) object = findFont(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
  return object ? realizeFont(object->logfont) : nullptr;
}

}  // namespace px::gdi

using namespace px;
using namespace px::gdi;

HFONT CreateFontIndirect(const LOGFONT* logfont) {
  if (logfont == nullptr) return 0;
  auto font = std::make_unique<FontObject>();
  font->logfont = *logfont;
  // Forces termination of the stored face name whatever the caller passed.
  font->logfont.lfFaceName[LF_FACESIZE - 1] = '\0';
  return handles().allocate(HandleType::Font, std::move(font));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                 BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily,
                 LPCSTR face) {
  LOGFONT lf;
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = italic;
  lf.lfUnderline = underline;
  lf.lfStrikeOut = strikeOut;
  lf.lfCharSet = charSet;
  lf.lfOutPrecision = outPrecision;
  lf.lfClipPrecision = clipPrecision;
  lf.lfQuality = quality;
  lf.lfPitchAndFamily = pitchAndFamily;
  // At most LF_FACESIZE - 1 characters are copied; CreateFontIndirect sets the final byte.
  if (face != nullptr) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}
