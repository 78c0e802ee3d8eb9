/*
 * Opens a light grey dialog for control tests and records what its controls tell it. openDialog
 * starts a task named "GALLERY" that registers with the library, builds an empty popup template
 * and sizes the dialog. It then runs the test's make callback to add controls and loops on
 * messages until a WM_CLOSE for the dialog arrives. recordingDialogProc offers every message to
 * the static dialogHook first, paints the background, and appends command, scroll, draw-item and
 * middle-button messages to the static notices list. SetUp and TearDown reset both statics, and
 * every input helper runs until idle after injecting.
 */
#include "dialog_fixture.h"

#include "platform/kernel/dialogtemplate.h"
#include "platform/user/paint.h"

namespace zvui::testing {

namespace {

// If the hook answers TRUE, both the painting and the recording are skipped for that message.
BOOL recordingDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (ZvuiDialogTest::dialogHook() && ZvuiDialogTest::dialogHook()(hwnd, message, wParam, lParam)) return TRUE;
  switch (message) {
    case WM_CTLCOLOR:
      SetBkColor(reinterpret_cast<HDC>(wParam), RGB(192, 192, 192));
      // Returns the stock light grey brush, which controls use for their background, and sets the
      // matching text background colour.
      return static_cast<BOOL>(GetStockObject(LTGRAY_BRUSH));
    case WM_ERASEBKGND: {
      RECT client;
      GetClientRect(hwnd, &client);
      FillRect(static_cast<HDC>(wParam), &client, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
      return TRUE;
    }
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_DRAWITEM:
    case WM_MBUTTONDOWN:
    // Answering TRUE tells the dialog manager that these messages were handled.
    case WM_MBUTTONUP: ZvuiDialogTest::notices().push_back({hwnd, message, wParam, lParam}); return TRUE;
    default: return FALSE;
  }
}

}  // namespace

std::vector<Notice>& ZvuiDialogTest::notices() {
  // A function-local static, shared by the tests and by the free dialog procedure, which has no
  // object to reach.
  static std::vector<Notice> list;
  return list;
}

std::vector<Notice> ZvuiDialogTest::noticesOf(UINT message) {
  std::vector<Notice> out;
  for (const Notice& n : notices())
    if (n.message == message) out.push_back(n);
  return out;
}

std::function<BOOL(HWND, UINT, WPARAM, LPARAM)>& ZvuiDialogTest::dialogHook() {
  static std::function<BOOL(HWND, UINT, WPARAM, LPARAM)> hook;
  return hook;
}

// Clears the records left by an earlier test, after the base fixture has loaded the library.
void ZvuiDialogTest::SetUp() {
  LoadedZvuiTest::SetUp();
  notices().clear();
  dialogHook() = nullptr;
}

void ZvuiDialogTest::TearDown() {
  // Posting WM_CLOSE ends the task's loop; runUntilIdle then lets the task destroy the dialog and
  // unregister before the library fixture tears down.
  if (dialog && IsWindow(dialog)) PostMessage(dialog, WM_CLOSE, 0, 0);
  runUntilIdle();
  dialogHook() = nullptr;
  LoadedZvuiTest::TearDown();
}

void ZvuiDialogTest::openDialog(const std::function<void()>& make, int cx, int cy) {
  // Captures this so the task can store the dialog handle in the test object.
  task = &startTask("GALLERY", [this, make, cx, cy] {
    if (!UIREGISTER(0)) return 1;
    px::DialogDescription description;
    description.style = WS_POPUP | WS_VISIBLE;
    const std::vector<BYTE> bytes = px::buildDialogTemplate(description);
    dialog = CreateDialogIndirect(0x21, bytes.data(), 0, recordingDialogProc);
    // The template carries no size, so the dialog gets its cx by cy size here.
    SetWindowPos(dialog, 0, 0, 0, cx, cy, SWP_NOZORDER);
    make();
    InvalidateRect(dialog, nullptr, TRUE);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
      // The dialog's WM_CLOSE is caught before IsDialogMessage, so it stops the loop instead of
      // reaching the dialog procedure.
      if (msg.hwnd == dialog && msg.message == WM_CLOSE) break;
      if (IsDialogMessage(dialog, &msg)) continue;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    if (IsWindow(dialog)) DestroyWindow(dialog);
    UIUNREGISTER(0);
    return 0;
  });
  runUntilIdle();
  // Drops the notices caused by creation and the first paint, so tests see only what their own
  // actions cause.
  notices().clear();
}

HWND ZvuiDialogTest::control(LPCSTR className, LPCSTR text, DWORD style, int x, int y, int cx, int cy, WORD id) {
  return CreateWindow(className, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, dialog, id, 0x21, nullptr);
}

POINT ZvuiDialogTest::at(HWND hwnd, int x, int y) {
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  return p;
}

std::string ZvuiDialogTest::textOf(HWND hwnd) {
  char buffer[256] = {};
  GetWindowText(hwnd, buffer, sizeof buffer);
  return buffer;
}

void ZvuiDialogTest::pressAt(POINT p) {
  px::user::injectMouseMove(p);
  px::user::injectMouseButton(px::user::MouseButton::Left, true, p);
  runUntilIdle();
}

void ZvuiDialogTest::moveTo(POINT p) {
  px::user::injectMouseMove(p);
  runUntilIdle();
}

void ZvuiDialogTest::releaseAt(POINT p) {
  px::user::injectMouseMove(p);
  px::user::injectMouseButton(px::user::MouseButton::Left, false, p);
  runUntilIdle();
}

void ZvuiDialogTest::clickAt(POINT p) {
  pressAt(p);
  releaseAt(p);
}

void ZvuiDialogTest::key(int vk) {
  // Down and up apart, so the release goes to where the press moved the focus.
  px::user::injectKey(vk, true);
  runUntilIdle();
  px::user::injectKey(vk, false);
  runUntilIdle();
}

}  // namespace zvui::testing
