// The "ComboBox" class: simple (an edit over a list), drop-down (an edit and a button that
// drops a list below) and drop-down list (the selected text and the button). The list is a
// list box; CB_* messages go to it and its changes come back as CBN_* notifications. Picking
// an item of a dropped list sends CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP in that order.
#include "platform/user/classes.h"
#include "platform/user/controls/combobox.h"
#include "platform/user/controls/common.h"
#include "platform/user/controls/draw.h"
#include "platform/user/controls/listbox.h"

#include <algorithm>

namespace px::user::controls {

namespace {

using Combos = PerWindow<ComboState>;

constexpr WORD kEditId = 1001;  // the edit child's id, as Windows gives it
// The list child's id for the simple kind; the popup list of the other kinds is created with id 0
// instead.
constexpr WORD kListId = 1000;

// Every CB_* query that reaches the list goes through here; when the list was never made or has
// been zeroed at WM_DESTROY, the answer is CB_ERR, which equals LB_ERR (-1).
LRESULT toList(const ComboState& s, UINT msg, WPARAM wParam, LPARAM lParam) {
  return s.list ? SendMessage(s.list, msg, wParam, lParam) : CB_ERR;
}

// Asks the length first and reads into a buffer one byte longer for the NUL, then trims to that
// length; an index with no item gives a negative length and an empty string. E.g. for "Red" the
// length is 3, the buffer 4 bytes, the result 3 characters.
std::string itemText(const ComboState& s, int index) {
  const LRESULT length = toList(s, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return {};
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  toList(s, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// LB_ERR (-1) when nothing is selected or there is no list; callers treat any negative value as no
// selection.
int currentSelection(const ComboState& s) { return static_cast<int>(toList(s, LB_GETCURSEL, 0, 0)); }

// The edit (or the drop-down list's field) shows the selected item.
void showSelection(HWND combo, ComboState& s) {
  if (s.edit) {
    const int sel = currentSelection(s);
    const std::string text = sel >= 0 ? itemText(s, sel) : std::string();
    // The flag is raised around the change so the edit's EN_CHANGE and EN_UPDATE are not passed on
    // as CBN_EDITCHANGE or CBN_EDITUPDATE; with no selection the edit is emptied.
    s.settingEditText = true;
    SetWindowText(s.edit, text.c_str());
    // Selects the whole text: start 0 and end 0xFFFF in the Win16 lParam packing.
    SendMessage(s.edit, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
    s.settingEditText = false;
  }
  // Invalidated for every kind, because a drop-down list has no edit and paintCombo draws its
  // selected item itself.
  InvalidateRect(combo, nullptr, FALSE);
}

// The dropped list lies below the field; one that would pass the screen's bottom opens
// upward, ending at the field's top.
RECT droppedRect(HWND combo, const ComboState& s) {
  RECT r;
  GetWindowRect(combo, &r);
  // droppedHeight is the whole height given at creation, field included, so the list gets the
  // rest, at least 20 pixels. E.g. with fieldHeight 20, a cy of 100 gives 80 and a cy of 25 gives
  // max(25, 40) - 20 = 20.
  const int height = std::max(s.droppedHeight, s.fieldHeight + 20) - s.fieldHeight;
  const int below = r.top + s.fieldHeight;
  // Opens upward only if it both overflows below and fits above. E.g. top 700, fieldHeight 20,
  // height 80 on a 768-pixel screen: 720 + 80 = 800 > 768 and 700 - 80 = 620 ≥ 0, so the list
  // spans 620..700.
  if (below + height > GetSystemMetrics(SM_CYSCREEN) && r.top - height >= 0)
    return RECT{r.left, r.top - height, r.right, r.top};
  return RECT{r.left, below, r.right, below + height};
}

void drop(HWND combo, ComboState& s) {
  // A simple combo's list is always visible, so there is nothing to drop; a second drop while open
  // does nothing.
  if (s.dropped || comboKind(combo) == CBS_SIMPLE) return;
  // CBN_DROPDOWN goes out before the list is placed and shown, and before dropped is set.
  notifyParent(combo, CBN_DROPDOWN);
  s.dropped = true;
  const RECT r = droppedRect(combo, s);
  // Shown without activation, so the window holding the combo stays active; the list takes the
  // combo's width.
  SetWindowPos(s.list, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  const int sel = currentSelection(s);
  // Scrolls so the selected item is the first one visible.
  if (sel >= 0) toList(s, LB_SETTOPINDEX, static_cast<WPARAM>(sel), 0);
  InvalidateRect(combo, nullptr, FALSE);
}

void closeUp(HWND combo, ComboState& s, bool ok) {
  // dropped is cleared first, so a closeUp reached again through the notifications below returns
  // at once and sends nothing twice.
  if (!s.dropped) return;
  s.dropped = false;
  s.justDropped = false;
  s.buttonPressed = false;
  // Ends the list's mouse tracking and any capture left by startDropTracking or onPicked.
  if (ListState* list = listState(s.list)) list->mouseTracking = false;
  if (GetCapture() == s.list || GetCapture() == combo) ReleaseCapture();
  // The outcome is sent while the list is still visible and CBN_CLOSEUP once it is hidden, so the
  // parent sees SELENDOK or SELENDCANCEL, then CLOSEUP.
  notifyParent(combo, ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
  ShowWindow(s.list, SW_HIDE);
  InvalidateRect(combo, nullptr, FALSE);
  notifyParent(combo, CBN_CLOSEUP);
}

// The mouse went down on the button (or a drop-down list's field): the list drops and
// follows the mouse until the release.
void startDropTracking(HWND combo, ComboState& s) {
  // Focus goes to the edit when there is one, otherwise to the combo itself, whose WM_SETFOCUS
  // marks the field focused.
  if (s.edit && GetFocus() != s.edit) SetFocus(s.edit);
  if (!s.edit && GetFocus() != combo) SetFocus(combo);
  drop(combo, s);
  // Marks that the press which dropped the list is still down; onPicked uses it to keep the list
  // open when that press is released outside.
  s.justDropped = true;
  s.buttonPressed = true;
  // The list takes the capture, so the drag and the release reach it even outside its window.
  SetCapture(s.list);
  if (ListState* list = listState(s.list)) list->mouseTracking = true;
}

// how tells how the list's tracking ended: kPickItem takes the item (CBN_SELENDOK) and any other
// value cancels, except a release outside while justDropped is set.
LRESULT onPicked(HWND combo, ComboState& s, WPARAM how) {
  if (how == kPickReleasedOutside && s.justDropped) {
    // The click that dropped the list ended: the list stays open for the next click.
    s.justDropped = false;
    s.buttonPressed = false;
    InvalidateRect(combo, nullptr, FALSE);
    // Capture goes back to the list, so the next click, inside it or outside, reaches the list
    // again.
    SetCapture(s.list);
    return 0;
  }
  closeUp(combo, s, how == kPickItem);
  // After a pick or a cancel, focus returns to the edit when there is one.
  if (s.edit) SetFocus(s.edit);
  return 0;
}

// The field is updated before CBN_SELCHANGE, so a parent reading the combo's text in its handler
// sees the new item.
LRESULT onListSelChanged(HWND combo, ComboState& s) {
  showSelection(combo, s);
  notifyParent(combo, CBN_SELCHANGE);
  return 0;
}

// Keys of the closed or dropped list: arrows move the selection, F4 and Alt+Down toggle
// the list, Enter and Escape close it. A drop-down list (no edit) also takes Home and End,
// which in an edit move the caret.
bool onListKey(HWND combo, ComboState& s, WPARAM vk) {
  // Returns whether the key was used; comboProc hands this back as TRUE or FALSE for
  // kComboEditKey.
  switch (vk) {
    case VK_HOME:
    case VK_END:
      // With an edit these keys belong to the caret; they move the list only for a drop-down list.
      if (s.edit || !s.list) return false;
      SendMessage(s.list, WM_KEYDOWN, vk, 0);
      return true;
    case VK_F4:
      // F4 toggles the list; closing it by F4 counts as accepting the item (CBN_SELENDOK).
      if (s.dropped)
        closeUp(combo, s, true);
      else
        drop(combo, s);
      return true;
    case VK_RETURN:
    case VK_ESCAPE:
      // With the list closed these keys are left unused.
      if (!s.dropped) return false;
      closeUp(combo, s, vk == VK_RETURN);
      return true;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
      // A simple combo without a list ignores these keys.
      if (comboKind(combo) == CBS_SIMPLE && !s.list) return false;
      // A closed drop-down or drop-down list does not page: PgUp and PgDn stay unused, while the
      // arrows still move the selection.
      if (!s.dropped && (vk == VK_PRIOR || vk == VK_NEXT) && comboKind(combo) != CBS_SIMPLE) return false;
      // With no selection yet, the first such key selects item 0 instead of moving; e.g. Down in a
      // fresh three-item list selects the first item, not the second.
      if (currentSelection(s) < 0 && toList(s, LB_GETCOUNT, 0, 0) > 0) {
        toList(s, LB_SETCURSEL, 0, 0);
        onListSelChanged(combo, s);
        return true;
      }
      SendMessage(s.list, WM_KEYDOWN, vk, 0);
      return true;
    default: return false;
  }
}

// An open list takes Enter and Escape from the dialog: they close the list (taking the
// item or not) and leave the dialog open.
LRESULT dialogCode(const ComboState& s, LPARAM lParam) {
  // lParam points to the MSG being asked about and may be null.
  const auto* msg = reinterpret_cast<const MSG*>(lParam);
  const bool listKey = msg && msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE);
  // Arrows and characters are always wanted; all keys are wanted only while the list is dropped
  // and the key is Enter or Escape.
  return DLGC_WANTARROWS | DLGC_WANTCHARS | (s.dropped && listKey ? DLGC_WANTALLKEYS : 0);
}

LRESULT onEditNotification(HWND combo, ComboState& s, WORD code) {
  switch (code) {
    // The edit's focus is the combo's focus: s.focus follows it, and the parent gets CBN_SETFOCUS
    // and CBN_KILLFOCUS in the combo's name.
    case EN_SETFOCUS:
      s.focus = true;
      notifyParent(combo, CBN_SETFOCUS);
      break;
    case EN_KILLFOCUS:
      s.focus = false;
      // Losing focus closes a dropped list as cancelled, before CBN_KILLFOCUS is sent.
      closeUp(combo, s, false);
      notifyParent(combo, CBN_KILLFOCUS);
      break;
    case EN_CHANGE:
      // Changes made by showSelection are not reported to the parent.
      if (!s.settingEditText) notifyParent(combo, CBN_EDITCHANGE);
      break;
    case EN_UPDATE:
      if (!s.settingEditText) notifyParent(combo, CBN_EDITUPDATE);
      break;
    case EN_MAXTEXT:
    // Both a full edit and an out-of-memory edit report CBN_ERRSPACE.
    case EN_ERRSPACE: notifyParent(combo, CBN_ERRSPACE); break;
    default: break;
  }
  return 0;
}

LRESULT onCommand(HWND combo, ComboState& s, WPARAM id, LPARAM lParam) {
  // Win16 WM_COMMAND packing: the child's handle in lParam's low word and the notification in its
  // high word. The null checks stop a zero handle word from matching a child that does not exist.
  if (LOWORD(lParam) == s.edit && s.edit) return onEditNotification(combo, s, HIWORD(lParam));
  // Only a simple combo's child list is heard here; the other kinds learn of list changes through
  // kListSelChanged and kListPicked.
  if (LOWORD(lParam) == s.list && s.list && comboKind(combo) == CBS_SIMPLE) {
    if (HIWORD(lParam) == LBN_SELCHANGE) return onListSelChanged(combo, s);
    if (HIWORD(lParam) == LBN_DBLCLK) notifyParent(combo, CBN_DBLCLK);
  }
  return 0;
}

DWORD listStyleFor(DWORD comboStyle) {
  // Every list gets a vertical scroll bar and a border whatever the combo's style; the sort,
  // owner-draw, has-strings and no-scroll flags carry over to their list box counterparts.
  DWORD style = WS_VSCROLL | WS_BORDER;
  if (comboStyle & CBS_SORT) style |= LBS_SORT;
  if (comboStyle & CBS_OWNERDRAWFIXED) style |= LBS_OWNERDRAWFIXED;
  if (comboStyle & CBS_OWNERDRAWVARIABLE) style |= LBS_OWNERDRAWVARIABLE;
  if (comboStyle & CBS_HASSTRINGS) style |= LBS_HASSTRINGS;
  if (comboStyle & CBS_DISABLENOSCROLL) style |= LBS_DISABLENOSCROLL;
  // LBS_NOINTEGRALHEIGHT keeps the list at exactly the height it is given rather than a whole
  // number of items.
  return style | LBS_NOINTEGRALHEIGHT;
}

LRESULT onCreate(HWND combo, ComboState& s, const CREATESTRUCT* cs) {
  // The children are created in the combo's own instance.
  const auto instance = static_cast<HINSTANCE>(GetWindowWord(combo, GWW_HINSTANCE));
  // The low two style bits give the kind, as comboKind reads them.
  const DWORD kind = cs->style & 0x03;
  // The field height comes from the system font, not from a font set later by WM_SETFONT; cy is
  // kept as the dropped height before the window is shrunk below.
  s.fieldHeight = FontMeasure(fontOrSystem(0)).height() + 6;
  s.droppedHeight = cs->cy;
  RECT client;
  // The client size is read before the shrink; its width sizes both kinds of list and its height
  // the simple kind's list.
  GetClientRect(combo, &client);
  const int width = client.right;
  // A drop-down or drop-down list is only as tall as its field, because its list is a separate
  // popup.
  if (kind != CBS_SIMPLE) SetWindowPos(combo, 0, 0, 0, cs->cx, s.fieldHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  const ComboLayout layout = comboLayout(combo, s);
  if (kind != CBS_DROPDOWNLIST) {
    const DWORD editStyle = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | (cs->style & CBS_OEMCONVERT ? ES_OEMCONVERT : 0);
    // The edit sits one pixel inside the field, so the frame drawn by paintCombo stays visible
    // around it.
    s.edit = CreateWindow("Edit", "", editStyle, layout.field.left + 1, layout.field.top + 1,
                          layout.field.right - layout.field.left - 2, layout.field.bottom - layout.field.top - 2, combo,
                          kEditId, instance, nullptr);
    // Returning -1 from WM_CREATE makes creating the window fail.
    if (!s.edit) return -1;
  }
  if (kind == CBS_SIMPLE) {
    // The simple kind's list is a visible child filling the client area below the field;
    // LBS_NOTIFY makes it send the LBN_SELCHANGE and LBN_DBLCLK that onCommand turns into CBN_*
    // codes.
    s.list = CreateWindow("ListBox", "", WS_CHILD | WS_VISIBLE | LBS_NOTIFY | listStyleFor(cs->style), 0, s.fieldHeight,
                          width, std::max(0, client.bottom - s.fieldHeight), combo, kListId, instance, nullptr);
  } else {
    // The popup list starts hidden at a placeholder size; drop places, sizes and shows it.
    s.list = CreateWindow("ComboLBox", "", WS_POPUP | listStyleFor(cs->style), 0, 0, width, 10, combo, 0, instance, nullptr);
    attachListToCombo(s.list, combo);
  }
  return s.list ? 0 : -1;
}

bool inside(const RECT& r, POINT p) { return PtInRect(&r, p) != FALSE; }

LRESULT onButtonDown(HWND combo, ComboState& s, POINT p) {
  const ComboLayout layout = comboLayout(combo, s);
  // A drop-down list's field acts as its button, so a click anywhere on it drops the list.
  const bool onButton = inside(layout.button, p) || (comboKind(combo) == CBS_DROPDOWNLIST && inside(layout.field, p));
  if (!onButton) return 0;
  // A click on the button while the list is open closes it as cancelled.
  if (s.dropped) {
    closeUp(combo, s, false);
    return 0;
  }
  startDropTracking(combo, s);
  return 0;
}

// The font is kept for WM_GETFONT and drawing and passed on to the edit and the list with the same
// redraw flag.
void setFont(ComboState& s, WPARAM font, LPARAM redraw) {
  s.font = static_cast<HFONT>(font);
  if (s.edit) SendMessage(s.edit, WM_SETFONT, font, redraw);
  if (s.list) SendMessage(s.list, WM_SETFONT, font, redraw);
}

LRESULT setCurSel(HWND combo, ComboState& s, WPARAM index) {
  // The list's answer is returned unchanged; the field is refreshed even when the call fails.
  const LRESULT r = toList(s, LB_SETCURSEL, index, 0);
  showSelection(combo, s);
  return r;
}

// Adding or removing items can change what a drop-down list's field shows, so the combo is
// repainted.
LRESULT afterListChange(HWND combo, LRESULT result) {
  InvalidateRect(combo, nullptr, FALSE);
  return result;
}

LRESULT comboMessage(HWND combo, ComboState& s, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case CB_ADDSTRING: return afterListChange(combo, toList(s, LB_ADDSTRING, wParam, lParam));
    case CB_INSERTSTRING: return afterListChange(combo, toList(s, LB_INSERTSTRING, wParam, lParam));
    case CB_DELETESTRING: return afterListChange(combo, toList(s, LB_DELETESTRING, wParam, lParam));
    // Emptying leaves no selection, so showSelection clears the edit's text.
    case CB_RESETCONTENT:
      toList(s, LB_RESETCONTENT, 0, 0);
      showSelection(combo, s);
      return CB_OKAY;
    case CB_GETCOUNT: return toList(s, LB_GETCOUNT, 0, 0);
    case CB_GETCURSEL: return toList(s, LB_GETCURSEL, 0, 0);
    case CB_SETCURSEL: return setCurSel(combo, s, wParam);
    // lParam is the caller's buffer, passed straight through; the result is the list's answer.
    case CB_GETLBTEXT: return toList(s, LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN: return toList(s, LB_GETTEXTLEN, wParam, lParam);
    // wParam is the index the search starts from, passed straight through.
    case CB_FINDSTRING: return toList(s, LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT: return toList(s, LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_SELECTSTRING: {
      const LRESULT r = toList(s, LB_SELECTSTRING, wParam, lParam);
      // The field is refreshed only when a match was selected.
      if (r != LB_ERR) showSelection(combo, s);
      return r;
    }
    case CB_GETITEMDATA: return toList(s, LB_GETITEMDATA, wParam, lParam);
    case CB_SETITEMDATA: return toList(s, LB_SETITEMDATA, wParam, lParam);
    case CB_DIR: return afterListChange(combo, toList(s, LB_DIR, wParam, lParam));
    case CB_SHOWDROPDOWN:
      if (wParam)
        drop(combo, s);
      else
        closeUp(combo, s, false);
      // Answers TRUE whether or not the list changed state, also for a simple combo, where drop
      // does nothing.
      return TRUE;
    case CB_GETDROPPEDSTATE: return s.dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: {
      // A null pointer is ignored; the rectangle is in screen coordinates from droppedRect, even
      // while the list is closed.
      if (auto* r = reinterpret_cast<RECT*>(lParam)) *r = droppedRect(combo, s);
      return CB_OKAY;
    }
    // The comma operator sends the message and then answers TRUE; a drop-down list, having no
    // edit, answers CB_ERR.
    case CB_LIMITTEXT: return s.edit ? SendMessage(s.edit, EM_LIMITTEXT, wParam, 0), TRUE : CB_ERR;
    case CB_GETEDITSEL: return s.edit ? SendMessage(s.edit, EM_GETSEL, 0, 0) : CB_ERR;
    // lParam carries the start and end in the Win16 packing and is passed on as it is.
    case CB_SETEDITSEL: return s.edit ? SendMessage(s.edit, EM_SETSEL, 0, lParam), TRUE : CB_ERR;
    case CB_SETITEMHEIGHT: return toList(s, LB_SETITEMHEIGHT, 0, lParam);
    case CB_GETITEMHEIGHT: return toList(s, LB_GETITEMHEIGHT, 0, 0);
    // The extended-UI flag is only stored and reported in this file.
    case CB_SETEXTENDEDUI: s.extendedUi = wParam != 0; return CB_OKAY;
    case CB_GETEXTENDEDUI: return s.extendedUi ? TRUE : FALSE;
    // Anything that is not a combo message goes to the default window procedure.
    default: return DefWindowProc(combo, msg, wParam, lParam);
  }
}

LRESULT onText(HWND combo, ComboState& s, UINT msg, WPARAM wParam, LPARAM lParam) {
  // With an edit, the combo's text is the edit's text for all three messages.
  if (s.edit) return SendMessage(s.edit, msg, wParam, lParam);
  const int sel = currentSelection(s);
  // A drop-down list's text is its selected item, empty when none is selected.
  const std::string text = sel >= 0 ? itemText(s, sel) : std::string();
  if (msg == WM_GETTEXTLENGTH) return static_cast<LRESULT>(text.size());
  // The size in wParam includes the NUL; copyOut truncates to fit and returns the count copied.
  if (msg == WM_GETTEXT) return copyOut(text, wParam, lParam);
  // WM_SETTEXT of a drop-down list selects the item with exactly that text.
  const LRESULT found = toList(s, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lParam);
  // Text that matches no item leaves the selection as it was.
  if (found == LB_ERR) return CB_ERR;
  setCurSel(combo, s, static_cast<WPARAM>(found));
  return TRUE;
}

LRESULT comboProc(HWND combo, UINT msg, WPARAM wParam, LPARAM lParam) {
  // State is made on the message that creates the window, before the lookup below; any message
  // arriving before it finds no state and goes to DefWindowProc.
  if (msg == WM_NCCREATE) {
    Combos::get().make(combo);
    // A combo's scroll-bar styles are its list's: the combo itself has no scroll bars.
    SetWindowLong(combo, GWL_STYLE, GetWindowLong(combo, GWL_STYLE) & ~static_cast<LONG>(WS_VSCROLL | WS_HSCROLL));
  }
  ComboState* s = Combos::get().find(combo);
  if (!s) return DefWindowProc(combo, msg, wParam, lParam);
  switch (msg) {
    // The state is freed on the last message; anything after it goes to DefWindowProc.
    case WM_NCDESTROY: Combos::get().drop(combo); return 0;
    case WM_CREATE: return onCreate(combo, *s, reinterpret_cast<const CREATESTRUCT*>(lParam));
    case WM_DESTROY:
      // The dropped list is a popup owned by the combo's top-level window: destroying that
      // window has already destroyed it.
      if (s->list && comboKind(combo) != CBS_SIMPLE && IsWindow(s->list)) DestroyWindow(s->list);
      // Zeroing the handle makes every later forwarded CB_* call answer CB_ERR.
      s->list = 0;
      return 0;
    case WM_PAINT: paintCombo(combo, *s); return 0;
    // Background erasing is skipped; the parts are drawn in paintCombo.
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: return dialogCode(*s, lParam);
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: return onText(combo, *s, msg, wParam, lParam);
    case WM_COMMAND: return onCommand(combo, *s, wParam, lParam);
    // The edit and list ask their parent, the combo, for colours, and the request is passed to the
    // combo's own parent unchanged.
    case WM_CTLCOLOR: return SendMessage(GetParent(combo), WM_CTLCOLOR, wParam, lParam);  // the edit's and list's colours
    case kListPicked: return onPicked(combo, *s, wParam);
    case kListSelChanged: return onListSelChanged(combo, *s);
    // kComboEditKey carries a key in wParam and is answered TRUE when onListKey used it.
    case kComboEditKey: return onListKey(combo, *s, wParam) ? TRUE : FALSE;
    // A drop-down list gets its keys directly; whether onListKey used the key is not needed here.
    case WM_KEYDOWN: onListKey(combo, *s, wParam); return 0;
    case WM_SYSKEYDOWN:
      // Alt+Up and Alt+Down toggle the list like F4; other system keys go on to DefWindowProc.
      if (wParam == VK_DOWN || wParam == VK_UP) {
        onListKey(combo, *s, VK_F4);
        return 0;
      }
      return DefWindowProc(combo, msg, wParam, lParam);
    case WM_CHAR:
      // Typing in a drop-down list selects an item by its first character; control characters
      // below 0x20 are ignored. The search starts at the current selection's index (-1 when none),
      // and the selection changes, with CBN_SELCHANGE, only when a different item is found.
      if (!s->edit && s->list && wParam >= 0x20) {
        const char prefix[2] = {static_cast<char>(wParam), 0};
        const LRESULT found = toList(*s, LB_FINDSTRING, static_cast<WPARAM>(currentSelection(*s)), reinterpret_cast<LPARAM>(prefix));
        if (found >= 0 && found != currentSelection(*s)) {
          toList(*s, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
          onListSelChanged(combo, *s);
        }
      }
      return 0;
    case WM_LBUTTONDOWN:
    // A double click is handled like a press, so quick clicks on the button still toggle the list.
    case WM_LBUTTONDBLCLK: return onButtonDown(combo, *s, mousePoint(lParam));
    case WM_SETFOCUS:
      // With an edit, focus is handed to it; the edit's EN_SETFOCUS then sets s.focus and notifies
      // the parent.
      if (s->edit) {
        SetFocus(s->edit);
      } else {
        s->focus = true;
        InvalidateRect(combo, nullptr, FALSE);
        notifyParent(combo, CBN_SETFOCUS);
      }
      return 0;
    case WM_KILLFOCUS:
      // With an edit, the EN_KILLFOCUS path in onEditNotification does this work instead.
      if (!s->edit) {
        s->focus = false;
        closeUp(combo, *s, false);
        InvalidateRect(combo, nullptr, FALSE);
        notifyParent(combo, CBN_KILLFOCUS);
      }
      return 0;
    case WM_ENABLE:
      // The children follow the combo's enabled state, and the field is repainted to match.
      if (s->edit) EnableWindow(s->edit, wParam != 0);
      if (s->list) EnableWindow(s->list, wParam != 0);
      InvalidateRect(combo, nullptr, FALSE);
      return 0;
    case WM_SETFONT: setFont(*s, wParam, lParam); return 0;
    // 0 when no font was set; drawing then uses the system font.
    case WM_GETFONT: return s->font;
    // Cancel mode closes an open list as cancelled and releases the capture.
    case WM_CANCELMODE: closeUp(combo, *s, false); return 0;
    default: return comboMessage(combo, *s, msg, wParam, lParam);
  }
}

}  // namespace

// The low two style bits: CBS_SIMPLE 1, CBS_DROPDOWN 2, CBS_DROPDOWNLIST 3.
DWORD comboKind(HWND combo) { return kindOf(combo, 0x03); }

// True for any window that has combo state, whatever its class name.
bool isComboBox(HWND hwnd) { return Combos::get().find(hwnd) != nullptr; }

// All rectangles are in client coordinates and fieldHeight tall; a simple combo's button stays
// empty.
ComboLayout comboLayout(HWND combo, const ComboState& s) {
  RECT client;
  GetClientRect(combo, &client);
  ComboLayout layout;
  switch (comboKind(combo)) {
    case CBS_SIMPLE: layout.field = RECT{0, 0, client.right, s.fieldHeight}; break;
    case CBS_DROPDOWN:
      // E.g. a client width of 100 gives a button spanning 83..100 and, for a drop-down, a field
      // 0..80, leaving the three-pixel gap 80..83.
      layout.button = RECT{client.right - kComboButtonWidth, 0, client.right, s.fieldHeight};
      layout.field = RECT{0, 0, layout.button.left - kComboButtonGap, s.fieldHeight};
      break;
    default:
      layout.button = RECT{client.right - kComboButtonWidth, 0, client.right, s.fieldHeight};
      // A drop-down list's field reaches one pixel into the button, 0..84 for a width of 100, so
      // the field frame's right column and the button's left column coincide.
      layout.field = RECT{0, 0, layout.button.left + 1, s.fieldHeight};
      break;
  }
  return layout;
}

void registerComboBox() {
  WNDCLASS wc;
  // CS_DBLCLKS delivers WM_LBUTTONDBLCLK, which comboProc handles like a press; CS_GLOBALCLASS
  // makes the class usable from any instance.
  wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
  wc.lpfnWndProc = comboProc;
  wc.cbWndExtra = 6;
  wc.hCursor = LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW));
  wc.lpszClassName = "ComboBox";
  registerSystemClass(wc);
}

}  // namespace px::user::controls
