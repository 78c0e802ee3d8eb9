/*
 * Runs a small window program that loads the browse library from its own directory, calls
 * zfdFindFile once with its command line as the path, and shows the outcome. callerMain stores the
 * instance and the command line in the static CallerState, creates the window and posts
 * kBrowseNow, so browse runs from the message loop with the window as the dialog's parent. browse
 * replaces path with the buffer handed back and sets outcome, which WM_PAINT draws.
 */
#include "filescan/caller/caller.h"

#include "filescan/filescan.h"

#include "platform/core/eventlog.h"
#include "platform/core/machine.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/resources.h"
#include "platform/user/paint.h"
#include "platform/user/winuser.h"

#include <cstring>
#include <string>

namespace filescan {

namespace {

constexpr WORD IDS_CALLER_TITLE = 1;
// A private message in the WM_USER range, posted once after the window is shown.
constexpr UINT kBrowseNow = WM_USER + 1;
// Twice the 128 bytes the library requires of a path buffer.
constexpr std::size_t kPathBuffer = 256;

struct CallerState {
  HINSTANCE instance = 0;
  std::string path;     // the command line, then what the call handed back
  std::string outcome;  // the line the window shows
};

CallerState& caller() {
  static CallerState state;
  return state;
}

std::string ownDirectory(HINSTANCE instance) {
  char file[260] = {};
  GetModuleFileName(instance, file, sizeof file);
  const std::string path = file;
  // Keeps everything through the last ':' or '\', so "C:\APPS\FINDFILE.EXE" gives "C:\APPS\"; a
  // bare file name gives "", since npos + 1 is 0.
  return path.substr(0, path.find_last_of(":\\") + 1);
}

// The recorder's road: load by file name, fetch by export name, call, free.
void browse(HWND window) {
  CallerState& state = caller();
  const HINSTANCE library = LoadLibrary((ownDirectory(state.instance) + "filescan.dll").c_str());
  // LoadLibrary reports failure as a handle value below 32.
  if (library < 32) {
    state.outcome = "filescan.dll was not loaded";
    return;
  }
  const auto find = reinterpret_cast<ZfdFindFileProc>(GetProcAddress(library, "zfdFindFile"));
  char buffer[kPathBuffer] = {};
  // At most 255 characters are copied into a zeroed buffer, so it stays terminated.
  std::strncpy(buffer, state.path.c_str(), sizeof buffer - 1);
  // A missing export counts as result 0, the same as a cancel.
  const int result = find ? find(state.instance, window, buffer, IDS_CALLER_TITLE) : 0;
  FreeLibrary(library);
  state.path = buffer;
  state.outcome = "Result " + std::to_string(result) + ": " + state.path;
  px::eventLog().add("findfile.result", {{"result", result}, {"path", state.path}});
}

LRESULT CallerWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kBrowseNow:
      browse(window);
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      const HDC dc = BeginPaint(window, &ps);
      const std::string& text = caller().outcome;
      TextOut(dc, 8, 8, text.c_str(), static_cast<int>(text.size()));
      EndPaint(window, &ps);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

int callerMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
  caller() = CallerState{instance, commandLine ? commandLine : "", ""};
  // The window class is registered only by the first instance; later instances share it.
  if (!previous) {
    WNDCLASS wc{};
    wc.lpfnWndProc = CallerWndProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW));
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kCallerClassName;
    if (!RegisterClass(&wc)) return 1;
  }
  char title[64] = {};
  LoadString(instance, IDS_CALLER_TITLE, title, sizeof title);
  const HWND window = CreateWindow(kCallerClassName, title, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 20, 20, 600,
                                   440, 0, 0, instance, nullptr);
  if (!window) return 1;
  ShowWindow(window, show);
  UpdateWindow(window);
  PostMessage(window, kBrowseNow, 0, 0);
  MSG msg;
  while (GetMessage(&msg, 0, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  // The WM_QUIT wParam, which is the 0 from PostQuitMessage.
  return static_cast<int>(msg.wParam);
}

}  // namespace

void registerCallerModule() {
  registerModule();
  // A second call stops here once the description exists.
  if (px::findModuleDescription(kCallerModuleName)) return;
  auto resources = std::make_shared<px::ResourceTable>();
  // String 1 is both the window title and the idCaption passed to zfdFindFile, so the library's
  // boxes take "Find File" as their caption.
  resources->addString(IDS_CALLER_TITLE, "Find File");
  px::ModuleDescription d;
  d.name = kCallerModuleName;
  d.fileName = "FINDFILE.EXE";
  d.winMain = callerMain;
  d.imports = {"ZVUI"};
  d.resources = resources;
  px::registerModule(std::move(d));
}

}  // namespace filescan
