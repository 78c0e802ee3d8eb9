// Text output: glyphs on the surface, the opaque background box, and one `text` entry in the
// event log per call so tests read what was written without reading glyph pixels.
#include "platform/core/eventlog.h"
#include "platform/core/machine.h"
#include "platform/gdi/font.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/paint.h"
#include "platform/gdi/text.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace px;
using namespace px::gdi;

namespace {

// A null pointer gives an empty view. A negative count means the text ends at its NUL and is
// measured. Any other count takes exactly that many bytes, NULs included.
std::string_view textOf(LPCSTR text, int count) {
  if (text == nullptr) return {};
  if (count < 0) return std::string_view(text);
  return std::string_view(text, static_cast<std::size_t>(count));
}

const LOGFONT* logfontOf(const Dc& dc) {
  const FontObject* font = findFont(dc.state.font);
  // Falls back to the stock SYSTEM_FONT's record when the DC's font handle is not found, and gives
  // null only when neither is found.
  if (font == nullptr) font = findFont(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
  return font ? &font->logfont : nullptr;
}

void logText(const char* call, const Dc& dc, std::string_view text, const RECT& screenRect) {
  const LOGFONT* lf = logfontOf(dc);
  // Each field is made once in the entry's own list (an initializer list would copy them).
  std::vector<LogField> fields;
  // Reserving exactly ten entries matches the ten pushes below, so the vector never reallocates
  // while it is filled.
  fields.reserve(10);
  fields.push_back({"call", call});
  fields.push_back({"text", text});
  fields.push_back({"left", screenRect.left});
  fields.push_back({"top", screenRect.top});
  fields.push_back({"right", screenRect.right});
  fields.push_back({"bottom", screenRect.bottom});
  fields.push_back({"color", static_cast<unsigned>(dc.state.textColor)});
  // With no font record found, the face is logged empty and the height as 0.
  fields.push_back({"face", lf ? std::string_view(lf->lfFaceName) : std::string_view()});
  fields.push_back({"height", lf ? lf->lfHeight : 0});
  fields.push_back({"window", static_cast<unsigned>(dc.window)});
  eventLog().add("text", std::move(fields));
}

// Calls `glyphRow(x, y, ink, width)` with each row of each glyph's ink (one byte a pixel, 1
// where it is drawn) and `line(left, right, y)` with each underline and strike-out stroke, of
// one run of glyphs whose cell's top-left is at (x, y) in surface coordinates; returns the pen
// position after it.
template <typename GlyphRow, typename Line>
int forEachInkRow(RealFont& font, int x, int y, std::string_view text, const int* spacing, bool underlineFirst,
                  GlyphRow&& glyphRow, Line&& line) {
  // Each glyph row gy lands at baseline - g.top + gy, so g.top counts rows above the baseline:
  // with y 10 and ascent 13 the baseline is row 23, and a glyph with top 9 starts at row 14.
  const int baseline = y + font.layoutMetrics().tmAscent;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Glyph& g = font.glyph(static_cast<unsigned char>(text[i]));
    for (int gy = 0; gy < g.rows; ++gy)
      glyphRow(x + g.left, baseline - g.top + gy, g.ink.data() + static_cast<std::size_t>(gy) * g.width, g.width);
    // A caller's spacing array, when given, replaces every glyph's own advance and must hold one
    // entry per character of the run.
    const int advance = spacing ? spacing[i] : g.advance;
    // underlineFirst marks only the run's first character; drawTextLine uses it to underline a
    // mnemonic.
    const bool underline = font.layoutMetrics().tmUnderlined || (underlineFirst && i == 0);
    if (underline) line(x, x + advance, baseline + 1);
    // The strike-out sits a third of the ascent above the baseline, by integer division: an ascent
    // of 13 puts it 4 rows up.
    if (font.layoutMetrics().tmStruckOut) line(x, x + advance, baseline - font.layoutMetrics().tmAscent / 3);
    x += advance;
  }
  return x;
}

// Draws one run of glyphs with its cell's top-left at (x, y) in surface coordinates and
// returns the pen position after it. Inside a clip of one rectangle (or none) each glyph row
// is cut to the rectangle and its ink set along the surface row; any other clip takes the
// points through plotPoints.
int drawRun(const Drawable& d, RealFont& font, int x, int y, std::string_view text, const Region& clip,
            const int* spacing, bool underlineFirst = false) {
  Surface& target = *d.surface;
  const Pixel color = target.deviceColor(pixelFromColor(d.dc->state.textColor));
  // The fast path works on the intersection of the clip's bounds and the surface bounds.
  if (clip.empty() || clip.isRectangle()) {
    const RECT box = intersectRects(clip.bounds(), target.bounds());
    const auto glyphRow = [&](int left, int row, const std::uint8_t* ink, int width) {
      if (row < box.top || row >= box.bottom) return;
      // Columns are cut to the box on both sides; cx - left maps a surface column back to the
      // glyph's own column in its ink row.
      const int from = std::max(left, static_cast<int>(box.left));
      const int to = std::min(left + width, static_cast<int>(box.right));
      if (from >= to) return;
      std::span<Pixel> pixels = target.row(row);
      for (int cx = from; cx < to; ++cx)
        if (ink[cx - left]) pixels[static_cast<std::size_t>(cx)] = color;
    };
    const auto line = [&](int left, int right, int row) {
      if (row < box.top || row >= box.bottom) return;
      const int from = std::max(left, static_cast<int>(box.left));
      const int to = std::min(right, static_cast<int>(box.right));
      if (from >= to) return;
      std::span<Pixel> pixels = target.row(row);
      std::fill(pixels.begin() + from, pixels.begin() + to, color);
    };
    return forEachInkRow(font, x, y, text, spacing, underlineFirst, glyphRow, line);
  }
  // For a complex clip every ink point of the run is collected first, and plotPoints then applies
  // the clip as it copies the colour.
  std::vector<POINT> ink;
  const int end = forEachInkRow(
      font, x, y, text, spacing, underlineFirst,
      [&](int left, int row, const std::uint8_t* pixels, int width) {
        for (int gx = 0; gx < width; ++gx)
          if (pixels[gx]) ink.push_back({left + gx, row});
      },
      [&](int left, int right, int row) {
        for (int ux = left; ux < right; ++ux) ink.push_back({ux, row});
      });
  plotPoints(target, clip, ink, color, kPatCopy);
  return end;
}

int runWidth(RealFont& font, std::string_view text, const int* spacing) {
  // Without spacing the font measures the run itself; with it the width is the sum of the entries,
  // so {8, 8, 10} gives 26.
  if (spacing == nullptr) return font.width(text);
  int total = 0;
  for (std::size_t i = 0; i < text.size(); ++i) total += spacing[i];
  return total;
}

// The cell's top-left for a reference point under the DC's text alignment.
POINT alignedCell(const Dc& dc, RealFont& font, POINT at, int width) {
  const UINT align = dc.state.textAlign;
  // TA_CENTER's bits include TA_RIGHT's bit, so it is tested as a whole mask first. Likewise
  // TA_BASELINE's bits include TA_BOTTOM's, so it is tested before TA_BOTTOM. A width of 31 under
  // TA_CENTER moves the cell 15 left.
  if ((align & TA_CENTER) == TA_CENTER) {
    at.x -= width / 2;
  } else if (align & TA_RIGHT) {
    at.x -= width;
  }
  // With TA_BASELINE the reference point sits on the baseline, so the cell's top is one ascent
  // above it. With TA_BOTTOM it sits a full height above. TA_TOP leaves y unchanged.
  if ((align & TA_BASELINE) == TA_BASELINE) {
    at.y -= font.layoutMetrics().tmAscent;
  } else if (align & TA_BOTTOM) {
    at.y -= font.layoutMetrics().tmHeight;
  }
  return at;
}

BOOL textOut(const char* call, HDC hdc, int x, int y, UINT options, const RECT* rect, std::string_view text,
             const int* spacing) {
  Drawable d = drawable(hdc, call);
  if (!d) return FALSE;
  RealFont* font = dcFont(d.dc->state.font);
  // Without a realized font nothing is drawn or logged.
  if (font == nullptr) return FALSE;
  const bool updateCp = d.dc->state.textAlign & TA_UPDATECP;
  // Under TA_UPDATECP the DC's current position, in logical coordinates like x and y, replaces the
  // given point.
  const POINT reference = updateCp ? d.dc->state.position : POINT{x, y};
  const int width = runWidth(*font, text, spacing);
  const POINT cell = alignedCell(*d.dc, *font, toSurface(*d.dc, reference.x, reference.y), width);
  // The cell box, one run wide and one font height tall, is both the OPAQUE background and the
  // rectangle the log records.
  const RECT box{cell.x, cell.y, cell.x + width, cell.y + font->layoutMetrics().tmHeight};

  // A local copy of the clip, so ETO_CLIPPED narrows it only for this call.
  Region clip = d.clip;
  if (rect != nullptr) {
    const RECT area = toSurfaceRect(*d.dc, *rect);
    // The opaque rectangle is filled under the DC's own clip, before ETO_CLIPPED narrows the clip
    // on the next line.
    if (options & ETO_OPAQUE) fillRectangle(*d.surface, d.clip, area, solidInk(d.surface->deviceColor(pixelFromColor(d.dc->state.bkColor))), kPatCopy);
    if (options & ETO_CLIPPED) clip = clip.intersected(area);
  }
  // The background mode fills the cell only when an opaque rectangle has not already painted the
  // background.
  if (d.dc->state.bkMode == OPAQUE && !(rect != nullptr && (options & ETO_OPAQUE)))
    fillRectangle(*d.surface, clip, box, solidInk(d.surface->deviceColor(pixelFromColor(d.dc->state.bkColor))), kPatCopy);
  drawRun(d, *font, cell.x, cell.y, text, clip, spacing);
  // The current position moves by the run's width from the reference point; y stays as it was.
  if (updateCp) d.dc->state.position.x = reference.x + width;
  logText(call, *d.dc, text, box);
  return TRUE;
}

}  // namespace

BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count) {
  // TextOut is ExtTextOut with no options, no rectangle and no spacing.
  return textOut("TextOut", hdc, x, y, 0, nullptr, textOf(text, count), nullptr);
}

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const int* dx) {
  return textOut("ExtTextOut", hdc, x, y, options, rect, textOf(text, static_cast<int>(count)), dx);
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* metrics) {
  const Dc* dc = findDc(hdc, "GetTextMetrics");
  if (dc == nullptr || metrics == nullptr) return FALSE;
  RealFont* font = dcFont(dc->state.font);
  if (font == nullptr) return FALSE;
  *metrics = font->metrics();
  return TRUE;
}

namespace px::gdi {

const TEXTMETRIC* layoutMetricsOf(HDC hdc) {
  const Dc* dc = findDc(hdc, "GetTextMetrics");
  if (dc == nullptr) return nullptr;
  const RealFont* font = dcFont(dc->state.font);
  // Null when the DC or its realized font is missing.
  return font == nullptr ? nullptr : &font->layoutMetrics();
}

}  // namespace px::gdi

int GetTextFace(HDC hdc, int bufferBytes, LPSTR face) {
  const Dc* dc = findDc(hdc, "GetTextFace");
  if (dc == nullptr || face == nullptr || bufferBytes <= 0) return 0;
  const LOGFONT* lf = logfontOf(*dc);
  // At most bufferBytes - 1 bytes are copied, and the result is always NUL-terminated. A face of
  // "System" into a 4-byte buffer gives "Sys" and returns 3.
  const std::size_t n = std::min<std::size_t>(strnlen(lf->lfFaceName, LF_FACESIZE), static_cast<std::size_t>(bufferBytes - 1));
  std::memcpy(face, lf->lfFaceName, n);
  face[n] = '\0';
  return static_cast<int>(n);
}

BOOL GetTextExtentPoint(HDC hdc, LPCSTR text, int count, SIZE* size) {
  const Dc* dc = findDc(hdc, "GetTextExtentPoint");
  if (dc == nullptr || size == nullptr) return FALSE;
  RealFont* font = dcFont(dc->state.font);
  if (font == nullptr) return FALSE;
  *size = SIZE{font->width(textOf(text, count)), font->layoutMetrics().tmHeight};
  return TRUE;
}

DWORD GetTextExtent(HDC hdc, LPCSTR text, int count) {
  SIZE size;
  if (!GetTextExtentPoint(hdc, text, count, &size)) return 0;
  // Width goes in the low word and height in the high word, each cut to 16 bits. A failure returns
  // 0.
  return static_cast<DWORD>(MAKELONG(static_cast<WORD>(size.cx), static_cast<WORD>(size.cy)));
}

BOOL GetCharWidth(HDC hdc, UINT first, UINT last, int* widths) {
  const Dc* dc = findDc(hdc, "GetCharWidth");
  // The range first..last is inclusive and must lie within 0-255; widths needs room for last -
  // first + 1 entries.
  if (dc == nullptr || widths == nullptr || first > last || last > 255) return FALSE;
  RealFont* font = dcFont(dc->state.font);
  if (font == nullptr) return FALSE;
  for (UINT c = first; c <= last; ++c) widths[c - first] = font->glyph(static_cast<unsigned char>(c)).advance;
  return TRUE;
}

namespace px::gdi {

// Draws (or measures) one DrawText line; `mnemonic` is the index of the underlined
// character, or npos.
void drawTextLine(const Drawable& d, RealFont& font, int x, int y, std::string_view line, std::size_t mnemonic,
                  const Region& clip) {
  if (d.dc->state.bkMode == OPAQUE) {
    // The background covers only the line's measured width, not the DrawText rectangle.
    const RECT box{x, y, x + font.width(line), y + font.layoutMetrics().tmHeight};
    fillRectangle(*d.surface, clip, box, solidInk(d.surface->deviceColor(pixelFromColor(d.dc->state.bkColor))), kPatCopy);
  }
  // A mnemonic index past the end draws the line with no underline.
  if (mnemonic == std::string_view::npos || mnemonic >= line.size()) {
    drawRun(d, font, x, y, line, clip, nullptr);
    return;
  }
  // The line is drawn as three runs chained by pen position: the prefix, the one underlined
  // character, then the rest. For "Open" with mnemonic 0 the prefix is empty and returns x
  // unchanged, so "O" is underlined at x.
  int pen = drawRun(d, font, x, y, line.substr(0, mnemonic), clip, nullptr);
  pen = drawRun(d, font, pen, y, line.substr(mnemonic, 1), clip, nullptr, true);
  drawRun(d, font, pen, y, line.substr(mnemonic + 1), clip, nullptr);
}

// DrawText lines are logged under the call name "DrawText", with the same fields as TextOut.
void logDrawText(const Dc& dc, std::string_view text, const RECT& screenRect) { logText("DrawText", dc, text, screenRect); }

}  // namespace px::gdi
