/*
 * Shows a small help window that names the requested topic, and logs every WinHelp call. WinHelp
 * logs the call first. HELP_QUIT destroys any shown window; every other command becomes a topic
 * string through topicOf and goes to showTopic. showTopic registers the class once, then creates
 * the window or retitles, resizes and repaints the existing one. The window handle, the
 * registration flag and the topic live in one per-machine HelpState. helpProc paints that topic
 * and clears the handle when its window is destroyed.
 */
#include "platform/user/help/winhelp.h"

#include "platform/core/eventlog.h"
#include "platform/core/machine.h"
#include "platform/core/scheduler.h"
#include "platform/gdi/gdi.h"
#include "platform/user/classes.h"
#include "platform/user/paint.h"

#include <algorithm>
#include <string>

namespace px::user {

namespace {

constexpr const char* kHelpClassName = "MS_WINHELP";
constexpr int kHelpLeft_px = 320;
constexpr int kHelpTop_px = 40;
constexpr int kHelpWidth_px = 300;
constexpr int kHelpHeight_px = 200;
// What a caption needs beside its text: the frame, the system-menu, minimise and maximise
// boxes, and a little air on either side of the text.
constexpr int kCaptionOverhead_px = 2 * 4 + 3 * 18 + 16;

struct HelpState {
  bool registered = false;
  HWND window = 0;
  std::string topic;    // what the window names
};

// The state is kept per machine, so the registration, the window handle and the topic carry over
// from one WinHelp call to the next.
HelpState& help() { return px::machine().state<HelpState>(); }

bool isKeyCommand(UINT command) {
  return command == HELP_KEY || command == HELP_PARTIALKEY || command == HELP_COMMAND || command == HELP_MULTIKEY;
}

std::string keyText(LPARAM data) {
  const auto* text = reinterpret_cast<const char*>(data);
  // A null data pointer gives an empty key instead of being read as text.
  return text ? text : "";
}

std::string topicOf(UINT command, LPARAM data) {
  switch (command) {
    case HELP_CONTEXT:
    // The context number is printed as a signed long, so data 42 gives "Context 42".
    case HELP_CONTEXTPOPUP: return "Context " + std::to_string(static_cast<long>(data));
    case HELP_INDEX: return "Contents";
    case HELP_HELPONHELP: return "How to Use Help";
    case HELP_KEY:
    case HELP_PARTIALKEY: return "Search: " + keyText(data);
    // HELP_COMMAND, HELP_MULTIKEY, HELP_SETINDEX, HELP_FORCEFILE and any unknown command all get
    // the plain title "Help".
    default: return "Help";
  }
}

LRESULT helpProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      const HDC dc = BeginPaint(hwnd, &ps);
      if (dc) {
        const std::string& topic = help().topic;
        TextOut(dc, 8, 8, topic.c_str(), static_cast<int>(topic.size()));
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_NCDESTROY:
      // The handle is cleared only when the recorded window is the one being destroyed. helpWindow
      // then returns 0, and the next showTopic creates a fresh window.
      if (help().window == hwnd) help().window = 0;
      return DefWindowProc(hwnd, msg, wParam, lParam);
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

void ensureHelpClass() {
  HelpState& h = help();
  if (h.registered) return;
  WNDCLASS wc;
  wc.lpfnWndProc = helpProc;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = kHelpClassName;
  // A failed registration leaves registered false, so the next call tries again.
  h.registered = registerSystemClass(wc) != 0;
}

// The help window's rectangle: wide enough for its whole caption, on the screen.
RECT helpRect(const std::string& title) {
  const HDC dc = CreateCompatibleDC(0);
  const HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
  const int text = LOWORD(static_cast<LPARAM>(GetTextExtent(dc, title.c_str(), static_cast<int>(title.size()))));
  SelectObject(dc, old);
  DeleteDC(dc);
  const int screen = GetSystemMetrics(SM_CXSCREEN);
  // Example, for a 640-pixel screen and a 300-pixel caption text: max(300, 300 + 78) = 378, which
  // fits. The next line then gives left = min(320, 640 - 378) = 262, so the right edge stays on
  // the screen.
  const int width = std::min(screen, std::max(kHelpWidth_px, text + kCaptionOverhead_px));
  const int left = std::min(kHelpLeft_px, screen - width);
  return RECT{left, kHelpTop_px, left + width, kHelpTop_px + kHelpHeight_px};
}

void showTopic(const std::string& file, const std::string& topic) {
  HelpState& h = help();
  // The topic is stored before the task check, so even when this call creates no window, a window
  // already shown paints the newest topic at its next WM_PAINT.
  h.topic = topic;
  // Without a current task, no window is created or changed.
  if (!px::scheduler().currentTask()) return;
  ensureHelpClass();
  const std::string title = "Windows Help - " + file;
  const RECT r = helpRect(title);
  // IsWindow is false both for 0 and for a destroyed window, so either case creates a new window.
  if (!IsWindow(h.window)) {
    h.window = CreateWindow(kHelpClassName, title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, r.left, r.top,
                            r.right - r.left, r.bottom - r.top, 0, 0, 0, nullptr);
  } else {
    SetWindowText(h.window, title.c_str());
    MoveWindow(h.window, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    // The window is invalidated so that helpProc repaints it with the new topic.
    InvalidateRect(h.window, nullptr, TRUE);
  }
}

}  // namespace

HWND helpWindow() { return IsWindow(help().window) ? help().window : 0; }

}  // namespace px::user

using namespace px::user;

BOOL WinHelp(HWND hwnd, LPCSTR helpFile, UINT command, LPARAM data) {
  const std::string file = helpFile ? helpFile : "";
  // Key commands log their data as the text it points to; every other command logs it as a number.
  px::eventLog().add("winhelp", {{"window", static_cast<int>(hwnd)},
                                 {"file", file},
                                 {"command", static_cast<int>(command)},
                                 {"data", isKeyCommand(command) ? keyText(data) : std::to_string(static_cast<long>(data))}});
  if (command == HELP_QUIT) {
    // HELP_QUIT returns TRUE even when no help window is shown.
    if (const HWND shown = helpWindow()) DestroyWindow(shown);
    return TRUE;
  }
  showTopic(file, topicOf(command, data));
  return TRUE;
}
