/*
 * Registers the recorder's six window classes from one table at start-up and unregisters them
 * again in reverse order. RegisterWindowClasses walks kWindowClasses in order, giving every class
 * the same instance, icon and arrow cursor, and counts each success in the shared start-up record.
 * UnregisterWindowClasses reads that count to release exactly the classes that were registered, so
 * it also works after a registration that stopped partway. The five Pro procedures only forward to
 * the edit view's handlers.
 */
#include "wavedeck/app/window_classes.h"

#include "wavedeck/app/app.h"
#include "wavedeck/app/resources.h"
#include "wavedeck/app/startup.h"
#include "wavedeck/editview/edit_view.h"
#include "wavedeck/program.h"

#include "platform/gdi/gdi.h"
#include "platform/user/paint.h"
#include "platform/user/winuser.h"

namespace wavedeck {

// The edit view's five windows; the view does their work.
LRESULT PROWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return OnProMessage(hwnd, message, wParam, lParam);
}
LRESULT PROMENUWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return OnProMenuMessage(hwnd, message, wParam, lParam);
}
LRESULT PROINFOWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return OnProInfoMessage(hwnd, message, wParam, lParam);
}
LRESULT PROSELWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return OnProSelMessage(hwnd, message, wParam, lParam);
}
LRESULT PROHINDICATORWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return OnProHIndMessage(hwnd, message, wParam, lParam);
}

// The start-up record's count indexes this array: if registering entry 3 fails, the count stays at
// 3 and unregistering releases entries 2, 1 and 0.
const std::array<WindowClassEntry, 6> kWindowClasses = {{
    {nullptr, WAVEDECKWNDPROC, CS_DBLCLKS, ClassBackground::None},
    {"Pro", PROWNDPROC, CS_DBLCLKS, ClassBackground::NullBrush},
    {"ProMenu", PROMENUWNDPROC, 0, ClassBackground::LightGrey},
    {"ProInfo", PROINFOWNDPROC, 0, ClassBackground::LightGrey},
    {"ProSel", PROSELWNDPROC, 0, ClassBackground::NullBrush},
    {"ProHInd", PROHINDICATORWNDPROC, 0, ClassBackground::NullBrush},
}};

namespace {

// The brushes are stock objects, so nothing has to free them; None and any value the switch does
// not list give 0, which means no class background.
HBRUSH backgroundBrush(ClassBackground background) {
  switch (background) {
    case ClassBackground::NullBrush: return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    case ClassBackground::LightGrey: return static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    case ClassBackground::None: break;
  }
  return 0;
}

}  // namespace

const char* WindowClassName(const WindowClassEntry& entry) {
  // The entry with no name takes its class name from program().strings.appName.
  return entry.name ? entry.name : program().strings.appName;
}

BOOL RegisterWindowClasses(HINSTANCE instance) {
  StartupRecord& record = startupRecord();
  for (const WindowClassEntry& entry : kWindowClasses) {
    WNDCLASS wc;
    wc.style = entry.style;
    wc.lpfnWndProc = entry.procedure;
    wc.hInstance = instance;
    wc.hIcon = LoadIcon(instance, kAppIconName);
    wc.hCursor = LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW));
    wc.hbrBackground = backgroundBrush(entry.background);
    wc.lpszClassName = WindowClassName(entry);
    // Returning at the first failure leaves the earlier classes registered and counted, for
    // UnregisterWindowClasses to release.
    if (!RegisterClass(&wc)) return FALSE;
    ++record.classesRegistered;
  }
  return TRUE;
}

void UnregisterWindowClasses(HINSTANCE instance) {
  StartupRecord& record = startupRecord();
  while (record.classesRegistered > 0) {
    // Decrementing first turns the count into the index of the last class registered: a count of 6
    // releases entries 5 down to 0.
    --record.classesRegistered;
    UnregisterClass(WindowClassName(kWindowClasses[static_cast<std::size_t>(record.classesRegistered)]), instance);
  }
}

}  // namespace wavedeck
