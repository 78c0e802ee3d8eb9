// The text of an edit control apart from its window: the characters, the selection (an
// anchor and the caret end), the limit, the filters of ES_UPPERCASE/LOWERCASE/NUMBER, one
// level of undo, and the division into lines (hard breaks "\r\n", soft breaks by word wrap).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace px::user::controls {

// Windows 3.1 limits: 30,000 characters by default; EM_LIMITTEXT(0) asks for the most.
constexpr std::size_t kEditDefaultLimit = 30000;
constexpr std::size_t kEditMaximumLimit = 65535;

struct EditLine {
  std::size_t start = 0;   // index of the first character
  std::size_t length = 0;  // characters shown, without the line break
};

// The width in pixels of a run of text, as the control's font draws it.
using MeasureText = std::function<int(std::string_view)>;

class EditText {
 public:
  const std::string& text() const { return text_; }
  std::size_t length() const { return text_.size(); }
  std::size_t anchor() const { return anchor_; }
  std::size_t caret() const { return caret_; }
  std::size_t selMin() const { return std::min(anchor_, caret_); }
  std::size_t selMax() const { return std::max(anchor_, caret_); }
  bool hasSelection() const { return anchor_ != caret_; }
  std::string selectedText() const { return text_.substr(selMin(), selMax() - selMin()); }

  std::size_t limit() const { return limit_; }
  void setLimit(std::size_t chars) { limit_ = chars == 0 ? kEditMaximumLimit : chars; }

  // Whole text (WM_SETTEXT: the limit does not apply); caret and anchor at 0, undo cleared.
  void setText(std::string text);
  // Clamped to the text; `caret` is where the caret goes.
  void select(std::size_t anchor, std::size_t caret);
  void moveCaret(std::size_t to, bool extend);

  // Replaces the selection with `insert`, cut to the room the limit leaves. False when some
  // of it did not fit (EN_MAXTEXT); `changed` tells whether the text changed at all.
  bool replaceSelection(std::string_view insert, bool* changed);
  // Deletes the selection, or else the character before (backspace) or after the caret.
  bool deleteBackward();
  bool deleteForward();

  bool canUndo() const { return undoValid_; }
  bool undo();
  void forgetUndo() { undoValid_ = false; }

  // Word boundaries for double clicks: [start, end) of the word around `index`.
  std::pair<std::size_t, std::size_t> wordAt(std::size_t index) const;

 private:
  void remember();

  std::string text_;
  std::size_t anchor_ = 0;
  std::size_t caret_ = 0;
  std::size_t limit_ = kEditDefaultLimit;
  std::string undoText_;
  std::size_t undoAnchor_ = 0;
  std::size_t undoCaret_ = 0;
  bool undoValid_ = false;
};

// Characters typed into a control of `style` (ES_UPPERCASE, ES_LOWERCASE): converted.
char convertTyped(char c, unsigned long style);

// Lines of `text`: split at "\r\n" (and lone "\n"); with `wrapWidth` > 0 also at the last
// blank that lets a line fit, or inside a word longer than the width.
std::vector<EditLine> layoutLines(std::string_view text, int wrapWidth, const MeasureText& measure);
// The line holding character `index` (the last line for the end of the text).
std::size_t lineOfChar(const std::vector<EditLine>& lines, std::size_t index);
// The character of `line` nearest to pixel `x` (0 = line start).
std::size_t charAtX(std::string_view lineText, int x, const MeasureText& measure);

}  // namespace px::user::controls
