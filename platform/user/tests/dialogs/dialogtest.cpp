#include "dialogtest.h"

namespace px::testing {

namespace {

std::vector<DialogMessage> g_dialogMessages;
std::vector<DialogMessage> g_controlMessages;
std::function<BOOL(HWND, UINT, WPARAM, LPARAM)> g_hook;

DWORD styleOf(HWND h) { return static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)); }

LRESULT buttonCode(DWORD type) {
  switch (type) {
    case 0: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case 1: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case 4:
    case 9: return DLGC_BUTTON | DLGC_RADIOBUTTON;
    default: return DLGC_BUTTON;
  }
}

// The loop walks the button's group with GetNextDlgGroupItem until it wraps back to the clicked
// button or runs out. It checks the clicked button and unchecks every other type-9 button it
// passes.
void autoRadioClicked(HWND button) {
  const HWND dialog = GetParent(button);
  HWND h = button;
  do {
    if ((styleOf(h) & 0xF) == 9) SendMessage(h, BM_SETCHECK, h == button ? 1 : 0, 0);
    h = GetNextDlgGroupItem(dialog, h, FALSE);
  } while (h && h != button);
}

LRESULT standInButton(HWND h, UINT m, WPARAM w, LPARAM l) {
  const DWORD type = styleOf(h) & 0xF;
  // Only messages from WM_USER up are logged, so the BM_ traffic shows up without the frame's
  // ordinary messages.
  if (m >= WM_USER) g_controlMessages.push_back({h, m, w, l});
  switch (m) {
    case WM_GETDLGCODE: return buttonCode(type);
    case BM_GETCHECK: return GetWindowWord(h, 0);
    case BM_SETCHECK: SetWindowWord(h, 0, w); return 0;
    // BM_SETSTYLE replaces only the low four type bits and keeps the rest of the style.
    case BM_SETSTYLE: SetWindowLong(h, GWL_STYLE, static_cast<LONG>((styleOf(h) & ~0xFu) | (w & 0xF))); return 0;
    case WM_LBUTTONUP:
      // The check state lives in the two extra window bytes. A type-3 button toggles it on a
      // click, and this happens before WM_COMMAND so the parent reads the new state.
      if (type == 3) SetWindowWord(h, 0, GetWindowWord(h, 0) ? 0 : 1);
      if (type == 9) autoRadioClicked(h);
      // The click reaches the parent as WM_COMMAND with the control id in wParam, and with the
      // button handle and a zero notification code (BN_CLICKED) in lParam.
      SendMessage(GetParent(h), WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(h)), MAKELONG(h, 0));
      return 0;
    default: return DefWindowProc(h, m, w, l);
  }
}

LRESULT standInEdit(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m >= WM_USER) g_controlMessages.push_back({h, m, w, l});
  if (m == WM_GETDLGCODE) return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  // WM_SETFONT lies below WM_USER, so the edit logs it separately. The font test relies on this
  // being the only control that does.
  if (m == WM_SETFONT) g_controlMessages.push_back({h, m, w, l});
  return DefWindowProc(h, m, w, l);
}

LRESULT standInStatic(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_GETDLGCODE) return DLGC_STATIC;
  return DefWindowProc(h, m, w, l);
}

void registerStandIn(const char* name, WNDPROC proc) {
  WNDCLASS wc;
  wc.style = CS_GLOBALCLASS;
  wc.lpfnWndProc = proc;
  // These two extra bytes hold the word that BM_GETCHECK and BM_SETCHECK read and write.
  wc.cbWndExtra = 2;
  // The tests pass this same instance value when they create dialogs.
  wc.hInstance = 0x21;
  wc.lpszClassName = name;
  RegisterClass(&wc);
}

}  // namespace

void DialogTest::SetUp() {
  UserTest::SetUp();
  g_dialogMessages.clear();
  g_controlMessages.clear();
  g_hook = nullptr;
}

void DialogTest::TearDown() {
  g_hook = nullptr;
  UserTest::TearDown();
}

void DialogTest::inTask(std::function<void()> body) {
  // The classes are registered inside the task before the body runs, because the header registers
  // them for the current task.
  runInTask([body = std::move(body)] {
    registerStandIns();
    body();
  });
}

void DialogTest::registerStandIns() {
  registerStandIn("TestButton", standInButton);
  registerStandIn("TestEdit", standInEdit);
  registerStandIn("TestStatic", standInStatic);
  registerRecorder();
}

std::vector<BYTE> DialogTest::bytesOf(const DialogDescription& description) {
  return buildDialogTemplate(description);
}

BOOL DialogTest::recordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  g_dialogMessages.push_back({hwnd, msg, wParam, lParam});
  // When a hook is set, it alone decides the answer after the message has been logged.
  if (g_hook) return g_hook(hwnd, msg, wParam, lParam);
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
    // The command id becomes the dialog's end value, so Cancel ends it with IDCANCEL.
    EndDialog(hwnd, wParam);
    return TRUE;
  }
  return FALSE;
}

std::vector<DialogMessage>& DialogTest::dialogMessages() { return g_dialogMessages; }

std::vector<DialogMessage> DialogTest::dialogMessagesOf(UINT message) {
  std::vector<DialogMessage> out;
  for (const auto& m : g_dialogMessages)
    if (m.message == message) out.push_back(m);
  return out;
}

std::function<BOOL(HWND, UINT, WPARAM, LPARAM)>& DialogTest::dialogHook() { return g_hook; }

std::vector<DialogMessage>& DialogTest::controlMessages() { return g_controlMessages; }

DialogDescription standardDialog() {
  DialogDescription d;
  d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  d.x = 10;
  d.y = 10;
  d.cx = 200;
  d.cy = 120;
  d.caption = "Test";
  // The label has no WS_TABSTOP, so the edit is the first tab stop. WS_GROUP on the first radio
  // starts a group that the next two join, and the check box starts its own group. OK, type 1, is
  // the default push button, and Cancel has no WS_GROUP, so it belongs to OK's group.
  d.items = {
      {4, 6, 40, 10, kLabelId, WS_VISIBLE, "TestStatic", "&Name:"},
      {50, 4, 100, 12, kEditId, WS_VISIBLE | WS_TABSTOP | WS_GROUP, "TestEdit", ""},
      {4, 24, 60, 10, kRadio1Id, WS_VISIBLE | WS_TABSTOP | WS_GROUP | 9, "TestButton", "&First"},
      {4, 36, 60, 10, kRadio2Id, WS_VISIBLE | 9, "TestButton", "&Second"},
      {4, 48, 60, 10, kRadio3Id, WS_VISIBLE | 9, "TestButton", "T&hird"},
      {4, 64, 60, 10, kCheckId, WS_VISIBLE | WS_TABSTOP | WS_GROUP | 3, "TestButton", "&Loud"},
      {140, 80, 50, 14, IDOK, WS_VISIBLE | WS_TABSTOP | WS_GROUP | 1, "TestButton", "OK"},
      {140, 100, 50, 14, IDCANCEL, WS_VISIBLE | WS_TABSTOP | 0, "TestButton", "Cancel"},
  };
  return d;
}

}  // namespace px::testing
