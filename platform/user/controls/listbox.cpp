// The "ListBox" class: sorted (lstrcmpi order) and unsorted lists, single, multiple and
// extended selection, owner-drawn fixed-height items, tab stops, a text capacity that makes
// LB_ERRSPACE and LBN_ERRSPACE reachable, and selection by keyboard and mouse.
#include "platform/kernel/strings.h"
#include "platform/user/classes.h"
#include "platform/user/controls/common.h"
#include "platform/user/controls/draw.h"
#include "platform/user/controls/listbox.h"

#include <algorithm>
#include <cstring>

namespace px::user::controls {

namespace {

using Lists = PerWindow<ListState>;

// A capacity kept in per-machine state and shared by every list. Each list's textBytes must stay
// within it.
struct Capacity {
  std::size_t bytes = px::user::kDefaultListBoxCapacityBytes;
};

DWORD listStyle(HWND hwnd) { return styleOf(hwnd); }
bool ownerDrawn(HWND hwnd) { return (listStyle(hwnd) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
// Items keep strings unless the list is owner-drawn without LBS_HASSTRINGS; then the item's 32-bit
// value stands in for the text.
bool hasStrings(HWND hwnd) { return !ownerDrawn(hwnd) || (listStyle(hwnd) & LBS_HASSTRINGS); }
bool extendedSel(HWND hwnd) { return (listStyle(hwnd) & LBS_EXTENDEDSEL) != 0; }
int count(const ListState& s) { return static_cast<int>(s.items.size()); }
bool valid(const ListState& s, int index) { return index >= 0 && index < count(s); }

// While redraw is off (WM_SETREDRAW false or LBS_NOREDRAW), changes are made without repainting.
// Turning redraw back on invalidates the whole window.
void invalidate(HWND hwnd, const ListState& s) {
  if (s.redraw) InvalidateRect(hwnd, nullptr, TRUE);
}

int clientWidth(HWND hwnd) {
  RECT r;
  GetClientRect(hwnd, &r);
  return r.right;
}

// The vertical range is how many items can scroll out above: 20 items with 8 visible give 0..12.
// The horizontal range is the extent beyond the client width. Neither changes while redraw is off.
void updateScrollBar(HWND hwnd, const ListState& s) {
  if (!s.redraw) return;
  if (listStyle(hwnd) & WS_VSCROLL) {
    SetScrollRange(hwnd, SB_VERT, 0, std::max(0, count(s) - visibleItems(hwnd, s)), FALSE);
    SetScrollPos(hwnd, SB_VERT, s.top, TRUE);
  }
  if (listStyle(hwnd) & WS_HSCROLL) {
    SetScrollRange(hwnd, SB_HORZ, 0, std::max(0, s.horizontalExtent - clientWidth(hwnd)), FALSE);
    SetScrollPos(hwnd, SB_HORZ, s.scrollX, TRUE);
  }
}

// Horizontal scrolling over LB_SETHORIZONTALEXTENT, by 8 pixels a line and a client width a
// page.
LRESULT onHorizontalScroll(HWND hwnd, ListState& s, WPARAM code, LPARAM lParam) {
  constexpr int kLine = 8;
  const int page = std::max(1, clientWidth(hwnd));
  int x = s.scrollX;
  switch (code) {
    case SB_LINELEFT: x -= kLine; break;
    case SB_LINERIGHT: x += kLine; break;
    case SB_PAGELEFT: x -= page; break;
    case SB_PAGERIGHT: x += page; break;
    case SB_THUMBTRACK:
    // The thumb position is read as the signed low word of lParam.
    case SB_THUMBPOSITION: x = static_cast<std::int16_t>(LOWORD(lParam)); break;
    case SB_LEFT: x = 0; break;
    case SB_RIGHT: x = s.horizontalExtent; break;
    default: return 0;
  }
  // Example: extent 500 and client width 200 limit x to 0..300, so SB_RIGHT lands at 300.
  x = std::clamp(x, 0, std::max(0, s.horizontalExtent - page));
  if (x == s.scrollX) return 0;
  s.scrollX = x;
  updateScrollBar(hwnd, s);
  invalidate(hwnd, s);
  return 0;
}

// A list inside a combo box reports only selection changes and out-of-space, and only to the
// combo. Other lists always tell the parent about errors and focus, and about the rest only with
// LBS_NOTIFY.
void notify(HWND hwnd, const ListState& s, WORD code) {
  if (s.combo) {
    if (code == LBN_SELCHANGE) SendMessage(s.combo, kListSelChanged, 0, 0);
    if (code == LBN_ERRSPACE) notifyParent(s.combo, CBN_ERRSPACE);
    return;
  }
  const bool always = code == LBN_ERRSPACE || code == LBN_SETFOCUS || code == LBN_KILLFOCUS;
  if (always || (listStyle(hwnd) & LBS_NOTIFY)) notifyParent(hwnd, code);
}

// An item counts its text plus a terminating zero, so an item without text still costs one byte.
std::size_t textBytesOf(const ListItem& item) { return item.text.size() + 1; }

// The text an item is given: a copy of the string, or for owner-drawn items without strings
// the 32-bit value itself.
ListItem itemFrom(HWND hwnd, LPARAM lParam) {
  ListItem item;
  if (hasStrings(hwnd))
    item.text = textParam(lParam);
  else
    item.data = static_cast<DWORD>(lParam);
  return item;
}

LRESULT insertAt(HWND hwnd, ListState& s, int index, ListItem item) {
  // Over capacity, nothing is inserted: LBN_ERRSPACE goes out and LB_ERRSPACE comes back.
  if (s.textBytes + textBytesOf(item) > listBoxCapacity()) {
    notify(hwnd, s, LBN_ERRSPACE);
    return LB_ERRSPACE;
  }
  s.textBytes += textBytesOf(item);
  s.items.insert(s.items.begin() + index, std::move(item));
  // Caret and anchor at or after the insert point move down one, so they still name the same item;
  // -1 stays -1.
  if (s.caret >= index) ++s.caret;
  if (s.anchor >= index) ++s.anchor;
  updateScrollBar(hwnd, s);
  invalidate(hwnd, s);
  return index;
}

// Sorted lists put a new string after the strings that compare equal to it.
int sortedPosition(const ListState& s, const std::string& text) {
  int i = 0;
  while (i < count(s) && lstrcmpi(s.items[static_cast<std::size_t>(i)].text.c_str(), text.c_str()) <= 0) ++i;
  return i;
}

LRESULT addString(HWND hwnd, ListState& s, LPARAM lParam) {
  ListItem item = itemFrom(hwnd, lParam);
  // Only lists that keep strings are sorted; value-only items are always appended.
  const bool sorted = (listStyle(hwnd) & LBS_SORT) && hasStrings(hwnd);
  const int at = sorted ? sortedPosition(s, item.text) : count(s);
  return insertAt(hwnd, s, at, std::move(item));
}

LRESULT insertString(HWND hwnd, ListState& s, WPARAM wIndex, LPARAM lParam) {
  // wParam is a signed 16-bit index, so 0xFFFF means -1 and appends at the end.
  int index = static_cast<std::int16_t>(wIndex);
  if (index == -1) index = count(s);
  if (index < 0 || index > count(s)) return LB_ERR;
  return insertAt(hwnd, s, index, itemFrom(hwnd, lParam));
}

void sendDeleteItem(HWND hwnd, const ListState& s, int index) {
  // WM_DELETEITEM goes only to the parent of an owner-drawn list that is not inside a combo box.
  if (!ownerDrawn(hwnd) || s.combo) return;
  DELETEITEMSTRUCT d;
  d.CtlType = ODT_LISTBOX;
  d.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
  d.itemID = static_cast<UINT>(index);
  d.hwndItem = hwnd;
  d.itemData = s.items[static_cast<std::size_t>(index)].data;
  SendMessage(GetParent(hwnd), WM_DELETEITEM, static_cast<WPARAM>(d.CtlID), reinterpret_cast<LPARAM>(&d));
}

LRESULT deleteString(HWND hwnd, ListState& s, WPARAM wIndex) {
  const int index = static_cast<std::int16_t>(wIndex);
  if (!valid(s, index)) return LB_ERR;
  // The parent hears of the item before it is erased, while its data is still there.
  sendDeleteItem(hwnd, s, index);
  s.textBytes -= textBytesOf(s.items[static_cast<std::size_t>(index)]);
  s.items.erase(s.items.begin() + index);
  // Indices past the removed item move up one. An index on the removed item becomes -1 in
  // single-selection lists. In multi-select lists it stays, limited to the new last item, which
  // gives -1 once the list is empty.
  auto shift = [&](int& i) {
    if (i > index) --i;
    else if (i == index) i = isMultiSelect(hwnd) ? std::min(i, count(s) - 1) : -1;
  };
  shift(s.caret);
  shift(s.anchor);
  // Keeps top within the remaining items; an empty list gives 0.
  s.top = std::clamp(s.top, 0, std::max(0, count(s) - 1));
  updateScrollBar(hwnd, s);
  invalidate(hwnd, s);
  return count(s);
}

void resetContent(HWND hwnd, ListState& s) {
  // Each owner-drawn item is announced to the parent before all of them go at once.
  for (int i = 0; i < count(s); ++i) sendDeleteItem(hwnd, s, i);
  s.items.clear();
  s.textBytes = 0;
  s.caret = s.anchor = -1;
  s.top = 0;
  updateScrollBar(hwnd, s);
  invalidate(hwnd, s);
}

// The caller's buffer must hold the text plus its zero, or 4 bytes for lists without strings.
// Those lists get the item value copied and its size returned. Others get the text and its length
// without the zero.
LRESULT getText(HWND hwnd, const ListState& s, WPARAM wIndex, LPARAM buffer) {
  const int index = static_cast<std::int16_t>(wIndex);
  if (!valid(s, index) || !buffer) return LB_ERR;
  const ListItem& item = s.items[static_cast<std::size_t>(index)];
  if (!hasStrings(hwnd)) {
    std::memcpy(reinterpret_cast<void*>(buffer), &item.data, sizeof item.data);
    return sizeof item.data;
  }
  std::memcpy(reinterpret_cast<char*>(buffer), item.text.c_str(), item.text.size() + 1);
  return static_cast<LRESULT>(item.text.size());
}

// LB_FINDSTRING (prefix) and LB_FINDSTRINGEXACT: case-insensitive, from the item after
// `start` round to `start` itself; -1 searches from the top.
LRESULT findString(HWND hwnd, const ListState& s, WPARAM wStart, LPARAM lParam, bool exact) {
  if (count(s) == 0) return LB_ERR;
  const int start = static_cast<std::int16_t>(wStart);
  // An invalid start, including -1, searches from 0. Otherwise the search wraps from the next
  // item: 5 items with start 3 examine 4, 0, 1, 2, 3.
  const int first = valid(s, start) ? start + 1 : 0;
  for (int n = 0; n < count(s); ++n) {
    const ListItem& item = s.items[static_cast<std::size_t>((first + n) % count(s))];
    bool match;
    if (!hasStrings(hwnd)) {
      match = item.data == static_cast<DWORD>(lParam);
    } else {
      const std::string wanted = textParam(lParam);
      // For a prefix match the item is cut to the wanted length before lstrcmpi, so an empty
      // string matches the first item examined. Lists without strings compare values only, for
      // both kinds of search.
      const std::string candidate = exact ? item.text : item.text.substr(0, wanted.size());
      match = lstrcmpi(candidate.c_str(), wanted.c_str()) == 0;
    }
    if (match) return (first + n) % count(s);
  }
  return LB_ERR;
}

void clearSelection(ListState& s) {
  for (ListItem& item : s.items) item.selected = false;
}

// Single-selection lists only. An invalid index, including -1, clears the selection and the caret
// and returns LB_ERR.
LRESULT setCurSel(HWND hwnd, ListState& s, WPARAM wIndex) {
  if (isMultiSelect(hwnd)) return LB_ERR;
  const int index = static_cast<std::int16_t>(wIndex);
  clearSelection(s);
  if (!valid(s, index)) {
    s.caret = -1;
    invalidate(hwnd, s);
    return LB_ERR;
  }
  s.items[static_cast<std::size_t>(index)].selected = true;
  s.caret = s.anchor = index;
  showItem(hwnd, s, index);
  invalidate(hwnd, s);
  return index;
}

LRESULT getCurSel(HWND hwnd, const ListState& s) {
  // A multi-select list returns its caret item whether or not it is selected; a single-selection
  // list returns the caret only if that item is selected.
  if (isMultiSelect(hwnd)) return s.caret;
  return valid(s, s.caret) && s.items[static_cast<std::size_t>(s.caret)].selected ? s.caret : LB_ERR;
}

LRESULT setSel(HWND hwnd, ListState& s, WPARAM select, LPARAM lParam) {
  if (!isMultiSelect(hwnd)) return LB_ERR;
  // The index is the signed low word of lParam; -1 sets or clears every item and leaves the caret
  // alone.
  const int index = static_cast<std::int16_t>(LOWORD(lParam));
  if (index == -1) {
    for (ListItem& item : s.items) item.selected = select != 0;
  } else if (valid(s, index)) {
    s.items[static_cast<std::size_t>(index)].selected = select != 0;
    s.caret = index;
  } else {
    return LB_ERR;
  }
  invalidate(hwnd, s);
  return LB_OKAY;
}

LRESULT selItemRange(HWND hwnd, ListState& s, WPARAM select, LPARAM lParam) {
  if (!isMultiSelect(hwnd)) return LB_ERR;
  // The low and high words are the first and last items, inclusive, limited to the list; a first
  // past last selects nothing.
  const int first = std::max(0, static_cast<int>(LOWORD(lParam)));
  const int last = std::min(count(s) - 1, static_cast<int>(HIWORD(lParam)));
  for (int i = first; i <= last; ++i) s.items[static_cast<std::size_t>(i)].selected = select != 0;
  invalidate(hwnd, s);
  return LB_OKAY;
}

LRESULT selCount(HWND hwnd, const ListState& s) {
  if (!isMultiSelect(hwnd)) return LB_ERR;
  return std::count_if(s.items.begin(), s.items.end(), [](const ListItem& i) { return i.selected; });
}

LRESULT selItems(HWND hwnd, const ListState& s, WPARAM max, LPARAM lParam) {
  if (!isMultiSelect(hwnd) || !lParam) return LB_ERR;
  auto* out = reinterpret_cast<int*>(lParam);
  int n = 0;
  // Writes at most max indices, in ascending order, and returns how many.
  for (int i = 0; i < count(s) && n < static_cast<int>(max); ++i)
    if (s.items[static_cast<std::size_t>(i)].selected) out[n++] = i;
  return n;
}

LRESULT selectString(HWND hwnd, ListState& s, WPARAM start, LPARAM lParam) {
  const LRESULT found = findString(hwnd, s, start, lParam, false);
  if (found == LB_ERR) return LB_ERR;
  // Only single-selection lists change selection here; a multi-select list answers LB_ERR even
  // when a match exists.
  if (isMultiSelect(hwnd)) return LB_ERR;
  setCurSel(hwnd, s, static_cast<WPARAM>(found));
  return found;
}

LRESULT itemRect(HWND hwnd, const ListState& s, WPARAM wIndex, LPARAM lParam) {
  const int index = static_cast<std::int16_t>(wIndex);
  auto* r = reinterpret_cast<RECT*>(lParam);
  // Index 0 of an empty list is accepted and gives the first row. Rows above top get negative
  // tops: item height 16, top 3 and index 1 give top -32.
  if (!r || (!valid(s, index) && !(index == 0 && s.items.empty()))) return LB_ERR;
  RECT client;
  GetClientRect(hwnd, &client);
  r->left = 0;
  r->right = client.right;
  r->top = (index - s.top) * s.itemHeight;
  r->bottom = r->top + s.itemHeight;
  return LB_OKAY;
}

void setTop(HWND hwnd, ListState& s, int top) {
  // top is limited so the last page stays full: 20 items with 8 visible allow at most 12.
  const int maxTop = std::max(0, count(s) - visibleItems(hwnd, s));
  top = std::clamp(top, 0, maxTop);
  if (top == s.top) return;
  s.top = top;
  updateScrollBar(hwnd, s);
  invalidate(hwnd, s);
}

// The selection after the caret moved to `index` by keyboard or mouse.
void selectByUser(HWND hwnd, ListState& s, int index, bool shift, bool ctrl, bool toggle) {
  if (!valid(s, index)) return;
  // A copy of the items taken before any change, used below to see whether the selection really
  // changed.
  const std::vector<ListItem> before = s.items;
  const DWORD style = listStyle(hwnd);
  // In multiple selection only a toggle flips the item. In extended selection, shift selects from
  // the anchor to the index (with ctrl, the others stay), ctrl moves the anchor and flips on a
  // toggle, and a plain move selects one item. Single selection selects just the item.
  if (style & LBS_MULTIPLESEL) {
    if (toggle) s.items[static_cast<std::size_t>(index)].selected = !s.items[static_cast<std::size_t>(index)].selected;
  } else if (style & LBS_EXTENDEDSEL) {
    if (shift && valid(s, s.anchor)) {
      if (!ctrl) clearSelection(s);
      for (int i = std::min(s.anchor, index); i <= std::max(s.anchor, index); ++i) s.items[static_cast<std::size_t>(i)].selected = true;
    } else if (ctrl) {
      if (toggle) s.items[static_cast<std::size_t>(index)].selected = !s.items[static_cast<std::size_t>(index)].selected;
      s.anchor = index;
    } else {
      clearSelection(s);
      s.items[static_cast<std::size_t>(index)].selected = true;
      s.anchor = index;
    }
  } else {
    clearSelection(s);
    s.items[static_cast<std::size_t>(index)].selected = true;
  }
  const bool caretMoved = s.caret != index;
  s.caret = index;
  showItem(hwnd, s, index);
  bool changed = false;
  // Repaints when the selection or caret moved, but sends LBN_SELCHANGE only on a real selection
  // change.
  for (std::size_t i = 0; i < s.items.size(); ++i) changed |= before[i].selected != s.items[i].selected;
  if (changed || caretMoved) invalidate(hwnd, s);
  if (changed) notify(hwnd, s, LBN_SELCHANGE);
}

// The high bit of GetKeyState is set while the key is down.
bool keyDown(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

int firstStartingWith(const ListState& s, char c, int after) {
  for (int n = 1; n <= count(s); ++n) {
    // Starts just after `after` and wraps; `after` of -1 starts at 0. First characters are
    // compared case-insensitively through one-character strings, so empty items never match.
    const int i = (after + n + count(s)) % count(s);
    const std::string& t = s.items[static_cast<std::size_t>(i)].text;
    char a[2] = {t.empty() ? '\0' : t[0], 0}, b[2] = {c, 0};
    if (!t.empty() && lstrcmpi(a, b) == 0) return i;
  }
  return -1;
}

LRESULT onKeyDown(HWND hwnd, ListState& s, WPARAM vk) {
  if ((listStyle(hwnd) & LBS_WANTKEYBOARDINPUT) && !s.combo) {
    // The caret index is packed into the high word and the list handle into the low word. An
    // answer of -2 means the parent handled the key, and 0 or more names an item to select. Any
    // other answer falls through to the list's own handling.
    const LRESULT r = SendMessage(GetParent(hwnd), WM_VKEYTOITEM, vk, MAKELONG(hwnd, static_cast<WORD>(s.caret)));
    if (r == -2) return 0;
    if (r >= 0) {
      selectByUser(hwnd, s, static_cast<int>(r), false, false, false);
      return 0;
    }
  }
  // A page is one less than the visible items, at least 1, so one item stays in view across a page
  // move.
  const int page = std::max(1, visibleItems(hwnd, s) - 1);
  int to = s.caret;
  switch (vk) {
    case VK_UP: to = s.caret - 1; break;
    case VK_DOWN: to = s.caret + 1; break;
    case VK_PRIOR: to = s.caret - page; break;
    case VK_NEXT: to = s.caret + page; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = count(s) - 1; break;
    case VK_SPACE:
      // Space toggles the caret item in multi-select lists; a caret of -1 acts on item 0.
      if (isMultiSelect(hwnd)) selectByUser(hwnd, s, std::max(0, s.caret), false, true, true);
      return 0;
    case VK_RETURN:
      if (s.combo) SendMessage(s.combo, kListPicked, kPickItem, 0);
      return 0;
    case VK_ESCAPE:
      if (s.combo) SendMessage(s.combo, kListPicked, kPickCancel, 0);
      return 0;
    default: return 0;
  }
  if (count(s) == 0) return 0;
  to = std::clamp(to, 0, count(s) - 1);
  // In LBS_MULTIPLESEL lists, arrow and page keys move only the caret; space does the selecting.
  if (listStyle(hwnd) & LBS_MULTIPLESEL) {
    s.caret = to;
    showItem(hwnd, s, to);
    invalidate(hwnd, s);
    return 0;
  }
  selectByUser(hwnd, s, to, keyDown(VK_SHIFT), keyDown(VK_CONTROL), false);
  return 0;
}

LRESULT onChar(HWND hwnd, ListState& s, WPARAM ch) {
  // Control characters and lists without strings are ignored.
  if (ch < 0x20 || !hasStrings(hwnd)) return 0;
  const int to = firstStartingWith(s, static_cast<char>(ch), s.caret);
  if (to >= 0) selectByUser(hwnd, s, to, false, false, isMultiSelect(hwnd) && !extendedSel(hwnd) ? false : false);
  return 0;
}

// Rounds toward minus infinity, so points above the client map to rows above top. With height 16,
// y = -1 and y = -16 give top-1, and y = -17 gives top-2.
int itemAtPoint(const ListState& s, POINT p) { return s.top + (p.y < 0 ? -1 - (-p.y - 1) / s.itemHeight : p.y / s.itemHeight); }

LRESULT onMouse(HWND hwnd, ListState& s, UINT msg, LPARAM lParam) {
  const POINT p = mousePoint(lParam);
  RECT client;
  GetClientRect(hwnd, &client);
  // The clamped index serves drags. Presses and double clicks also check that the unclamped point
  // lies on a real item.
  const int index = std::clamp(itemAtPoint(s, p), 0, std::max(0, count(s) - 1));
  const bool insideClient = PtInRect(&client, p) != FALSE;
  switch (msg) {
    case WM_LBUTTONDOWN:
      // A press outside a dropped combo list cancels the drop.
      if (s.combo && !insideClient) {
        SendMessage(s.combo, kListPicked, kPickCancel, 0);
        return 0;
      }
      if (!s.combo && GetFocus() != hwnd) SetFocus(hwnd);
      SetCapture(hwnd);
      s.mouseTracking = true;
      if (insideClient && valid(s, itemAtPoint(s, p)))
        selectByUser(hwnd, s, index, keyDown(VK_SHIFT), keyDown(VK_CONTROL), true);
      return 0;
    case WM_MOUSEMOVE:
      // Multiple-selection lists ignore drags. Other lists extend from the anchor as if shift were
      // held. Outside the client, a plain list scrolls one item per move, above or below.
      if (!s.mouseTracking || (listStyle(hwnd) & LBS_MULTIPLESEL) || count(s) == 0) return 0;
      if (!insideClient && !s.combo) {
        if (p.y < 0) setTop(hwnd, s, s.top - 1);
        if (p.y >= client.bottom) setTop(hwnd, s, s.top + 1);
      }
      if (insideClient || !s.combo) selectByUser(hwnd, s, index, true, false, false);
      return 0;
    case WM_LBUTTONUP:
      if (!s.mouseTracking) return 0;
      s.mouseTracking = false;
      if (GetCapture() == hwnd) ReleaseCapture();
      // On release, the combo learns whether the button came up over the list.
      if (s.combo) SendMessage(s.combo, kListPicked, insideClient ? kPickItem : kPickReleasedOutside, 0);
      return 0;
    default:  // WM_LBUTTONDBLCLK
      if (insideClient && valid(s, itemAtPoint(s, p))) {
        if (s.combo) {
          SendMessage(s.combo, kListPicked, kPickItem, 0);
        } else {
          notify(hwnd, s, LBN_DBLCLK);
        }
      }
      return 0;
  }
}

LRESULT onScroll(HWND hwnd, ListState& s, WPARAM code, LPARAM lParam) {
  const int page = std::max(1, visibleItems(hwnd, s) - 1);
  switch (code) {
    case SB_LINEUP: setTop(hwnd, s, s.top - 1); break;
    case SB_LINEDOWN: setTop(hwnd, s, s.top + 1); break;
    case SB_PAGEUP: setTop(hwnd, s, s.top - page); break;
    case SB_PAGEDOWN: setTop(hwnd, s, s.top + page); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: setTop(hwnd, s, static_cast<std::int16_t>(LOWORD(lParam))); break;
    case SB_TOP: setTop(hwnd, s, 0); break;
    // setTop clamps, so SB_BOTTOM ends at the last full page.
    case SB_BOTTOM: setTop(hwnd, s, count(s)); break;
    default: break;
  }
  return 0;
}

// The item height: the font's, or what the parent answers to WM_MEASUREITEM.
void measureItems(HWND hwnd, ListState& s, const CREATESTRUCT* cs) {
  FontMeasure measure(fontOrSystem(s.font));
  // The height is kept at least 1, so divisions by it never see zero.
  s.itemHeight = std::max(1, measure.height());
  if (!ownerDrawn(hwnd) || !cs) return;
  MEASUREITEMSTRUCT m;
  m.CtlType = ODT_LISTBOX;
  // The control ID comes from CREATESTRUCT's hMenu, which carries a child window's ID. An answer
  // of zero keeps the font height.
  m.CtlID = cs->hMenu;
  m.itemHeight = static_cast<UINT>(s.itemHeight);
  RECT r;
  GetClientRect(hwnd, &r);
  m.itemWidth = static_cast<UINT>(r.right);
  SendMessage(cs->hwndParent, WM_MEASUREITEM, static_cast<WPARAM>(m.CtlID), reinterpret_cast<LPARAM>(&m));
  if (m.itemHeight > 0) s.itemHeight = static_cast<int>(m.itemHeight);
}

// Without LBS_NOINTEGRALHEIGHT the height asked for (at creation or by a resize) is trimmed
// to whole items of the current item height, again whenever the font changes it.
void trimToWholeItems(HWND hwnd, ListState& s) {
  RECT client, outer;
  GetClientRect(hwnd, &client);
  GetWindowRect(hwnd, &outer);
  const int now = outer.bottom - outer.top;
  // The height set below is remembered, so the WM_SIZE from its own SetWindowPos is not taken as a
  // new asked height.
  if (now != s.trimmedHeight) s.askedHeight = now;  // a size from outside, not the list's own
  int height = s.askedHeight;
  // Example: an asked height of 110 with a 4-pixel frame leaves a client of 106. With items of 16,
  // 106 % 16 = 10, so the window becomes 100.
  const int askedClient = s.askedHeight - (now - client.bottom);
  // Lists shorter than one item keep the height they were given.
  if (!(listStyle(hwnd) & LBS_NOINTEGRALHEIGHT) && askedClient >= s.itemHeight)
    height -= askedClient % s.itemHeight;
  s.trimmedHeight = height;
  if (height != now)
    SetWindowPos(hwnd, 0, 0, 0, outer.right - outer.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT onCreate(HWND hwnd, ListState& s, LPARAM lParam) {
  measureItems(hwnd, s, reinterpret_cast<const CREATESTRUCT*>(lParam));
  trimToWholeItems(hwnd, s);
  // LBS_NOREDRAW starts the list with redraw off.
  if (listStyle(hwnd) & LBS_NOREDRAW) s.redraw = false;
  updateScrollBar(hwnd, s);
  return 0;
}

LRESULT onFocus(HWND hwnd, ListState& s, bool gained) {
  s.focus = gained;
  invalidate(hwnd, s);
  // Focus changes always reach the parent, with or without LBS_NOTIFY.
  notify(hwnd, s, gained ? LBN_SETFOCUS : LBN_KILLFOCUS);
  return 0;
}

LRESULT listMessage(HWND hwnd, ListState& s, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case LB_ADDSTRING: return addString(hwnd, s, lParam);
    case LB_INSERTSTRING: return insertString(hwnd, s, wParam, lParam);
    case LB_DELETESTRING: return deleteString(hwnd, s, wParam);
    case LB_RESETCONTENT: resetContent(hwnd, s); return LB_OKAY;
    case LB_GETCOUNT: return count(s);
    case LB_GETTEXT: return getText(hwnd, s, wParam, lParam);
    case LB_GETTEXTLEN: {
      const int index = static_cast<std::int16_t>(wParam);
      if (!valid(s, index)) return LB_ERR;
      // Lists without strings report 4, the size of the item value.
      return hasStrings(hwnd) ? static_cast<LRESULT>(s.items[static_cast<std::size_t>(index)].text.size()) : 4;
    }
    case LB_SETCURSEL: return setCurSel(hwnd, s, wParam);
    case LB_GETCURSEL: return getCurSel(hwnd, s);
    case LB_SETSEL: return setSel(hwnd, s, wParam, lParam);
    case LB_GETSEL: {
      const int index = static_cast<std::int16_t>(wParam);
      return valid(s, index) ? (s.items[static_cast<std::size_t>(index)].selected ? 1 : 0) : LB_ERR;
    }
    case LB_SELITEMRANGE: return selItemRange(hwnd, s, wParam, lParam);
    case LB_GETSELCOUNT: return selCount(hwnd, s);
    case LB_GETSELITEMS: return selItems(hwnd, s, wParam, lParam);
    case LB_FINDSTRING: return findString(hwnd, s, wParam, lParam, false);
    case LB_FINDSTRINGEXACT: return findString(hwnd, s, wParam, lParam, true);
    case LB_SELECTSTRING: return selectString(hwnd, s, wParam, lParam);
    case LB_DIR: return addDirectory(hwnd, wParam, textParam(lParam));
    case LB_GETTOPINDEX: return s.top;
    case LB_SETTOPINDEX:
      // Index 0 is accepted even for an empty list.
      if (!valid(s, static_cast<std::int16_t>(wParam)) && wParam != 0) return LB_ERR;
      setTop(hwnd, s, static_cast<std::int16_t>(wParam));
      return LB_OKAY;
    case LB_GETITEMRECT: return itemRect(hwnd, s, wParam, lParam);
    case LB_GETITEMDATA: {
      const int index = static_cast<std::int16_t>(wParam);
      return valid(s, index) ? static_cast<LRESULT>(s.items[static_cast<std::size_t>(index)].data) : LB_ERR;
    }
    case LB_SETITEMDATA: {
      const int index = static_cast<std::int16_t>(wParam);
      if (!valid(s, index)) return LB_ERR;
      s.items[static_cast<std::size_t>(index)].data = static_cast<DWORD>(lParam);
      return LB_OKAY;
    }
    case LB_SETCARETINDEX: {
      const int index = static_cast<std::int16_t>(wParam);
      if (!valid(s, index)) return LB_ERR;
      s.caret = index;
      showItem(hwnd, s, index);
      invalidate(hwnd, s);
      return LB_OKAY;
    }
    case LB_GETCARETINDEX: return s.caret;
    case LB_SETITEMHEIGHT:
      // Only heights from 1 to 255 are accepted.
      if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255) return LB_ERR;
      s.itemHeight = LOWORD(lParam);
      updateScrollBar(hwnd, s);
      invalidate(hwnd, s);
      return LB_OKAY;
    case LB_GETITEMHEIGHT: return s.itemHeight;
    case LB_SETTABSTOPS: {
      const auto* stops = reinterpret_cast<const int*>(lParam);
      // A null pointer clears the tab stops whatever the count.
      s.tabStops.assign(stops, stops + (stops ? wParam : 0));
      return TRUE;
    }
    case LB_SETHORIZONTALEXTENT:
      // A smaller extent pulls scrollX back so it stays within the new range.
      s.horizontalExtent = wParam;
      s.scrollX = std::min(s.scrollX, std::max(0, s.horizontalExtent - clientWidth(hwnd)));
      updateScrollBar(hwnd, s);
      invalidate(hwnd, s);
      return 0;
    case LB_GETHORIZONTALEXTENT: return s.horizontalExtent;
    case LB_SETCOLUMNWIDTH: return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

LRESULT listProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The state is created at WM_NCCREATE and dropped at WM_NCDESTROY; messages outside that span go
  // to DefWindowProc.
  if (msg == WM_NCCREATE) Lists::get().make(hwnd);
  ListState* s = Lists::get().find(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_NCDESTROY: Lists::get().drop(hwnd); return 0;
    case WM_CREATE: return onCreate(hwnd, *s, lParam);
    // Clears the items here, so owner-drawn items are announced to the parent before the state is
    // dropped.
    case WM_DESTROY: resetContent(hwnd, *s); return 0;
    case WM_PAINT:
      if (s->redraw) {
        paintList(hwnd, *s);
        return 0;
      }
      return DefWindowProc(hwnd, msg, wParam, lParam);
    // Reports the background as erased without drawing anything.
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETREDRAW:
      s->redraw = wParam != 0;
      if (s->redraw) {
        updateScrollBar(hwnd, *s);
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case WM_KEYDOWN: return onKeyDown(hwnd, *s, wParam);
    case WM_CHAR: return onChar(hwnd, *s, wParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: return onMouse(hwnd, *s, msg, lParam);
    // Ends a drag and gives up the capture the press took.
    case WM_CANCELMODE:
      if (s->mouseTracking && GetCapture() == hwnd) ReleaseCapture();
      s->mouseTracking = false;
      return 0;
    case WM_VSCROLL: return onScroll(hwnd, *s, wParam, lParam);
    case WM_HSCROLL: return onHorizontalScroll(hwnd, *s, wParam, lParam);
    case WM_SETFOCUS: return onFocus(hwnd, *s, true);
    case WM_KILLFOCUS: return onFocus(hwnd, *s, false);
    case WM_SIZE:
      trimToWholeItems(hwnd, *s);
      updateScrollBar(hwnd, *s);
      invalidate(hwnd, *s);
      return 0;
    case WM_ENABLE: invalidate(hwnd, *s); return 0;
    case WM_SETFONT: {
      s->font = static_cast<HFONT>(wParam);
      // Owner-drawn lists keep the height from WM_MEASUREITEM or LB_SETITEMHEIGHT. Other lists
      // take the new font's height, and the window is trimmed again to whole items.
      if (!ownerDrawn(hwnd)) s->itemHeight = std::max(1, FontMeasure(fontOrSystem(s->font)).height());
      trimToWholeItems(hwnd, *s);
      updateScrollBar(hwnd, *s);
      // The low word of lParam asks for a repaint.
      if (LOWORD(lParam)) invalidate(hwnd, *s);
      return 0;
    }
    case WM_GETFONT: return s->font;
    default: return listMessage(hwnd, *s, msg, wParam, lParam);
  }
}

}  // namespace

ListState* listState(HWND list) { return Lists::get().find(list); }

void attachListToCombo(HWND list, HWND combo) {
  if (ListState* s = listState(list)) s->combo = combo;
}

bool isMultiSelect(HWND list) { return (styleOf(list) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }

int visibleItems(HWND list, const ListState& s) {
  RECT r;
  GetClientRect(list, &r);
  // At least one item, even when the client is shorter than an item: a client of 100 with items of
  // 16 gives 6.
  return std::max(1, static_cast<int>(r.bottom) / std::max(1, s.itemHeight));
}

// Scrolls as little as needed. An item above top becomes top; one below becomes the bottom row, so
// 6 visible, top 0 and index 9 give top 4.
void showItem(HWND list, ListState& s, int index) {
  const int visible = visibleItems(list, s);
  if (index < s.top) setTop(list, s, index);
  else if (index >= s.top + visible) setTop(list, s, index - visible + 1);
}

void registerListBox() {
  WNDCLASS wc;
  // CS_DBLCLKS is what brings WM_LBUTTONDBLCLK.
  wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
  wc.lpfnWndProc = listProc;
  wc.cbWndExtra = 4;
  wc.hCursor = LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW));
  wc.lpszClassName = "ListBox";
  registerSystemClass(wc);
  // The list a drop-down combo box drops: the same control in a popup window.
  wc.lpszClassName = "ComboLBox";
  registerSystemClass(wc);
}

}  // namespace px::user::controls

namespace px::user {

// The capacity is kept in machine-wide state, so it applies to every list.
void setListBoxCapacity(std::size_t bytes) { px::machine().state<controls::Capacity>().bytes = bytes; }
std::size_t listBoxCapacity() { return px::machine().state<controls::Capacity>().bytes; }

}  // namespace px::user
