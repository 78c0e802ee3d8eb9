// The "Edit" class: single-line and multi-line edit controls. Typing, the keyboard and the
// mouse change the text and selection; EN_UPDATE then EN_CHANGE follow every change,
// WM_SETTEXT's included; EN_MAXTEXT when an insertion is cut by the limit or the width.
#include "platform/user/classes.h"
#include "platform/user/controls/combobox.h"
#include "platform/user/controls/common.h"
#include "platform/user/controls/edit.h"
#include "platform/user/controls/edit_clipboard.h"
#include "platform/user/controls/listbox.h"
#include "platform/kernel/strings.h"

#include <algorithm>
#include <cstring>

namespace px::user::controls {

namespace {

using Edits = PerWindow<EditState>;

DWORD editStyle(HWND hwnd) { return styleOf(hwnd); }

bool wordWraps(HWND hwnd) {
  const DWORD style = editStyle(hwnd);
  // Words wrap only in a multi-line edit that has neither ES_AUTOHSCROLL nor a horizontal scroll
  // bar.
  return (style & ES_MULTILINE) && !(style & (ES_AUTOHSCROLL | WS_HSCROLL));
}

int textAreaWidth(HWND hwnd) {
  RECT r;
  GetClientRect(hwnd, &r);
  // The client width less a margin on each side, and never negative when the window is narrower
  // than both margins.
  return std::max(0, static_cast<int>(r.right - r.left) - 2 * kEditMargin);
}

HFONT editFont(const EditState& s) { return fontOrSystem(s.font); }

void updateScrollBars(HWND hwnd, const EditState& s, const FontMeasure& measure) {
  if (!(editStyle(hwnd) & WS_VSCROLL)) return;
  const int lines = static_cast<int>(editLines(hwnd, s, measure).size());
  // The range runs from 0 to the last line index, and the thumb is placed at topLine.
  SetScrollRange(hwnd, SB_VERT, 0, std::max(0, lines - 1), FALSE);
  SetScrollPos(hwnd, SB_VERT, static_cast<int>(s.topLine), TRUE);
}

// Scrolls so that the caret is inside the text area.
void showCaret(HWND hwnd, EditState& s) {
  FontMeasure measure(editFont(s));
  const auto lines = editLines(hwnd, s, measure);
  const std::size_t line = lineOfChar(lines, s.model.caret());
  if (isMultiLine(hwnd)) {
    const std::size_t visible = static_cast<std::size_t>(std::max(1, visibleLineCount(hwnd, measure)));
    if (line < s.topLine) s.topLine = line;
    if (line >= s.topLine + visible) s.topLine = line - visible + 1;
    updateScrollBars(hwnd, s, measure);
  }
  if (!(editStyle(hwnd) & ES_AUTOHSCROLL)) return;
  const std::string shown = displayText(hwnd, s);
  // The caret's x is the width of its line's text from the line start up to the caret.
  const int caretX = measure.width(std::string_view(shown).substr(lines[line].start, s.model.caret() - lines[line].start));
  const int width = textAreaWidth(hwnd);
  // Scrolling jumps by a third of the width rather than by one character. For example, with width
  // 300, scrollX 0 and caretX 320, scrollX becomes 120, which puts the caret at x 200. If the
  // caret then moves back to 50, scrollX becomes max(0, -50) = 0.
  if (caretX - s.scrollX > width) s.scrollX = caretX - width + width / 3;
  if (caretX < s.scrollX) s.scrollX = std::max(0, caretX - width / 3);
}

void changed(HWND hwnd, EditState& s, bool byUser) {
  if (byUser) s.modified = true;
  showCaret(hwnd, s);
  // Keeps the window's own text, as DefWindowProc stores it, in step with the model.
  DefWindowProc(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s.model.text().c_str()));
  InvalidateRect(hwnd, nullptr, FALSE);
  // The caret is scrolled into view first, then EN_UPDATE is sent, then EN_CHANGE.
  notifyParent(hwnd, EN_UPDATE);
  notifyParent(hwnd, EN_CHANGE);
}

void selectionMoved(HWND hwnd, EditState& s) {
  showCaret(hwnd, s);
  InvalidateRect(hwnd, nullptr, FALSE);
}

// A single line without horizontal scrolling takes only what fits its width.
bool trimToWidth(HWND hwnd, EditState& s, std::size_t insertStart) {
  if (isMultiLine(hwnd) || (editStyle(hwnd) & ES_AUTOHSCROLL)) return true;
  FontMeasure measure(editFont(s));
  bool fits = true;
  // Removes the character before the caret one at a time until the text fits. It never goes below
  // insertStart, so text that was there before the insertion stays.
  while (s.model.caret() > insertStart && measure.width(displayText(hwnd, s)) > textAreaWidth(hwnd)) {
    s.model.select(s.model.caret() - 1, s.model.caret());
    bool any = false;
    s.model.replaceSelection({}, &any);
    fits = false;
  }
  return fits;
}

// Inserts at the selection; reports EN_MAXTEXT when the text was cut. False when nothing
// changed.
bool insertText(HWND hwnd, EditState& s, std::string text, bool byUser) {
  // A single-line edit keeps only what comes before the first CR or LF, so "ab\r\ncd" inserts
  // "ab".
  if (!isMultiLine(hwnd)) text = text.substr(0, text.find_first_of("\r\n"));
  const std::size_t insertStart = s.model.selMin();
  bool any = false;
  bool fits = s.model.replaceSelection(text, &any);
  // trimToWidth is evaluated before fits, so trimming runs even when the limit already cut the
  // text.
  fits = trimToWidth(hwnd, s, insertStart) && fits;
  if (!fits) notifyParent(hwnd, EN_MAXTEXT);
  if (any) changed(hwnd, s, byUser);
  return any;
}

bool readOnly(HWND hwnd) { return (editStyle(hwnd) & ES_READONLY) != 0; }

void onTyped(HWND hwnd, EditState& s, char c) {
  if (readOnly(hwnd)) return;
  const DWORD style = editStyle(hwnd);
  // With ES_NUMBER, only the digits 0 to 9 are accepted; any other character beeps and changes
  // nothing.
  if ((style & ES_NUMBER) && (c < '0' || c > '9')) {
    MessageBeep(0);
    return;
  }
  insertText(hwnd, s, std::string(1, convertTyped(c, style)), true);
}

LRESULT onChar(HWND hwnd, EditState& s, WPARAM ch) {
  switch (ch) {
    // Control codes from the Ctrl key combinations are turned into the clipboard and undo
    // messages, so they take the same path as those messages sent from outside.
    case 0x03: SendMessage(hwnd, WM_COPY, 0, 0); return 0;   // Ctrl+C
    case 0x16: SendMessage(hwnd, WM_PASTE, 0, 0); return 0;  // Ctrl+V
    case 0x18: SendMessage(hwnd, WM_CUT, 0, 0); return 0;    // Ctrl+X
    case 0x1A: SendMessage(hwnd, WM_UNDO, 0, 0); return 0;   // Ctrl+Z
    case VK_BACK:
      if (!readOnly(hwnd) && s.model.deleteBackward()) changed(hwnd, s, true);
      return 0;
    case VK_RETURN:
      if (isMultiLine(hwnd) && !readOnly(hwnd)) insertText(hwnd, s, "\r\n", true);
      return 0;
    case VK_TAB:
      if (isMultiLine(hwnd)) onTyped(hwnd, s, '\t');
      return 0;
    default:
      // Only codes from 0x20 to 0xFF are typed; other control codes are ignored.
      if (ch >= 0x20 && ch <= 0xFF) onTyped(hwnd, s, static_cast<char>(ch));
      return 0;
  }
}

// The high bit of GetKeyState is set while the key is held.
bool keyDown(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

// The character one step left or right of `from`, a line break counting as one.
std::size_t stepped(const std::string& text, std::size_t from, bool right) {
  if (right) {
    if (from >= text.size()) return text.size();
    // A CR LF pair is stepped over whole, so the caret never stops between CR and LF. For example,
    // in "a\r\nb", stepping right from 1 gives 3.
    return text.compare(from, 2, "\r\n") == 0 ? from + 2 : from + 1;
  }
  if (from == 0) return 0;
  return from >= 2 && text.compare(from - 2, 2, "\r\n") == 0 ? from - 2 : from - 1;
}

std::size_t wordStepped(const std::string& text, std::size_t from, bool right) {
  // Blanks are space, CR, LF and tab.
  auto blank = [&](std::size_t i) { return text[i] == ' ' || text[i] == '\r' || text[i] == '\n' || text[i] == '\t'; };
  std::size_t i = from;
  // Moving right skips the rest of the word and then the blanks, landing at the next word's start;
  // moving left skips blanks and then the word. For example, in "ab  cd", moving right from 0
  // gives 4.
  if (right) {
    while (i < text.size() && !blank(i)) ++i;
    while (i < text.size() && blank(i)) ++i;
  } else {
    while (i > 0 && blank(i - 1)) --i;
    while (i > 0 && !blank(i - 1)) --i;
  }
  return i;
}

// The caret moved to the same x on the line `delta` lines away.
std::size_t verticalStep(HWND hwnd, const EditState& s, int delta) {
  FontMeasure measure(editFont(s));
  const auto lines = editLines(hwnd, s, measure);
  const std::string shown = displayText(hwnd, s);
  const std::size_t line = lineOfChar(lines, s.model.caret());
  const int x = measure.width(std::string_view(shown).substr(lines[line].start, s.model.caret() - lines[line].start));
  // The target line is clamped to the first and last lines, so Up on the first line stays on it.
  const long target = std::clamp<long>(static_cast<long>(line) + delta, 0, static_cast<long>(lines.size()) - 1);
  const EditLine& to = lines[static_cast<std::size_t>(target)];
  const auto width = [&](std::string_view t) { return measure.width(t); };
  // charAtX turns the remembered x into an offset within the target line, which is then made
  // absolute by adding the line start.
  return to.start + charAtX(std::string_view(shown).substr(to.start, to.length), x, width);
}

std::size_t lineEdge(HWND hwnd, const EditState& s, bool end) {
  FontMeasure measure(editFont(s));
  const auto lines = editLines(hwnd, s, measure);
  const EditLine& line = lines[lineOfChar(lines, s.model.caret())];
  return end ? line.start + line.length : line.start;
}

// The combo box an edit belongs to; 0 for an edit of its own.
HWND comboOf(HWND hwnd) {
  const HWND parent = GetParent(hwnd);
  // Only a parent that is a combo box counts; any other parent gives 0.
  return parent && isComboBox(parent) ? parent : 0;
}

// The edit of a combo box lets the combo box take its list keys first.
bool comboTookKey(HWND hwnd, WPARAM vk) {
  const HWND combo = comboOf(hwnd);
  // A nonzero reply to kComboEditKey means the combo box consumed the key.
  return combo && SendMessage(combo, kComboEditKey, vk, 0) != 0;
}

// The keys the edit wants from the dialog: a combo box's edit also those its open list takes.
LRESULT editDialogCode(HWND hwnd, LPARAM lParam) {
  LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | (isMultiLine(hwnd) ? DLGC_WANTALLKEYS : 0);
  // Only the DLGC_WANTALLKEYS bit is taken from the combo box's answer.
  if (const HWND combo = comboOf(hwnd)) code |= SendMessage(combo, WM_GETDLGCODE, 0, lParam) & DLGC_WANTALLKEYS;
  return code;
}

LRESULT onKeyDown(HWND hwnd, EditState& s, WPARAM vk) {
  // A key the combo box took goes no further, so it neither moves the caret nor edits the text.
  if (comboTookKey(hwnd, vk)) return 0;
  const bool shift = keyDown(VK_SHIFT), ctrl = keyDown(VK_CONTROL);
  const std::string& text = s.model.text();
  const std::size_t caret = s.model.caret();
  const bool multi = isMultiLine(hwnd);
  std::size_t to = caret;
  switch (vk) {
    case VK_LEFT: to = ctrl ? wordStepped(text, caret, false) : stepped(text, caret, false); break;
    case VK_RIGHT: to = ctrl ? wordStepped(text, caret, true) : stepped(text, caret, true); break;
    // In a single-line edit, Up and Down step like Left and Right.
    case VK_UP: to = multi ? verticalStep(hwnd, s, -1) : stepped(text, caret, false); break;
    case VK_DOWN: to = multi ? verticalStep(hwnd, s, 1) : stepped(text, caret, true); break;
    // With Ctrl held, or in a single-line edit, Home and End go to the ends of the whole text
    // instead of the current line.
    case VK_HOME: to = ctrl || !multi ? 0 : lineEdge(hwnd, s, false); break;
    case VK_END: to = ctrl || !multi ? text.size() : lineEdge(hwnd, s, true); break;
    case VK_DELETE:
      // Shift+Delete cuts, Ctrl+Insert copies and Shift+Insert pastes, all through the messages.
      if (shift) {
        SendMessage(hwnd, WM_CUT, 0, 0);
      } else if (!readOnly(hwnd) && s.model.deleteForward()) {
        changed(hwnd, s, true);
      }
      return 0;
    case VK_INSERT:
      if (ctrl) SendMessage(hwnd, WM_COPY, 0, 0);
      if (shift) SendMessage(hwnd, WM_PASTE, 0, 0);
      return 0;
    default: return 0;
  }
  // Shift is passed to moveCaret so that, while it is held, the move extends the selection the
  // same way a mouse drag does.
  s.model.moveCaret(to, shift);
  selectionMoved(hwnd, s);
  return 0;
}

std::size_t charAtPoint(HWND hwnd, const EditState& s, POINT p) {
  FontMeasure measure(editFont(s));
  const auto lines = editLines(hwnd, s, measure);
  const std::string shown = displayText(hwnd, s);
  long line = static_cast<long>(s.topLine);
  // The clicked line is topLine plus the whole line heights below the top margin. For example,
  // with 16-pixel lines and p.y - kEditMargin = 35, that is topLine + 2.
  if (isMultiLine(hwnd)) line += (p.y - kEditMargin) / std::max(1, measure.height());
  line = std::clamp<long>(line, 0, static_cast<long>(lines.size()) - 1);
  const EditLine& l = lines[static_cast<std::size_t>(line)];
  const auto width = [&](std::string_view t) { return measure.width(t); };
  // The x is moved into text coordinates by removing the margin and adding the horizontal scroll.
  return l.start + charAtX(std::string_view(shown).substr(l.start, l.length), p.x - kEditMargin + s.scrollX, width);
}

LRESULT onMouse(HWND hwnd, EditState& s, UINT msg, LPARAM lParam) {
  const POINT p = mousePoint(lParam);
  switch (msg) {
    case WM_LBUTTONDOWN:
      if (GetFocus() != hwnd) SetFocus(hwnd);
      // Capture keeps mouse moves coming during a drag that leaves the window.
      SetCapture(hwnd);
      s.mouseSelecting = true;
      s.model.moveCaret(charAtPoint(hwnd, s, p), keyDown(VK_SHIFT));
      selectionMoved(hwnd, s);
      return 0;
    case WM_LBUTTONDBLCLK: {
      // A double click selects the word under the pointer.
      const auto [start, end] = s.model.wordAt(charAtPoint(hwnd, s, p));
      s.model.select(start, end);
      selectionMoved(hwnd, s);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s.mouseSelecting) {
        s.model.moveCaret(charAtPoint(hwnd, s, p), true);
        selectionMoved(hwnd, s);
      }
      return 0;
    // editProc routes only four mouse messages here, so the default case handles WM_LBUTTONUP.
    default:  // WM_LBUTTONUP
      if (s.mouseSelecting && GetCapture() == hwnd) ReleaseCapture();
      s.mouseSelecting = false;
      return 0;
  }
}

LRESULT onSetText(HWND hwnd, EditState& s, LPARAM lParam) {
  s.model.setText(textParam(lParam));
  // Set text counts as unmodified, and it shows from the top and left. Passing false to changed
  // keeps modified clear, but EN_UPDATE and EN_CHANGE are still sent.
  s.modified = false;
  s.scrollX = 0;
  s.topLine = 0;
  changed(hwnd, s, false);
  return TRUE;
}

LRESULT onSetSel(HWND hwnd, EditState& s, WPARAM noScroll, LPARAM lParam) {
  const WORD start = LOWORD(lParam), end = HIWORD(lParam);
  // A start of 0xFFFF removes the selection; 0 with 0xFFFF selects everything; an end of 0xFFFF
  // runs to the end of the text. For example, MAKELONG(2, 5) selects 2 to 5.
  if (start == 0xFFFF) {
    s.model.moveCaret(s.model.caret(), false);  // no selection, the caret stays
  } else if (start == 0 && end == 0xFFFF) {
    s.model.select(0, s.model.length());
  } else {
    s.model.select(start, end == 0xFFFF ? s.model.length() : end);
  }
  // A nonzero wParam repaints without scrolling the caret into view.
  if (noScroll)
    InvalidateRect(hwnd, nullptr, FALSE);
  else
    selectionMoved(hwnd, s);
  return TRUE;
}

LRESULT lineIndex(HWND hwnd, const EditState& s, WPARAM wLine) {
  FontMeasure measure(editFont(s));
  const auto lines = editLines(hwnd, s, measure);
  // The 16-bit cast makes 0xFFFF read as -1, which means the caret's line; a line past the last
  // one gives -1.
  const int line = static_cast<std::int16_t>(wLine);
  if (line < 0) return static_cast<LRESULT>(lines[lineOfChar(lines, s.model.caret())].start);
  if (static_cast<std::size_t>(line) >= lines.size()) return -1;
  return static_cast<LRESULT>(lines[static_cast<std::size_t>(line)].start);
}

LRESULT lineLength(HWND hwnd, const EditState& s, WPARAM wIndex) {
  FontMeasure measure(editFont(s));
  const auto lines = editLines(hwnd, s, measure);
  const int index = static_cast<std::int16_t>(wIndex);
  // A non-negative wParam is a character index, and the result is the length of the line holding
  // it.
  if (index >= 0) return static_cast<LRESULT>(lines[lineOfChar(lines, static_cast<std::size_t>(index))].length);
  // -1: the characters not selected on the lines the selection touches.
  const EditLine& first = lines[lineOfChar(lines, s.model.selMin())];
  const EditLine& last = lines[lineOfChar(lines, s.model.selMax())];
  // For example, with the line "hello" and the selection 1 to 3, the result is (1 - 0) + (0 + 5 -
  // 3) = 3.
  return static_cast<LRESULT>((s.model.selMin() - first.start) + (last.start + last.length - s.model.selMax()));
}

LRESULT getLine(HWND hwnd, const EditState& s, WPARAM wLine, LPARAM buffer) {
  auto* out = reinterpret_cast<char*>(buffer);
  if (!out) return 0;
  WORD room = 0;
  // The first WORD of the caller's buffer holds its capacity, and the copied line overwrites it.
  std::memcpy(&room, out, sizeof room);
  FontMeasure measure(editFont(s));
  const auto lines = editLines(hwnd, s, measure);
  const std::size_t line = isMultiLine(hwnd) ? wLine : 0;
  if (line >= lines.size()) return 0;
  const std::size_t n = std::min<std::size_t>(lines[line].length, room);
  std::memcpy(out, s.model.text().data() + lines[line].start, n);  // no terminating NUL
  return static_cast<LRESULT>(n);
}

LRESULT lineFromChar(HWND hwnd, const EditState& s, WPARAM wIndex) {
  FontMeasure measure(editFont(s));
  const auto lines = editLines(hwnd, s, measure);
  const int index = static_cast<std::int16_t>(wIndex);
  // A negative index gives the line holding the start of the selection.
  return static_cast<LRESULT>(lineOfChar(lines, index < 0 ? s.model.selMin() : static_cast<std::size_t>(index)));
}

LRESULT onScroll(HWND hwnd, EditState& s, WPARAM code, LPARAM lParam) {
  FontMeasure measure(editFont(s));
  const long count = static_cast<long>(editLines(hwnd, s, measure).size());
  const long page = std::max(1, visibleLineCount(hwnd, measure));
  long top = static_cast<long>(s.topLine);
  switch (code) {
    case SB_LINEUP: --top; break;
    case SB_LINEDOWN: ++top; break;
    case SB_PAGEUP: top -= page; break;
    case SB_PAGEDOWN: top += page; break;
    case SB_THUMBTRACK:
    // The thumb position is the sign-extended low word of lParam.
    case SB_THUMBPOSITION: top = static_cast<std::int16_t>(LOWORD(lParam)); break;
    case SB_TOP: top = 0; break;
    case SB_BOTTOM: top = count - 1; break;
    default: return 0;
  }
  // topLine is clamped to the range from 0 to the last line, so paging past either end stops
  // there.
  s.topLine = static_cast<std::size_t>(std::clamp<long>(top, 0, std::max(0L, count - 1)));
  updateScrollBars(hwnd, s, measure);
  InvalidateRect(hwnd, nullptr, FALSE);
  return 0;
}

void setStyleBit(HWND hwnd, DWORD bit, bool on) {
  const DWORD style = styleOf(hwnd);
  // Changes one style bit and leaves the other bits as they were.
  SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(on ? style | bit : style & ~bit));
}

LRESULT onFocus(HWND hwnd, EditState& s, bool gained) {
  s.focus = gained;
  // Losing focus in the middle of a drag ends the drag and releases the capture.
  if (!gained && s.mouseSelecting) {
    s.mouseSelecting = false;
    if (GetCapture() == hwnd) ReleaseCapture();
  }
  InvalidateRect(hwnd, nullptr, FALSE);
  notifyParent(hwnd, gained ? EN_SETFOCUS : EN_KILLFOCUS);
  return 0;
}

LRESULT onCreate(HWND hwnd, EditState& s, LPARAM lParam) {
  const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
  // The initial text comes from the window name given at creation.
  if (cs) s.model.setText(textParam(reinterpret_cast<LPARAM>(cs->lpszName)));
  // Passes WM_NCCREATE to DefWindowProc with the same lParam and returns its result.
  return DefWindowProc(hwnd, WM_NCCREATE, 0, lParam);
}

// Editing messages (EM_*) and the clipboard ones.
LRESULT editMessage(HWND hwnd, EditState& s, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    // The selection is returned packed as two words: the start in the low word and the end in the
    // high word.
    case EM_GETSEL: return MAKELONG(static_cast<WORD>(s.model.selMin()), static_cast<WORD>(s.model.selMax()));
    case EM_SETSEL: return onSetSel(hwnd, s, wParam, lParam);
    case EM_REPLACESEL: insertText(hwnd, s, textParam(lParam), true); return 0;
    case EM_GETMODIFY: return s.modified ? TRUE : FALSE;
    case EM_SETMODIFY: s.modified = wParam != 0; return 0;
    case EM_LIMITTEXT: s.model.setLimit(wParam); return 0;
    case EM_GETLINECOUNT: {
      FontMeasure measure(editFont(s));
      return static_cast<LRESULT>(editLines(hwnd, s, measure).size());
    }
    case EM_LINEINDEX: return lineIndex(hwnd, s, wParam);
    case EM_LINELENGTH: return lineLength(hwnd, s, wParam);
    case EM_GETLINE: return getLine(hwnd, s, wParam, lParam);
    case EM_LINEFROMCHAR: return lineFromChar(hwnd, s, wParam);
    case EM_GETFIRSTVISIBLELINE: return static_cast<LRESULT>(s.topLine);
    case EM_LINESCROLL:
      s.topLine = static_cast<std::size_t>(std::max(0L, static_cast<long>(s.topLine) + static_cast<std::int16_t>(LOWORD(lParam))));
      InvalidateRect(hwnd, nullptr, FALSE);
      return TRUE;
    case EM_CANUNDO: return s.model.canUndo() ? TRUE : FALSE;
    case EM_UNDO:
    case WM_UNDO:
      // Returns FALSE when there is nothing to undo. A successful undo counts as a user change, so
      // it sets modified.
      if (!s.model.undo()) return FALSE;
      changed(hwnd, s, true);
      return TRUE;
    case EM_EMPTYUNDOBUFFER: s.model.forgetUndo(); return 0;
    case EM_SETREADONLY: setStyleBit(hwnd, ES_READONLY, wParam != 0); return TRUE;
    case EM_SETPASSWORDCHAR:
      s.passwordChar = static_cast<char>(wParam);
      setStyleBit(hwnd, ES_PASSWORD, wParam != 0);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    // The character is reported only while ES_PASSWORD is set; otherwise the result is 0.
    case EM_GETPASSWORDCHAR: return (editStyle(hwnd) & ES_PASSWORD) ? static_cast<BYTE>(s.passwordChar) : 0;
    case EM_GETRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (r) {
        GetClientRect(hwnd, r);
        // The rectangle is inset by kEditMargin, the same margin the layout and hit testing use.
        InflateRect(r, -kEditMargin, -kEditMargin);
      }
      return 0;
    }
    case EM_SETTABSTOPS: return TRUE;
    case WM_COPY: copySelection(hwnd, s.model); return 0;
    case WM_CUT:
    case WM_CLEAR:
      // Cut and clear need a selection and a writable edit. Inserting empty text then deletes the
      // selection and sends the change notifications.
      if (readOnly(hwnd) || !s.model.hasSelection()) return 0;
      if (msg == WM_CUT) copySelection(hwnd, s.model);
      insertText(hwnd, s, {}, true);
      return 0;
    case WM_PASTE:
      if (!readOnly(hwnd)) {
        std::string text;
        if (clipboardText(hwnd, &text)) insertText(hwnd, s, text, true);
      }
      return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

LRESULT editProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The state is made on WM_NCCREATE. Messages for a window without state fall through to
  // DefWindowProc.
  if (msg == WM_NCCREATE) return onCreate(hwnd, Edits::get().make(hwnd), lParam);
  EditState* s = Edits::get().find(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    // WM_NCDESTROY drops the state, so any later message falls through to DefWindowProc.
    case WM_NCDESTROY: Edits::get().drop(hwnd); return 0;
    case WM_PAINT: paintEdit(hwnd, *s); return 0;
    // Returning 1 skips the default erase and leaves all drawing to WM_PAINT.
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: return editDialogCode(hwnd, lParam);
    case WM_SETTEXT: return onSetText(hwnd, *s, lParam);
    case WM_GETTEXT: return copyOut(s->model.text(), wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(s->model.length());
    case WM_CHAR: return onChar(hwnd, *s, wParam);
    case WM_KEYDOWN: return onKeyDown(hwnd, *s, wParam);
    case WM_SYSKEYDOWN:
      // Alt+Down and Alt+Up in a combo box's edit drop or close its list.
      if ((wParam == VK_DOWN || wParam == VK_UP) && comboTookKey(hwnd, VK_F4)) return 0;
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: return onMouse(hwnd, *s, msg, lParam);
    case WM_SETFOCUS: return onFocus(hwnd, *s, true);
    case WM_KILLFOCUS: return onFocus(hwnd, *s, false);
    case WM_CANCELMODE:
      if (s->mouseSelecting && GetCapture() == hwnd) ReleaseCapture();
      s->mouseSelecting = false;
      return 0;
    case WM_ENABLE:
    case WM_SIZE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    case WM_VSCROLL: return onScroll(hwnd, *s, wParam, lParam);
    case WM_SETFONT:
      s->font = static_cast<HFONT>(wParam);
      // The low word of lParam is the redraw flag.
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_GETFONT: return s->font;
    default: return editMessage(hwnd, *s, msg, wParam, lParam);
  }
}

}  // namespace

bool isMultiLine(HWND hwnd) { return (styleOf(hwnd) & ES_MULTILINE) != 0; }

std::string displayText(HWND hwnd, const EditState& s) {
  // Only a single-line edit is masked; a multi-line edit with ES_PASSWORD shows its real text.
  if (!(styleOf(hwnd) & ES_PASSWORD) || isMultiLine(hwnd)) return s.model.text();
  return std::string(s.model.length(), s.passwordChar);
}

std::vector<EditLine> editLines(HWND hwnd, const EditState& s, const FontMeasure& measure) {
  const std::string shown = displayText(hwnd, s);
  // A single-line edit is one line spanning the whole shown text.
  if (!isMultiLine(hwnd)) return {EditLine{0, shown.size()}};
  // The width passed to layoutLines is 0 when words don't wrap.
  const int wrap = wordWraps(hwnd) ? textAreaWidth(hwnd) : 0;
  return layoutLines(shown, wrap, [&](std::string_view t) { return measure.width(t); });
}

int visibleLineCount(HWND hwnd, const FontMeasure& measure) {
  RECT r;
  GetClientRect(hwnd, &r);
  // At least 1. For example, 96 usable pixels at 16-pixel lines gives 6.
  return std::max(1, static_cast<int>(r.bottom - r.top - 2 * kEditMargin) / std::max(1, measure.height()));
}

void registerEdit() {
  WNDCLASS wc;
  // CS_DBLCLKS is what makes WM_LBUTTONDBLCLK reach editProc, so double clicks can select words.
  wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
  wc.lpfnWndProc = editProc;
  wc.cbWndExtra = 6;
  wc.hCursor = LoadCursor(0, MAKEINTRESOURCE(IDC_IBEAM));
  wc.lpszClassName = "Edit";
  registerSystemClass(wc);
}

}  // namespace px::user::controls
