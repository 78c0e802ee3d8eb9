// Drawing an edit control: the background from WM_CTLCOLOR, the visible lines with the
// selection in the highlight colours (while focused), and the caret as a bar.
#include "platform/user/controls/common.h"
#include "platform/user/controls/edit.h"

#include <algorithm>

namespace px::user::controls {

namespace {

// One run of a line, drawn in one colour pair; runs with to <= from are skipped.
struct Segment {
  std::size_t from;
  std::size_t to;
  bool selected;
};

// Splits the line into the parts before, inside and after the selection by clamping selMin and
// selMax to the line's range, so a selection that starts above or ends below still colours the
// right part. Example: line start 10, length 5, selection 12..20 gives runs 10..12, 12..15 and
// 15..15, and the last is skipped. Each run starts at the width of the text from the line start,
// so the runs abut.
void drawLine(HDC hdc, const std::string& shown, const EditLine& line, const EditState& s, bool showSelection,
              int x, int y, const FontMeasure& measure) {
  const std::size_t lo = std::clamp(s.model.selMin(), line.start, line.start + line.length);
  const std::size_t hi = std::clamp(s.model.selMax(), line.start, line.start + line.length);
  const Segment segments[] = {{line.start, lo, false}, {lo, hi, showSelection}, {hi, line.start + line.length, false}};
  const COLORREF text = GetTextColor(hdc), back = GetBkColor(hdc);
  for (const Segment& seg : segments) {
    if (seg.to <= seg.from) continue;
    const std::string_view part = std::string_view(shown).substr(seg.from, seg.to - seg.from);
    const int left = x + measure.width(std::string_view(shown).substr(line.start, seg.from - line.start));
    SetTextColor(hdc, seg.selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
    SetBkColor(hdc, seg.selected ? GetSysColor(COLOR_HIGHLIGHT) : back);
    TextOut(hdc, left, y, part.data(), static_cast<int>(part.size()));
  }
  // Puts back the DC colours, so unselected runs and later lines use the colours WM_CTLCOLOR left.
  SetTextColor(hdc, text);
  SetBkColor(hdc, back);
}

}  // namespace

void paintEdit(HWND hwnd, const EditState& s) {
  Painting paint(hwnd);
  const HDC hdc = paint.dc();
  RECT client;
  GetClientRect(hwnd, &client);
  const HBRUSH background = askCtlColor(hwnd, hdc, CTLCOLOR_EDIT);
  FillRect(hdc, &client, background);
  if (!IsWindowEnabled(hwnd)) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  const HFONT font = fontOrSystem(s.font);
  Selected useFont(hdc, font);
  SetBkMode(hdc, OPAQUE);
  FontMeasure measure(font);
  const auto lines = editLines(hwnd, s, measure);
  const std::string shown = displayText(hwnd, s);
  // Outside focus the selection is drawn like plain text unless the style has ES_NOHIDESEL.
  const bool showSelection = s.focus || (styleOf(hwnd) & ES_NOHIDESEL);
  const int height = measure.height();
  // One line more than fits whole, so a partly visible last line is drawn too.
  const std::size_t visible = static_cast<std::size_t>(visibleLineCount(hwnd, measure)) + 1;
  for (std::size_t i = s.topLine; i < lines.size() && i < s.topLine + visible; ++i) {
    const int y = kEditMargin + static_cast<int>(i - s.topLine) * height;
    drawLine(hdc, shown, lines[i], s, showSelection, kEditMargin - s.scrollX, y, measure);
  }
  // The caret bar appears only while focused and with an empty selection, and only when its line
  // is among those drawn.
  if (!s.focus || s.model.hasSelection()) return;
  const std::size_t line = lineOfChar(lines, s.model.caret());
  if (line < s.topLine || line >= s.topLine + visible) return;
  // The caret's x is the width of the shown text from its line start, shifted by the margin and
  // the horizontal scroll.
  const int x = kEditMargin - s.scrollX +
                measure.width(std::string_view(shown).substr(lines[line].start, s.model.caret() - lines[line].start));
  const int y = kEditMargin + static_cast<int>(line - s.topLine) * height;
  const HPEN pen = CreatePen(PS_SOLID, 1, GetTextColor(hdc));
  {
    Selected usePen(hdc, pen);
    MoveTo(hdc, x, y);
    LineTo(hdc, x, y + height);
  }
  // The pen is deleted only after the Selected scope has put the old pen back.
  DeleteObject(pen);
}

}  // namespace px::user::controls
