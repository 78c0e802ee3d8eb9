/*
 * A small layer over the platform's dialog manager that routes window messages to member functions
 * of dialog objects. Constructing an Application registers it globally, and its run calls
 * InitInstance. DoModal passes the dialog object to the dialog procedure. On WM_INITDIALOG the
 * procedure records window and object in a shared map, and later messages find the object there.
 * dispatch repacks each message into Win32 form and looks for a message-map line. Unmatched
 * messages get light-grey colours, OK and Cancel handling. Default hands the current message to
 * DefDlgProc, and the procedure answers FALSE while that message is being defaulted.
 */
#include "cdtools/drvpick/frame/frame.h"

#include "platform/gdi/gdi.h"

#include <algorithm>
#include <map>

namespace drvpick::frame {

namespace {

// This holds the last Application constructed and is cleared only when that one is destroyed.
Application* g_application = nullptr;

// The dialogs running now, by window: a dialog procedure finds its object here.
std::map<HWND, Dialog*>& runningDialogs() {
  static std::map<HWND, Dialog*> dialogs;
  return dialogs;
}

void centre(HWND window, HWND parent) {
  // Without a parent, the dialog is centred on the whole screen.
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (parent) GetWindowRect(parent, &area);
  RECT r;
  GetWindowRect(window, &r);
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  // Offsets are clamped at 0: a 600-wide dialog over a parent spanning 0 to 400 gives (400-600)/2
  // = -100, which becomes 0.
  const int x = std::max(0, (area.left + area.right - width) / 2);
  const int y = std::max(0, (area.top + area.bottom - height) / 2);
  SetWindowPos(window, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The three-dimensional look: the dialog and its controls on light grey.
HBRUSH threeDimensionalColours(HDC hdc) {
  SetBkColor(hdc, RGB(192, 192, 192));
  SetTextColor(hdc, RGB(0, 0, 0));
  return static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
}

// Messages whose answer the dialog procedure gives as its return value.
bool answersDirectly(UINT message) { return message == WM_QUERYDRAGICON || message == WM_CTLCOLOR; }

}  // namespace

Message32 toWin32(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_COMMAND) return Message32{message, wParam, lParam};
  // Win16 packs WM_COMMAND as id in wParam, with the control in lParam's low word and the code in
  // its high word. Win32 wants id | code << 16 in wParam and the control in lParam.
  const auto control = static_cast<HWND>(LOWORD(lParam));
  const WORD code = HIWORD(lParam);
  return Message32{message, makeWParam32(static_cast<WORD>(wParam), code), static_cast<LPARAM>(control)};
}

Dialog::Dialog(int templateId, HWND parent) : templateId_(templateId), parent_(parent) {}

Dialog::~Dialog() {
  // hwnd_ is already 0 after WM_NCDESTROY, so the entry is erased only if the window still exists.
  if (hwnd_) runningDialogs().erase(hwnd_);
}

int Dialog::DoModal() {
  // The object pointer reaches dialogProc as WM_INITDIALOG's lParam.
  return DialogBoxParam(AfxGetInstanceHandle(), MAKEINTRESOURCE(templateId_), parent_, &Dialog::dialogProc,
                        reinterpret_cast<LPARAM>(this));
}

BOOL Dialog::OnInitDialog() {
  for (const DialogInitEntry& entry : initData())
    SendDlgItemMessage(hwnd_, entry.controlId, entry.addMessage, 0, reinterpret_cast<LPARAM>(entry.text.c_str()));
  DoDataExchange();
  return TRUE;
}

void Dialog::OnOK() { EndDialog(hwnd_, IDOK); }

void Dialog::OnCancel() { EndDialog(hwnd_, IDCANCEL); }

LRESULT Dialog::Default() {
  // The dialog manager calls this dialog's procedure first: for this message it must answer
  // "not handled" so the manager's own handling runs.
  const UINT saved = defaulting_;
  // Saving and restoring the previous value lets Default nest.
  defaulting_ = current_.message;
  const LRESULT result = DefDlgProc(hwnd_, current_.message, current_.wParam, current_.lParam);
  defaulting_ = saved;
  return result;
}

const MessageMapEntry* Dialog::findEntry(const Message32& m) const {
  for (const MessageMapEntry& entry : messageMap()) {
    if (entry.message != m.message) continue;
    // WM_COMMAND lines match only when both the id and the code match; other lines match on the
    // message alone. The first matching line wins.
    if (m.message == WM_COMMAND && (entry.id != LOWORD(m.wParam) || entry.code != HIWORD(m.wParam))) continue;
    return &entry;
  }
  return nullptr;
}

BOOL Dialog::dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  // The outer message is restored afterwards, so a message sent during a handler cannot change
  // what Default hands on.
  const Current saved = current_;
  current_ = Current{message, wParam, lParam};
  const Message32 m = toWin32(message, wParam, lParam);
  BOOL handled = FALSE;
  if (const MessageMapEntry* entry = findEntry(m)) {
    const LRESULT result = entry->handler(*this, m);
    handled = answersDirectly(message) ? static_cast<BOOL>(result) : TRUE;
  } else if (message == WM_CTLCOLOR && AfxGetApp() && AfxGetApp()->threeDimensional()) {
    // The brush handle itself is the answer to WM_CTLCOLOR.
    handled = static_cast<BOOL>(threeDimensionalColours(static_cast<HDC>(wParam)));
  } else if (message == WM_COMMAND && HIWORD(m.wParam) == BN_CLICKED && LOWORD(m.wParam) == IDOK) {
    OnOK();
    handled = TRUE;
  } else if (message == WM_COMMAND && HIWORD(m.wParam) == BN_CLICKED && LOWORD(m.wParam) == IDCANCEL) {
    OnCancel();
    handled = TRUE;
  }
  current_ = saved;
  return handled;
}

BOOL Dialog::dialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* dialog = reinterpret_cast<Dialog*>(lParam);
    dialog->hwnd_ = hwnd;
    // The object is registered before OnInitDialog, so messages sent during initialisation find
    // it.
    runningDialogs()[hwnd] = dialog;
    RECT before;
    GetWindowRect(hwnd, &before);
    const BOOL result = dialog->OnInitDialog();
    RECT after;
    GetWindowRect(hwnd, &after);
    // A top-level dialog that its initialisation did not move is centred on its parent, or on
    // the screen without one.
    if (EqualRect(&before, &after) && !(GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD)) centre(hwnd, dialog->parent_);
    return result;
  }
  const auto it = runningDialogs().find(hwnd);
  // A window with no registered object answers FALSE and is left to the dialog manager.
  if (it == runningDialogs().end()) return FALSE;
  Dialog* dialog = it->second;
  // The message that Default is handing to DefDlgProc comes back here and must answer FALSE, or it
  // would be handled again.
  if (dialog->defaulting_ == message) return FALSE;
  if (message == WM_NCDESTROY) {
    runningDialogs().erase(it);
    // Zeroing hwnd_ stops the destructor from erasing the entry a second time.
    dialog->hwnd_ = 0;
    return FALSE;
  }
  return dialog->dispatch(message, wParam, lParam);
}

Application::Application() { g_application = this; }

Application::~Application() {
  if (g_application == this) g_application = nullptr;
}

void Application::Enable3dControls() { threeDimensional_ = true; }

int Application::run(HINSTANCE instance) {
  // The instance is stored before InitInstance, so AfxGetInstanceHandle works inside it, for
  // example for LoadIcon in a dialog's constructor.
  instance_ = instance;
  m_pMainWnd = nullptr;
  const BOOL keepRunning = InitInstance();
  m_pMainWnd = nullptr;
  // TRUE from InitInstance gives 1 and FALSE gives 0.
  return keepRunning ? 1 : 0;
}

Application* AfxGetApp() { return g_application; }

// Without an application object, the handle is 0.
HINSTANCE AfxGetInstanceHandle() { return g_application ? g_application->instance() : 0; }

}  // namespace drvpick::frame
