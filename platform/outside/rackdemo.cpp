// The rack client RACKDEMO.EXE (class RackDemoWClass): an outside program that uses the rack
// server as any client would. It makes the skin folder current, starts RACK, joins through its
// hidden window, lays out one control of each of the twelve classes on two panel frames,
// reads its controls' notifications by subclassing the frames (a frame keeps all but hover
// for itself), logs each one ("rack.notify" with the id and code), shows the last in a
// dot-matrix display and drives a level meter from the knob. The screen rectangle of each
// control is logged ("rackdemo.control") for scripts. When it closes, its controls go first,
// then it leaves, and the server ends.
//
// It knows the server only by its class names, messages and codes, as an outside client does.
#include "platform/core/eventlog.h"
#include "platform/core/machine.h"
#include "platform/core/scheduler.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/modules.h"
#include "platform/outside/outside.h"
#include "platform/outside/programloop.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/paint.h"
#include "platform/user/winuser.h"

#include <cstdio>
#include <cstring>
#include <map>

namespace px::outside {

namespace {

// --- The server's interface ---
constexpr char kServerClass[] = "RAzevClass";
constexpr UINT kClientLeave = WM_USER + 10;
constexpr UINT kClientJoin = WM_USER + 11;
constexpr UINT kGetValue = WM_USER + 5;
constexpr UINT kSetValue = WM_USER + 6;
constexpr UINT kGetMax = WM_USER + 7;
constexpr WORD kPowerCode = 256;
constexpr WORD kReleasedCode = 64;
constexpr char kSkinFolder[] = "C:\\PX4100\\SKIN";
constexpr int kServerStartTries = 50;

// --- The demo's panel ---
constexpr char kDemoClass[] = "RackDemoWClass";
constexpr int kRackFrameId = 100;
constexpr int kDisplayFrameId = 200;
constexpr int kKnobId = 104;
constexpr int kLastDisplayId = 201;
constexpr int kKnobMeterId = 203;
constexpr int kLaterCopyOffset = 24;

struct Placement {
  const char* className;
  const char* text;
  DWORD style;  // the control's own bits (low 16)
  int x, y, cx, cy;
  int id;
  int frame;  // the frame it sits on (0: the main window)
};

// clang-format off
constexpr Placement kLayout[] = {
    {"XRK_FRAME",         "PX-4100 RACK", 0x0101, 8,   8,   578, 150, kRackFrameId,    0},
    {"XRK_FRAME",         "DISPLAY",      0x0001, 8,   166, 578, 122, kDisplayFrameId, 0},
    // The rack unit: play button (face 1, lamp following, latching), repeat button (face 8),
    // power switch to every window, knob with scale and pointer, title label, CD tray.
    {"XRK_CDIGITAL",      "",             0x01F8, 20,  40,  50,  36,  101, kRackFrameId},
    {"XRK_CDELAYDIGITAL", "",             0x0808, 80,  40,  50,  36,  102, kRackFrameId},
    {"XRK_CPOWER",        "POWER",        0x00F1, 140, 40,  50,  36,  103, kRackFrameId},
    {"XRK_CANALOG",       "VOLUME",       0x003B, 206, 26,  80,  104, kKnobId, kRackFrameId},
    {"XRK_STEXT",         "tarvo",        0x0331, 300, 30,  120, 22,  105, kRackFrameId},
    {"XRK_TRAY",          "",             0x0008, 300, 62,  260, 40,  106, kRackFrameId},
    // The display: last notification, small display, meters.
    {"XRK_DALPHANUM",     "LAST",         0x0B09, 10,  12,  222, 40,  kLastDisplayId, kDisplayFrameId},
    {"XRK_DALPHANUMSM",   "",             0x0F08, 10,  64,  200, 32,  202, kDisplayFrameId},
    {"XRK_DANALOG",       "LEVEL",        0x000B, 250, 12,  200, 30,  kKnobMeterId, kDisplayFrameId},
    {"XRK_DDELAYANALOG",  "RAMP",         0x0019, 250, 56,  200, 30,  204, kDisplayFrameId},
    {"XRK_DDELZLANALOG",  "",             0x0008, 490, 10,  24,  100, 205, kDisplayFrameId},
};
// clang-format on

// Every running copy has its own panel and joins and leaves the server once.
struct RackDemoState {
  HWND window = 0;
  HWND server = 0;
  HWND rackFrame = 0;
  HWND displayFrame = 0;
  WNDPROC frameProc = nullptr;
};
RackDemoState& demo() {
  struct Copies {
    std::map<HTASK, RackDemoState> byTask;
  };
  return machine().state<Copies>().byTask[scheduler().currentTaskHandle()];
}

HGLOBAL textBlock(const char* text) {
  const std::size_t length = std::strlen(text);
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<DWORD>(length + 1));
  if (void* p = block != 0 ? GlobalLock(block) : nullptr) {
    std::memcpy(p, text, length);
    GlobalUnlock(block);
  }
  return block;
}

HWND control(int id) {
  const HWND inRack = GetDlgItem(demo().rackFrame, id);
  return inRack != 0 ? inRack : GetDlgItem(demo().displayFrame, id);
}

// Logs a notification, shows it in the display and follows the knob with the meter.
void onNotification(WORD id, WORD code) {
  eventLog().add("rack.notify", {{"id", static_cast<int>(id)}, {"code", static_cast<int>(code)}});
  // The display has 12 cells: "ID103 C256" fits whole.
  char text[32];
  std::snprintf(text, sizeof text, "ID%u C%u", static_cast<unsigned>(id), static_cast<unsigned>(code));
  if (HWND last = control(kLastDisplayId)) SendMessage(last, kSetValue, textBlock(text), 0);
  if (id == kKnobId && code == kReleasedCode) {
    const HWND knob = control(kKnobId);
    const LRESULT max = SendMessage(knob, kGetMax, 0, 0);
    const LRESULT value = SendMessage(knob, kGetValue, 0, 0);
    if (max > 0) SendMessage(control(kKnobMeterId), kSetValue, 0, MAKELONG(static_cast<WORD>(value * 100 / max), 0));
  }
}

// The frames' notifications from their controls reach this subclass before the frame.
LRESULT demoFrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND) onNotification(static_cast<WORD>(wParam), LOWORD(lParam));
  return CallWindowProc(demo().frameProc, hwnd, msg, wParam, lParam);
}

void layOut(HWND window, HINSTANCE instance) {
  for (const Placement& p : kLayout) {
    const HWND parent = p.frame == 0 ? window : p.frame == kRackFrameId ? demo().rackFrame : demo().displayFrame;
    const HWND hwnd = CreateWindow(p.className, p.text, WS_CHILD | WS_VISIBLE | p.style, p.x, p.y, p.cx, p.cy, parent,
                                   static_cast<HMENU>(p.id), instance, nullptr);
    if (p.id == kRackFrameId) demo().rackFrame = hwnd;
    if (p.id == kDisplayFrameId) demo().displayFrame = hwnd;
    RECT r;
    GetWindowRect(hwnd, &r);
    eventLog().add("rackdemo.control",
                   {{"id", p.id}, {"left", r.left}, {"top", r.top}, {"right", r.right}, {"bottom", r.bottom}});
  }
  for (HWND frame : {demo().rackFrame, demo().displayFrame})
    if (frame != 0) demo().frameProc = SetWindowProc(frame, demoFrameProc);
}

// Starts the server in the skin folder and waits for its hidden window.
HWND startServer() {
  dos::chdir(kSkinFolder);
  HWND server = FindWindow(kServerClass, nullptr);
  if (server == 0 && WinExec("RACK.EXE", SW_SHOWNORMAL) > 32) {
    for (int i = 0; i < kServerStartTries && server == 0; ++i) {
      Yield();
      server = FindWindow(kServerClass, nullptr);
    }
  }
  return server;
}

void closeDemo(HWND window) {
  for (HWND* frame : {&demo().rackFrame, &demo().displayFrame}) {
    if (*frame != 0) DestroyWindow(*frame);
    *frame = 0;
  }
  if (demo().server != 0 && IsWindow(demo().server)) SendMessage(demo().server, kClientLeave, 0, 0);
  demo().server = 0;
  DestroyWindow(window);
}

LRESULT demoProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      const HDC dc = BeginPaint(hwnd, &ps);
      const HBRUSH body = CreateSolidBrush(RGB(40, 40, 44));
      RECT client;
      GetClientRect(hwnd, &client);
      FillRect(dc, &client, body);
      DeleteObject(body);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_COMMAND:
      // The power switch tells every top-level window; hover comes through the frames.
      if (LOWORD(lParam) == kPowerCode) onNotification(static_cast<WORD>(wParam), kPowerCode);
      return 0;
    case WM_CLOSE:
      closeDemo(hwnd);
      return 0;
    case WM_DESTROY:
      demo().window = 0;
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

int rackDemoMain(HINSTANCE instance, HINSTANCE previous, LPSTR, int show) {
  demo().server = startServer();
  if (demo().server != 0) SendMessage(demo().server, kClientJoin, 0, 0);
  // A later copy stands below and to the right of the first, so both can be reached.
  const int place = previous != 0 ? 10 + kLaterCopyOffset : 10;
  return runMainWindow(instance, previous, kDemoClass, demoProc, show, [place](HINSTANCE self) {
    demo().window = CreateWindow(kDemoClass, "Rack Demo", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                                 place, place, 600, 330, 0, 0, self, nullptr);
    if (demo().window != 0) layOut(demo().window, self);
    return demo().window;
  });
}

}  // namespace

HWND rackDemoWindow() { return demo().window; }

void registerRackDemoModule() {
  if (findModuleDescription("RACKDEMO")) return;
  ModuleDescription program;
  program.name = "RACKDEMO";
  program.fileName = "RACKDEMO.EXE";
  program.winMain = rackDemoMain;
  program.directory = "C:\\PX4100";
  registerModule(std::move(program));
}

}  // namespace px::outside
