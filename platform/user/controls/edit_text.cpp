/*
 * Holds an edit control's characters, an anchor and caret selection, a character limit and one
 * level of undo, and lays text out into lines. Every edit goes through replaceSelection. It saves
 * the previous text and selection with remember() before it changes anything. The delete methods
 * only widen an empty selection by one character or a whole "\r\n" and then call replaceSelection.
 * undo swaps the current state with the saved one, so a second undo restores what the first one
 * undid. layoutLines cuts the text at hard breaks and hands each piece to wrapHardLine. lineOfChar
 * and charAtX map indices and pixels back onto those lines.
 */
#include "platform/user/controls/edit_text.h"

#include "platform/kernel/strings.h"
#include "platform/user/controls/controls.h"

#include <algorithm>

namespace px::user::controls {

void EditText::setText(std::string text) {
  text_ = std::move(text);
  anchor_ = caret_ = 0;
  undoValid_ = false;
}

void EditText::select(std::size_t anchor, std::size_t caret) {
  anchor_ = std::min(anchor, text_.size());
  caret_ = std::min(caret, text_.size());
}

void EditText::moveCaret(std::size_t to, bool extend) {
  caret_ = std::min(to, text_.size());
  if (!extend) anchor_ = caret_;
}

void EditText::remember() {
  undoText_ = text_;
  undoAnchor_ = anchor_;
  undoCaret_ = caret_;
  undoValid_ = true;
}

bool EditText::replaceSelection(std::string_view insert, bool* changed) {
  const std::size_t lo = selMin(), hi = selMax();
  const std::size_t remaining = text_.size() - (hi - lo);
  // The room is what the limit leaves once the selection is gone. Example: limit 10, text 8,
  // selection 2 gives remaining 6 and room 4, so inserting "abcdef" keeps "abcd" and returns
  // false.
  const std::size_t room = limit_ > remaining ? limit_ - remaining : 0;
  const bool fits = insert.size() <= room;
  if (!fits) insert = insert.substr(0, room);
  *changed = lo != hi || !insert.empty();
  if (*changed) {
    remember();
    text_.replace(lo, hi - lo, insert);
    anchor_ = caret_ = lo + insert.size();
  }
  return fits;
}

bool EditText::deleteBackward() {
  if (!hasSelection()) {
    if (caret_ == 0) return false;
    // A line break goes as a whole.
    const std::size_t back = caret_ >= 2 && text_.compare(caret_ - 2, 2, "\r\n") == 0 ? 2 : 1;
    anchor_ = caret_ - back;
  }
  bool changed = false;
  replaceSelection({}, &changed);
  return changed;
}

bool EditText::deleteForward() {
  if (!hasSelection()) {
    if (caret_ >= text_.size()) return false;
    // Near the end, compare sees fewer than two characters, which never equal "\r\n", so only one
    // character goes.
    const std::size_t ahead = text_.compare(caret_, 2, "\r\n") == 0 ? 2 : 1;
    anchor_ = caret_ + ahead;
  }
  bool changed = false;
  replaceSelection({}, &changed);
  return changed;
}

bool EditText::undo() {
  if (!undoValid_) return false;
  // Swapping rather than copying keeps the undone state, so a second undo brings it back.
  std::swap(text_, undoText_);
  std::swap(anchor_, undoAnchor_);
  std::swap(caret_, undoCaret_);
  anchor_ = std::min(anchor_, text_.size());
  caret_ = std::min(caret_, text_.size());
  return true;
}

std::pair<std::size_t, std::size_t> EditText::wordAt(std::size_t index) const {
  auto isWord = [this](std::size_t i) { return text_[i] != ' ' && text_[i] != '\t' && text_[i] != '\r' && text_[i] != '\n'; };
  // An index past the text counts as its end. Example: "ab cd" at index 2 (the blank) gives [0,
  // 2), the word before it, because only the backward loop moves.
  std::size_t start = std::min(index, text_.size()), end = start;
  while (start > 0 && isWord(start - 1)) --start;
  while (end < text_.size() && isWord(end)) ++end;
  return {start, end};
}

char convertTyped(char c, unsigned long style) {
  char buffer[2] = {c, 0};
  // Conversion goes through a one-character buffer because AnsiUpperBuff and AnsiLowerBuff work on
  // buffers.
  if (style & ES_UPPERCASE) AnsiUpperBuff(buffer, 1);
  if (style & ES_LOWERCASE) AnsiLowerBuff(buffer, 1);
  return buffer[0];
}

namespace {

// One hard line (no breaks inside) cut into pieces that fit `width`.
void wrapHardLine(std::string_view text, std::size_t offset, int width, const MeasureText& measure,
                  std::vector<EditLine>& out) {
  std::size_t start = 0;
  while (true) {
    const std::string_view rest = text.substr(start);
    // A width of zero or less means no wrapping, so the rest becomes one line. That also covers a
    // rest that fits, including an empty one.
    if (width <= 0 || measure(rest) <= width) {
      out.push_back({offset + start, rest.size()});
      return;
    }
    // The longest prefix that fits, then back to the last blank inside it.
    std::size_t fit = 1;
    while (fit < rest.size() && measure(rest.substr(0, fit + 1)) <= width) ++fit;
    std::size_t cut = fit;
    // The search includes the character just past the fit, so a blank right after the fitting part
    // counts. The cut falls after the blank, which stays at the end of the current line. Example:
    // "ab cd" where 4 characters fit gives "ab " and "cd". A blank at 0 is ignored and the cut
    // stays at fit.
    const std::size_t blank = rest.substr(0, fit + 1).find_last_of(' ');
    if (blank != std::string_view::npos && blank > 0) cut = blank + 1;
    out.push_back({offset + start, cut});
    start += cut;
  }
}

}  // namespace

std::vector<EditLine> layoutLines(std::string_view text, int wrapWidth, const MeasureText& measure) {
  std::vector<EditLine> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t nl = text.find('\n', start);
    std::size_t end = nl == std::string_view::npos ? text.size() : nl;
    // The "\r" of a "\r\n" is left out of the line's length; a lone "\n" has nothing to drop.
    if (end > start && nl != std::string_view::npos && text[end - 1] == '\r') --end;
    wrapHardLine(text.substr(start, end - start), start, wrapWidth, measure, lines);
    // Text that ends with a break still gets a final empty line starting at the text's end, so the
    // caret there has a line.
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return lines;
}

// Searches from the last line backwards for the first line starting at or before index. An index
// at a soft break therefore belongs to the following line, and an empty vector gives 0.
std::size_t lineOfChar(const std::vector<EditLine>& lines, std::size_t index) {
  for (std::size_t i = lines.size(); i-- > 0;)
    if (lines[i].start <= index) return i;
  return 0;
}

std::size_t charAtX(std::string_view lineText, int x, const MeasureText& measure) {
  if (x <= 0) return 0;
  int previous = 0;
  for (std::size_t i = 1; i <= lineText.size(); ++i) {
    const int w = measure(lineText.substr(0, i));
    // Returns the nearer boundary, and a tie goes to the later one. Example: prefix widths 6 and
    // 12 with x = 8 give 8-6=2 < 12-8=4, so the result is 1; with x = 9, 3 < 3 fails, so the
    // result is 2.
    if (w >= x) return (x - previous) < (w - x) ? i - 1 : i;
    previous = w;
  }
  return lineText.size();
}

}  // namespace px::user::controls
