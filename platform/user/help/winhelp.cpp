#include "platform/user/help/winhelp.h"

#include "platform/core/eventlog.h"
#include "platform/core/machine.h"
#include "platform/core/scheduler.h"
#include "platform/gdi/gdi.h"
#include "platform/user/classes.h"
#include "platform/user/paint.h"

#include <string>

namespace px::user {

namespace {

constexpr const char* kHelpClassName = "MS_WINHELP";

struct HelpState {
  bool registered = false;
  HWND window = 0;
  std::string topic;    // what the window names
};

HelpState& help() { return px::machine().state<HelpState>(); }

bool isKeyCommand(UINT command) {
  return command == HELP_KEY || command == HELP_PARTIALKEY || command == HELP_COMMAND || command == HELP_MULTIKEY;
}

std::string keyText(LPARAM data) {
  const auto* text = reinterpret_cast<const char*>(data);
  return text ? text : "";
}

std::string topicOf(UINT command, LPARAM data) {
  switch (command) {
    case HELP_CONTEXT:
    case HELP_CONTEXTPOPUP: return "Context " + std::to_string(static_cast<long>(data));
    case HELP_INDEX: return "Contents";
    case HELP_HELPONHELP: return "How to Use Help";
    case HELP_KEY:
    case HELP_PARTIALKEY: return "Search: " + keyText(data);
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
  h.registered = registerSystemClass(wc) != 0;
}

void showTopic(const std::string& file, const std::string& topic) {
  HelpState& h = help();
  h.topic = topic;
  if (!px::scheduler().currentTask()) return;
  ensureHelpClass();
  const std::string title = "Windows Help - " + file;
  if (!IsWindow(h.window)) {
    h.window = CreateWindow(kHelpClassName, title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 320, 40, 300, 200, 0, 0, 0,
                            nullptr);
  } else {
    SetWindowText(h.window, title.c_str());
    InvalidateRect(h.window, nullptr, TRUE);
  }
}

}  // namespace

HWND helpWindow() { return IsWindow(help().window) ? help().window : 0; }

}  // namespace px::user

using namespace px::user;

BOOL WinHelp(HWND hwnd, LPCSTR helpFile, UINT command, LPARAM data) {
  const std::string file = helpFile ? helpFile : "";
  px::eventLog().add("winhelp", {{"window", static_cast<int>(hwnd)},
                                 {"file", file},
                                 {"command", static_cast<int>(command)},
                                 {"data", isKeyCommand(command) ? keyText(data) : std::to_string(static_cast<long>(data))}});
  if (command == HELP_QUIT) {
    if (const HWND shown = helpWindow()) DestroyWindow(shown);
    return TRUE;
  }
  showTopic(file, topicOf(command, data));
  return TRUE;
}
