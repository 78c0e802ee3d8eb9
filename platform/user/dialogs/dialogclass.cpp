// The dialog class and DefDlgProc: the dialog procedure first, then the defaults of the
// dialog manager (default button, focus memory, WM_CTLCOLOR colours, Close as Cancel).
#include "platform/core/machine.h"
#include "platform/gdi/gdi.h"
#include "platform/user/paint.h"
#include "platform/user/classes.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialogs/dialogstate.h"
#include "platform/user/window.h"

namespace px::user {

namespace {

// For these messages DefDlgProc returns the dialog procedure's BOOL itself and not DWL_MSGRESULT,
// so a procedure answering WM_CTLCOLOR returns its brush as that value. A nonzero WM_INITDIALOG
// answer is what makes createDialogFromTemplate set the focus.
bool returnsValueDirectly(UINT msg) {
  switch (msg) {
    case WM_CTLCOLOR:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
    case WM_INITDIALOG:
      return true;
    default:
      return false;
  }
}

// Judged by WM_GETDLGCODE rather than by class name, so any control that reports either
// push-button code counts.
bool isPushButton(HWND control) {
  return (dialogCode(control) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

// A null handle or a control that is not a push button is skipped, so checkboxes and radios are
// never restyled here.
void setButtonDefault(HWND control, bool isDefault) {
  if (!control || !isPushButton(control)) return;
  SendMessage(control, BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

// The old default loses its frame before the new id is stored. An id with no control is still
// recorded and reported by DM_GETDEFID; GetDlgItem gives 0 and setButtonDefault ignores it.
LRESULT onSetDefaultId(HWND dialog, DialogData& data, WORD id) {
  if (data.hasDefaultId) setButtonDefault(GetDlgItem(dialog, data.defaultId), false);
  data.defaultId = id;
  data.hasDefaultId = true;
  setButtonDefault(GetDlgItem(dialog, id), true);
  return TRUE;
}

// The default colours for the dialog and its controls are the window background and window text,
// with the matching system brush returned.
LRESULT onCtlColor(WPARAM wParam) {
  const HDC hdc = wParam;
  SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
  SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
  return px_sysColorBrush(COLOR_WINDOW);
}

// The saved focus is used only while it is still a live child of this dialog. Otherwise the first
// tab stop is used; with none, the focus is left alone.
void restoreFocus(HWND dialog, DialogData& data) {
  HWND target = data.savedFocus;
  if (!IsWindow(target) || !IsChild(dialog, target)) target = GetNextDlgTabItem(dialog, 0, FALSE);
  if (target) focusDialogControl(dialog, target);
}

// A nonzero low word of lParam means wParam is the control to focus. Otherwise wParam chooses the
// direction, nonzero meaning the previous tab stop. Either way the target must be a child of the
// dialog.
void onNextControl(HWND dialog, WPARAM wParam, LPARAM lParam) {
  HWND target = 0;
  if (LOWORD(lParam) != 0)
    target = wParam;
  else
    target = GetNextDlgTabItem(dialog, GetFocus(), wParam != 0 ? TRUE : FALSE);
  if (target && IsChild(dialog, target)) focusDialogControl(dialog, target);
}

// Runs at WM_NCDESTROY and deletes the bold font made at creation. Once the entry is erased,
// dialogData returns null, so any later message goes straight to DefWindowProc.
void onDestroyed(HWND dialog) {
  DialogRegistry& registry = dialogRegistry();
  auto it = registry.dialogs.find(dialog);
  if (it == registry.dialogs.end()) return;
  if (it->second.font) DeleteObject(it->second.font);
  registry.dialogs.erase(it);
}

// With no registry entry (a window of this class not made from a template, or one past
// WM_NCDESTROY), only DefWindowProc applies.
LRESULT defaultDialogMessage(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  DialogData* data = dialogData(dialog);
  if (!data) return DefWindowProc(dialog, msg, wParam, lParam);
  switch (msg) {
    case DM_GETDEFID:
      // A default id of 1 is reported as MAKELONG(1, DC_HASDEFID). Zero means there is none, and
      // the Enter key then falls back to IDOK.
      return data->hasDefaultId ? MAKELONG(data->defaultId, DC_HASDEFID) : 0;
    case DM_SETDEFID:
      return onSetDefaultId(dialog, *data, wParam);
    case WM_CLOSE:
      // Close becomes an IDCANCEL click, with the Cancel button's handle (0 if absent) in lParam.
      // It is posted rather than sent, so the close request returns before the dialog procedure
      // sees the command.
      PostMessage(dialog, WM_COMMAND, IDCANCEL, MAKELONG(GetDlgItem(dialog, IDCANCEL), BN_CLICKED));
      return 0;
    case WM_ACTIVATE:
      // On deactivation the focused child is remembered so WM_SETFOCUS can restore it later. Only
      // this case skips DefWindowProc.
      if (LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus && IsChild(dialog, focus)) data->savedFocus = focus;
        return 0;
      }
      return DefWindowProc(dialog, msg, wParam, lParam);
    case WM_SETFOCUS:
      restoreFocus(dialog, *data);
      return 0;
    case WM_NEXTDLGCTL:
      onNextControl(dialog, wParam, lParam);
      return 0;
    case WM_CTLCOLOR:
      return onCtlColor(wParam);
    case WM_GETFONT:
      return data->font;
    case WM_ERASEBKGND: {
      RECT client;
      GetClientRect(dialog, &client);
      // The brush is asked of the dialog itself with CTLCOLOR_DLG, so the dialog procedure can
      // supply its own brush before onCtlColor's default. A null brush leaves the background
      // unpainted but still reports it erased.
      const auto brush = static_cast<HBRUSH>(
          SendMessage(dialog, WM_CTLCOLOR, wParam, MAKELONG(dialog, CTLCOLOR_DLG)));
      if (brush) FillRect(wParam, &client, brush);
      return TRUE;
    }
    case WM_NCDESTROY:
      onDestroyed(dialog);
      return DefWindowProc(dialog, msg, wParam, lParam);
    default:
      return DefWindowProc(dialog, msg, wParam, lParam);
  }
}

// Every window of the dialog class goes through DefDlgProc, so the dialog procedure always sees a
// message before the defaults.
LRESULT dialogClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefDlgProc(hwnd, msg, wParam, lParam);
}

}  // namespace

DialogRegistry& dialogRegistry() { return px::machine().state<DialogRegistry>(); }

DialogData* dialogData(HWND dialog) {
  auto& dialogs = dialogRegistry().dialogs;
  auto it = dialogs.find(dialog);
  // A handle still in the registry but no longer a window also gives null.
  if (it == dialogs.end() || !IsWindow(dialog)) return nullptr;
  return &it->second;
}

void ensureDialogClass() {
  DialogRegistry& registry = dialogRegistry();
  // The flag is set only when registration succeeds, so a failed registration is tried again on
  // the next call.
  if (registry.classRegistered) return;
  WNDCLASS wc;
  wc.style = CS_DBLCLKS | CS_SAVEBITS;
  wc.lpfnWndProc = dialogClassProc;
  wc.cbWndExtra = DLGWINDOWEXTRA;
  wc.lpszClassName = kDialogClassName;
  registry.classRegistered = registerSystemClass(wc) != 0;
}

LONG dialogProcToken(DLGPROC proc) {
  if (!proc) return 0;
  auto& tokens = dialogRegistry().procTokens;
  for (std::size_t i = 0; i < tokens.size(); ++i)
    if (tokens[i] == proc) return static_cast<LONG>(0x7D000000 + i + 1);
  tokens.push_back(proc);
  return static_cast<LONG>(0x7D000000 + tokens.size());
}

DLGPROC dialogProcFromToken(LONG token) {
  const auto& tokens = dialogRegistry().procTokens;
  // Inverts dialogProcToken. Zero or any value outside the list gives null, and DefDlgProc then
  // uses only the defaults.
  const long index = static_cast<long>(token) - 0x7D000000 - 1;
  if (index < 0 || static_cast<std::size_t>(index) >= tokens.size()) return nullptr;
  return tokens[static_cast<std::size_t>(index)];
}

LRESULT dialogCode(HWND control, MSG* msg) {
  // A null control has no DLGC bits.
  return control ? SendMessage(control, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(msg)) : 0;
}

void focusDialogControl(HWND dialog, HWND control) {
  DialogData* data = dialogData(dialog);
  const LRESULT code = dialogCode(control);
  // For example, with default OK focused on an edit: tabbing to Cancel strips OK's frame and gives
  // it to Cancel; tabbing back to the edit strips Cancel and restores OK.
  if (data && data->hasDefaultId) {
    const HWND defaultButton = GetDlgItem(dialog, data->defaultId);
    const HWND oldFocus = GetFocus();
    // A push button with the focus shows as the default; the push button that loses the focus
    // gives the frame up, and leaving the push buttons gives it back to the default one.
    if (code & DLGC_UNDEFPUSHBUTTON) {
      if (defaultButton != control) setButtonDefault(defaultButton, false);
      if (oldFocus && oldFocus != control && isPushButton(oldFocus)) setButtonDefault(oldFocus, false);
      setButtonDefault(control, true);
    } else if (!(code & DLGC_DEFPUSHBUTTON)) {
      if (oldFocus != defaultButton && oldFocus && isPushButton(oldFocus)) setButtonDefault(oldFocus, false);
      setButtonDefault(defaultButton, true);
    }
  }
  SetFocus(control);
  // Controls reporting DLGC_HASSETSEL get all their text selected (0 to 0xFFFF) when focused this
  // way.
  if (code & DLGC_HASSETSEL) SendMessage(control, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
}

void sendCommandClick(HWND dialog, int id) {
  const HWND control = GetDlgItem(dialog, id);
  // Sent synchronously. lParam carries the control handle, or 0 when no control has that id.
  SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), MAKELONG(control, BN_CLICKED));
}

}  // namespace px::user

using namespace px::user;

LRESULT DefDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!IsWindow(dialog)) return 0;
  const DLGPROC proc = dialogProcFromToken(GetWindowLong(dialog, DWL_DLGPROC));
  if (proc) {
    // Cleared before each call so a value left over from an earlier message is never returned.
    SetWindowLong(dialog, DWL_MSGRESULT, 0);
    const BOOL handled = proc(dialog, msg, wParam, lParam);
    // If the procedure destroyed the dialog, its BOOL is returned and no defaults run.
    if (!IsWindow(dialog)) return handled;
    if (handled) return returnsValueDirectly(msg) ? handled : GetWindowLong(dialog, DWL_MSGRESULT);
  }
  // An unhandled WM_INITDIALOG answers 0, so creation sets no focus.
  if (msg == WM_INITDIALOG) return 0;
  return defaultDialogMessage(dialog, msg, wParam, lParam);
}

void EndDialog(HWND dialog, int result) {
  DialogData* data = dialogData(dialog);
  if (!data) return;
  // Only flags the result. The modal loop reads ended and result; a modal dialog is not hidden
  // here.
  data->ended = true;
  data->result = result;
  // A modeless dialog is hidden; its owner destroys it.
  if (!data->modal) ShowWindow(dialog, SW_HIDE);
  // Wake the modal loop in case the call came from outside it.
  PostMessage(dialog, WM_NULL, 0, 0);
}
