// The dialog keyboard interface: Tab and Shift+Tab over WS_TABSTOP controls, arrows within a
// WS_GROUP group, Enter to the default button, Escape as IDCANCEL and mnemonics, each asked
// of the control through WM_GETDLGCODE first.
#include "platform/user/controls/controls.h"
#include "platform/user/dialogs/dialogstate.h"
#include "platform/user/mnemonics.h"
#include "platform/user/window.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace px::user {

namespace {

std::vector<HWND> controlsOf(HWND dialog) {
  std::vector<HWND> out;
  for (HWND h = GetWindow(dialog, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) out.push_back(h);
  return out;
}

DWORD styleOf(HWND h) { return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)); }

constexpr DWORD kButtonTypeMask = 0x0F;

// The control's own visible and enabled bits (a hidden dialog's controls still count).
bool usable(HWND h) {
  const DWORD style = styleOf(h);
  return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

int indexOf(const std::vector<HWND>& controls, HWND h) {
  for (std::size_t i = 0; i < controls.size(); ++i)
    if (controls[i] == h) return static_cast<int>(i);
  return -1;
}

// The direct child of the dialog that holds `h` (a combo's edit answers for its combo).
HWND dialogChildOf(HWND dialog, HWND h) {
  while (h && GetParent(h) != dialog) h = GetParent(h);
  return h;
}

// Walks from `from` (exclusive) in one direction, wrapping, and returns the first control
// `accept` takes; 0 when none.
template <typename Accept>
HWND walk(const std::vector<HWND>& controls, int from, bool previous, Accept accept) {
  const int n = static_cast<int>(controls.size());
  for (int step = 1; step <= n; ++step) {
    const int i = ((from + (previous ? -step : step)) % n + n) % n;
    if (accept(controls[static_cast<std::size_t>(i)])) return controls[static_cast<std::size_t>(i)];
  }
  return 0;
}

bool isRadio(HWND h) { return (dialogCode(h) & DLGC_RADIOBUTTON) != 0; }

// The group of the control at `at`: from the WS_GROUP control at or before it up to the next
// WS_GROUP control; [first, end) as indices.
std::pair<int, int> groupRange(const std::vector<HWND>& controls, int at) {
  int first = at;
  while (first > 0 && !(styleOf(controls[static_cast<std::size_t>(first)]) & WS_GROUP)) --first;
  int end = at + 1;
  while (end < static_cast<int>(controls.size()) && !(styleOf(controls[static_cast<std::size_t>(end)]) & WS_GROUP))
    ++end;
  return {first, end};
}

// The checked radio button of the group of the radio at `at`, or that radio when none is.
HWND checkedRadioOrSelf(const std::vector<HWND>& controls, int at) {
  const auto [first, end] = groupRange(controls, at);
  for (int i = first; i < end; ++i) {
    const HWND h = controls[static_cast<std::size_t>(i)];
    if (usable(h) && isRadio(h) && SendMessage(h, BM_GETCHECK, 0, 0) != 0) return h;
  }
  return controls[static_cast<std::size_t>(at)];
}

std::string textOf(HWND h) {
  char buffer[256] = {};
  GetWindowText(h, buffer, sizeof buffer);
  return buffer;
}

bool takesMnemonic(HWND h, char key) {
  if (!usable(h)) return false;
  if ((dialogCode(h) & DLGC_STATIC) && (styleOf(h) & SS_NOPREFIX)) return false;
  return hasMnemonic(textOf(h), key);
}

// Alt+letter (or the letter where the focus takes no characters). A letter that several
// controls share moves the focus to the next of them and presses nothing; a letter of one
// button alone presses it; a label gives the focus to the control after it.
bool onMnemonic(HWND dialog, HWND focus, char key) {
  const std::vector<HWND> controls = controlsOf(dialog);
  if (controls.empty()) return false;
  const auto holders = std::count_if(controls.begin(), controls.end(), [key](HWND h) { return takesMnemonic(h, key); });
  const HWND target = walk(controls, indexOf(controls, dialogChildOf(dialog, focus)), false,
                           [key](HWND h) { return takesMnemonic(h, key); });
  if (!target) return false;
  const LRESULT code = dialogCode(target);
  if (code & DLGC_STATIC) {
    const int at = indexOf(controls, target);
    const HWND next = walk(controls, at, false, [](HWND h) { return usable(h) && !(dialogCode(h) & DLGC_STATIC); });
    if (next) focusDialogControl(dialog, next);
    return true;
  }
  if ((code & DLGC_BUTTON) && holders == 1) {
    if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) focusDialogControl(dialog, target);
    clickControl(target);
    return true;
  }
  focusDialogControl(dialog, target);
  return true;
}

void onEnter(HWND dialog, HWND focus, LRESULT focusCode) {
  int id = IDOK;
  if (focusCode & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
    id = GetDlgCtrlID(focus);
  } else {
    const LRESULT answer = SendMessage(dialog, DM_GETDEFID, 0, 0);
    if (HIWORD(answer) == DC_HASDEFID) id = LOWORD(answer);
  }
  const HWND button = GetDlgItem(dialog, id);
  if (button && !IsWindowEnabled(button)) {
    MessageBeep(0);
    return;
  }
  sendCommandClick(dialog, id);
}

// The control an arrow key moves to within the group: labels, pictures and group frames
// take no focus from the arrows unless they are tab stops.
HWND nextArrowItem(HWND dialog, HWND focus, bool previous) {
  HWND next = focus;
  for (;;) {
    next = GetNextDlgGroupItem(dialog, next, previous ? TRUE : FALSE);
    if (!next || next == focus) return next;
    if (!(dialogCode(next) & DLGC_STATIC) || (styleOf(next) & WS_TABSTOP)) return next;
  }
}

// An auto radio button reached by an arrow key is checked, as a click would.
void checkAutoRadio(HWND dialog, HWND target) {
  if (!(dialogCode(target) & DLGC_RADIOBUTTON)) return;
  if ((styleOf(target) & kButtonTypeMask) != BS_AUTORADIOBUTTON) return;
  clickControl(target);
  (void)dialog;
}

bool onKeyDown(HWND dialog, MSG* msg, HWND focus, LRESULT code) {
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  switch (msg->wParam) {
    case VK_TAB: {
      if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) return false;
      const HWND next = GetNextDlgTabItem(dialog, focus, shift ? TRUE : FALSE);
      if (next) focusDialogControl(dialog, next);
      return true;
    }
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
      if (code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS)) return false;
      const bool previous = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
      const HWND next = nextArrowItem(dialog, focus, previous);
      if (next && next != focus) {
        focusDialogControl(dialog, next);
        checkAutoRadio(dialog, next);
      }
      return true;
    }
    case VK_RETURN:
      if (code & DLGC_WANTALLKEYS) return false;
      onEnter(dialog, focus, code);
      return true;
    case VK_ESCAPE:
    case VK_CANCEL:
      if (code & DLGC_WANTALLKEYS) return false;
      sendCommandClick(dialog, IDCANCEL);
      return true;
    default:
      return false;
  }
}

}  // namespace

}  // namespace px::user

using namespace px::user;

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  if (!IsWindow(dialog)) return 0;
  const std::vector<HWND> controls = controlsOf(dialog);
  if (controls.empty()) return 0;
  const int at = control ? indexOf(controls, dialogChildOf(dialog, control)) : (previous ? 0 : -1);
  const int from = at < 0 ? (previous ? 0 : static_cast<int>(controls.size()) - 1) : at;
  // A group of radio buttons is one stop, entered at its checked button.
  const std::pair<int, int> ownGroup = at >= 0 && isRadio(controls[static_cast<std::size_t>(at)])
                                           ? groupRange(controls, at)
                                           : std::pair<int, int>{-1, -1};
  const HWND next = walk(controls, from, previous != FALSE, [&](HWND h) {
    if (!usable(h) || !(styleOf(h) & WS_TABSTOP)) return false;
    const int i = indexOf(controls, h);
    return !(isRadio(h) && i >= ownGroup.first && i < ownGroup.second);
  });
  if (!next) return control;
  return isRadio(next) ? checkedRadioOrSelf(controls, indexOf(controls, next)) : next;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  if (!IsWindow(dialog)) return 0;
  const std::vector<HWND> controls = controlsOf(dialog);
  const int at = indexOf(controls, dialogChildOf(dialog, control));
  if (at < 0) return 0;
  const auto [first, end] = groupRange(controls, at);
  const std::vector<HWND> group(controls.begin() + first, controls.begin() + end);
  const HWND next = walk(group, at - first, previous != FALSE, [](HWND h) { return usable(h); });
  return next ? next : control;
}

BOOL IsDialogMessage(HWND dialog, MSG* msg) {
  if (!msg || !IsWindow(dialog)) return FALSE;
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
  const HWND focus = msg->hwnd;
  switch (msg->message) {
    case WM_KEYDOWN: {
      const LRESULT code = dialogCode(focus, msg);
      if (onKeyDown(dialog, msg, focus, code)) return TRUE;
      break;
    }
    case WM_CHAR: {
      const LRESULT code = dialogCode(focus, msg);
      if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) break;
      if (msg->wParam == '\t' || msg->wParam == '\r' || msg->wParam == 27) return TRUE;
      if (onMnemonic(dialog, focus, static_cast<char>(msg->wParam))) return TRUE;
      break;
    }
    case WM_SYSCHAR:
      if (onMnemonic(dialog, focus, static_cast<char>(msg->wParam))) return TRUE;
      break;
    default:
      break;
  }
  TranslateMessage(msg);
  DispatchMessage(msg);
  return TRUE;
}
