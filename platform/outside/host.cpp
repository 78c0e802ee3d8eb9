// The host program (ZVASM.EXE, class zvAsmWClass): adopts the suite's panels through WAVD_IAC,
// lays them out down its desktop, answers their close requests with a close query first, and
// logs every sub-command it receives (`host` entries).
#include "platform/core/eventlog.h"
#include "platform/core/machine.h"
#include "platform/kernel/atoms.h"
#include "platform/kernel/modules.h"
#include "platform/outside/outside.h"
#include "platform/outside/programloop.h"
#include "platform/user/winuser.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace px::outside {

namespace {

constexpr int kHostX = 0;
constexpr int kHostY = 0;
constexpr int kHostWidth = 640;
constexpr int kHostHeight = 480;
constexpr int kSlotHeight = 190;  // a recorder panel (183) and a margin

// The host acts on what a program sends once that program's own call has returned.
constexpr UINT kLayOutMessage = WM_USER + 1;      // wParam: the program window
constexpr UINT kQueryCloseMessage = WM_USER + 2;  // wParam: the program window
constexpr UINT kCloseMessage = WM_USER + 3;       // wParam: the program window

constexpr std::array<std::string_view, 24> kIacNames = {
    "CONNECT",      "CONNECTED",  "CLOSE",          "MOVE",          "DRAGBEGIN",        "DRAGMOVE",
    "DRAGEND",      "HIDE",       "MINIMIZE",       "SHOW",          "STARTFAILED",      "ACTIVATED",
    "BRINGTOFRONT", "ENABLE",     "DISABLE",        "DIALOGOPEN",    "DIALOGCLOSED",     "QUERYCLOSE",
    "CLOSEREPLY",   "RESUMEACTIVITY", "SUSPENDACTIVITY", "BUSY",     "HOSTED",           "SYSMENU",
};

struct HostState {
  HWND window = 0;
  UINT iac = 0;
  std::vector<HWND> adopted;
  HWND connecting = 0;        // the program a CONNECT went to, until its CONNECTED arrives
  HWND closeRequested = 0;    // the program whose CLOSE request waits for its CLOSEREPLY
};

HostState& host() { return machine().state<HostState>(); }

std::string_view iacName(WPARAM sub) { return sub < kIacNames.size() ? kIacNames[sub] : "UNKNOWN"; }

void logReceived(WPARAM sub, LPARAM lParam) {
  eventLog().add("host", {{"direction", "in"},
                          {"sub", static_cast<int>(sub)},
                          {"name", std::string(iacName(sub))},
                          {"lparam", static_cast<long long>(lParam & 0xFFFFFFFF)}});
}

void layOut(HWND program, std::size_t index) {
  const POINT at = hostSlot(index);
  hostSend(program, Iac::Hosted);
  hostSend(program, Iac::Move, MAKELONG(static_cast<WORD>(at.y), static_cast<WORD>(at.x)));
}

void onConnected(LPARAM lParam) {
  auto& state = host();
  // The recorder names its window in the high word; the player answers with its code only.
  HWND program = HIWORD(lParam) ? HIWORD(lParam) : state.connecting;
  state.connecting = 0;
  if (!program || !IsWindow(program)) return;
  if (std::find(state.adopted.begin(), state.adopted.end(), program) == state.adopted.end())
    state.adopted.push_back(program);
  PostMessage(state.window, kLayOutMessage, program, 0);
}

std::size_t slotOf(HWND program) {
  const auto& adopted = host().adopted;
  return static_cast<std::size_t>(std::find(adopted.begin(), adopted.end(), program) - adopted.begin());
}

void onCloseReply(LPARAM lParam) {
  auto& state = host();
  const HWND program = state.closeRequested;
  state.closeRequested = 0;
  if (LOWORD(lParam) != 1 || !program || !IsWindow(program)) return;
  std::erase(state.adopted, program);
  PostMessage(state.window, kCloseMessage, program, 0);
}

LRESULT onIac(HWND hwnd, WPARAM sub, LPARAM lParam) {
  logReceived(sub, lParam);
  switch (static_cast<Iac>(sub)) {
    case Iac::Connected:
      onConnected(lParam);
      break;
    case Iac::Close:
      // A program asks to be closed (it names no window: the last adopted one is taken). The
      // host asks it first and closes it when it agrees.
      if (!host().adopted.empty()) PostMessage(hwnd, kQueryCloseMessage, host().adopted.back(), 0);
      break;
    case Iac::CloseReply:
      onCloseReply(lParam);
      break;
    case Iac::BringToFront:
      if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
      break;
    default:
      break;
  }
  return 0;
}

LRESULT hostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == host().iac && msg != 0) return onIac(hwnd, wParam, lParam);
  switch (msg) {
    case kLayOutMessage:
      if (IsWindow(wParam)) layOut(wParam, slotOf(wParam));
      return 0;
    case kQueryCloseMessage:
      host().closeRequested = wParam;
      if (IsWindow(wParam)) hostSend(wParam, Iac::QueryClose);
      return 0;
    case kCloseMessage:
      if (IsWindow(wParam)) hostSend(wParam, Iac::Close);
      return 0;
    case WM_DESTROY:
      host().window = 0;
      host().adopted.clear();
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

int hostMain(HINSTANCE instance, HINSTANCE previous, LPSTR, int show) {
  host().iac = RegisterWindowMessage(kIacMessageName);
  return runMainWindow(instance, previous, kHostClass, hostProc, show, [](HINSTANCE self) {
    host().window = CreateWindow(kHostClass, "Host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, kHostX, kHostY,
                                 kHostWidth, kHostHeight, 0, 0, self, nullptr);
    return host().window;
  });
}

}  // namespace

HWND hostWindow() { return IsWindow(host().window) ? host().window : 0; }

LRESULT hostSend(HWND program, Iac command, LPARAM lParam) {
  auto& state = host();
  if (!state.iac) state.iac = RegisterWindowMessage(kIacMessageName);
  const auto sub = static_cast<WPARAM>(command);
  eventLog().add("host", {{"direction", "out"},
                          {"sub", static_cast<int>(sub)},
                          {"name", std::string(iacName(sub))},
                          {"lparam", static_cast<long long>(lParam & 0xFFFFFFFF)},
                          {"to", static_cast<int>(program)}});
  return SendMessage(program, static_cast<UINT>(state.iac), sub, lParam);
}

// The answer may be sent at once or posted (the player posts it), so the program stays
// remembered until its CONNECTED arrives.
LRESULT hostAdopt(HWND program) {
  host().connecting = program;
  return hostSend(program, Iac::Connect, MAKELONG(0, host().window));
}

std::vector<HWND> hostAdopted() { return host().adopted; }

POINT hostSlot(std::size_t index) { return {0, static_cast<int>(index) * kSlotHeight}; }

void registerHostModule() {
  if (findModuleDescription("ZVASM")) return;
  ModuleDescription program;
  program.name = "ZVASM";
  program.fileName = "ZVASM.EXE";
  program.winMain = hostMain;
  program.directory = "C:\\WINDOWS";
  registerModule(std::move(program));
}

}  // namespace px::outside
