// DrawText: lines, word breaks, alignment in a rectangle, & mnemonics, tab stops.
#include "platform/gdi/font.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace px::gdi;

namespace {

// Marks "no position", both for a missing mnemonic and for the space searches in splitLines.
constexpr std::size_t kNone = std::string::npos;

struct Line {
  std::size_t start = 0;  // into the shown text
  std::size_t length = 0;
};

// The text with prefixes removed, and the index in it of the one character to underline, kNone
// when there is none.
struct Shown {
  std::string text;
  std::size_t mnemonic = kNone;
};

// "&x" underlines x and "&&" shows one ampersand, unless DT_NOPREFIX.
Shown stripPrefixes(std::string_view raw, bool noPrefix) {
  Shown shown;
  shown.text.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    // A lone '&' ending the text is shown as it is.
    if (!noPrefix && raw[i] == '&' && i + 1 < raw.size()) {
      ++i;
      // Only the first mnemonic counts: "&File &Open" shows "File Open" with index 0, and "a&&b"
      // shows "a&b" with none.
      if (raw[i] != '&' && shown.mnemonic == kNone) shown.mnemonic = shown.text.size();
    }
    shown.text += raw[i];
  }
  return shown;
}

// Tab stops fall every 8 columns and a newline restarts the count, so "ab\tc" becomes "ab", six
// spaces and "c". Columns count raw characters, so '&' prefixes, stripped later, take a column
// each.
std::string expandTabs(std::string_view raw) {
  if (raw.find('\t') == std::string_view::npos) return std::string(raw);
  std::string out;
  std::size_t column = 0;
  for (char c : raw) {
    if (c == '\n') column = 0;
    if (c == '\t') {
      // A tab already on a stop still moves a full 8 columns.
      do {
        out += ' ';
      } while (++column % 8 != 0);
      continue;
    }
    out += c;
    ++column;
  }
  return out;
}

// Splits at line ends (kept out of the lines) and, with a width, at spaces so each line
// fits; a word wider than the width stands alone on its line.
std::vector<Line> splitLines(const std::string& text, RealFont& font, bool singleLine, int wrapWidth) {
  std::vector<Line> hard;
  // A single line keeps any line-end characters in it.
  if (singleLine) {
    hard.push_back({0, text.size()});
  } else {
    std::size_t start = 0;
    // Running to text.size() makes a final line after the last newline, so "a\n" gives "a" and an
    // empty line.
    for (std::size_t i = 0; i <= text.size(); ++i) {
      if (i == text.size() || text[i] == '\n') {
        std::size_t end = i;
        // A CRLF end drops its '\r' too.
        if (end > start && text[end - 1] == '\r') --end;
        hard.push_back({start, end - start});
        start = i + 1;
      }
    }
  }
  // A negative width turns word breaking off.
  if (wrapWidth < 0) return hard;
  std::vector<Line> out;
  for (Line line : hard) {
    while (font.width(std::string_view(text).substr(line.start, line.length)) > wrapWidth) {
      std::size_t cut = kNone;
      // Searches back from the end for the last space whose prefix fits; i never reaches
      // line.start, so a cut never leaves an empty first part.
      for (std::size_t i = line.start + line.length; i-- > line.start + 1;) {
        if (text[i] == ' ' && font.width(std::string_view(text).substr(line.start, i - line.start)) <= wrapWidth) {
          cut = i;
          break;
        }
      }
      // With no fitting space, the first space after the line's start is taken, so the overlong
      // word stands alone.
      if (cut == kNone) cut = text.find(' ', line.start + 1);
      // No space left in this line: the rest stays on one line, however wide.
      if (cut == kNone || cut >= line.start + line.length) break;
      out.push_back({line.start, cut - line.start});
      std::size_t next = cut;
      while (next < line.start + line.length && text[next] == ' ') ++next;
      line = Line{next, line.start + line.length - next};
    }
    out.push_back(line);
  }
  return out;
}

std::string joined(const std::string& text, const std::vector<Line>& lines) {
  // A lone line spanning the whole text is returned as it is; otherwise lines are joined with
  // '\n', without the dropped '\r's and cut spaces.
  if (lines.size() == 1 && lines[0].start == 0 && lines[0].length == text.size()) return text;
  std::string out;
  out.reserve(text.size() + lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) out += '\n';
    out.append(text, lines[i].start, lines[i].length);
  }
  return out;
}

}  // namespace

int DrawText(HDC hdc, LPCSTR text, int count, RECT* rect, UINT format) {
  Dc* dc = findDc(hdc, "DrawText");
  if (dc == nullptr || rect == nullptr) return 0;
  RealFont* font = dcFont(dc->state.font);
  if (font == nullptr) return 0;
  // A null text is empty, and a negative count reads up to the terminating nul.
  const std::string_view given = text == nullptr ? std::string_view()
                                 : count < 0     ? std::string_view(text)
                                                 : std::string_view(text, static_cast<std::size_t>(count));
  const bool noPrefix = format & DT_NOPREFIX;
  // Tabs are expanded before prefixes are stripped.
  const Shown shown = (format & DT_EXPANDTABS) ? stripPrefixes(expandTabs(given), noPrefix) : stripPrefixes(given, noPrefix);
  const bool singleLine = format & DT_SINGLELINE;
  const int wrapWidth = (format & DT_WORDBREAK) && !singleLine ? rect->right - rect->left : -1;
  const std::vector<Line> lines = splitLines(shown.text, *font, singleLine, wrapWidth);
  const int lineHeight = font->layoutMetrics().tmHeight;
  // One line height per line; an empty text still yields one line.
  const int height = lineHeight * static_cast<int>(std::max<std::size_t>(lines.size(), 1));

  // DT_CALCRECT only sets right and bottom from the widest line and the lines' height, and draws
  // nothing.
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const Line& line : lines) widest = std::max(widest, font->width(std::string_view(shown.text).substr(line.start, line.length)));
    rect->right = rect->left + widest;
    rect->bottom = rect->top + height;
    return height;
  }
  Surface* surface = dcSurface(*dc);
  if (surface == nullptr) return 0;

  int y = rect->top;
  if (singleLine && (format & DT_VCENTER)) y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
  // DT_BOTTOM is applied after DT_VCENTER, so it wins when both are set; neither moves multi-line
  // text.
  if (singleLine && (format & DT_BOTTOM)) y = rect->bottom - lineHeight;
  const RECT area = toSurfaceRect(*dc, *rect);
  // The DC's clip, cut to the rectangle unless DT_NOCLIP.
  const Drawable d{dc, surface, (format & DT_NOCLIP) ? dcClip(*dc) : dcClip(*dc, area)};
  for (const Line& line : lines) {
    const std::string_view part = std::string_view(shown.text).substr(line.start, line.length);
    const int width = font->width(part);
    int x = rect->left;
    if (format & DT_CENTER) x = rect->left + (rect->right - rect->left - width) / 2;
    // DT_RIGHT likewise wins over DT_CENTER; a line wider than the rectangle starts left of
    // rect->left.
    if (format & DT_RIGHT) x = rect->right - width;
    const std::size_t mnemonic =
        shown.mnemonic != kNone && shown.mnemonic >= line.start && shown.mnemonic < line.start + line.length ? shown.mnemonic - line.start : kNone;
    const POINT at = toSurface(*d.dc, x, y);
    drawTextLine(d, *font, at.x, at.y, part, mnemonic, d.clip);
    y += lineHeight;
  }
  logDrawText(*d.dc, joined(shown.text, lines), area);
  // Returns the text's height, not the offset the alignment gave.
  return height;
}
