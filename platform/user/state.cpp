// The per-machine USER state: the desktop window, classes, timers, focus and input state.
#include "platform/core/machine.h"
#include "platform/user/window.h"
#include "platform/user/controls/controls.h"

namespace px::user {

namespace {

LRESULT desktopProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

UserState::UserState() {
  static WindowClass desktopClass;
  desktopClass.name = "#32769";
  desktopClass.wc.lpfnWndProc = desktopProc;
  auto w = std::make_unique<Window>();
  w->cls = &desktopClass;
  w->proc = desktopProc;
  w->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
  w->rect = RECT{0, 0, 640, 480};
  desktop = w.get();
  desktopHandle = handles().allocate(HandleType::Window, std::move(w));
  desktop->handle = desktopHandle;
  cursor = POINT{320, 240};

  // A task that ends takes its windows, timers and queue with it.
  scheduler().addExitHook(10, [](Task& task) { onTaskExit(task); });
}

UserState::~UserState() = default;

UserState& state() {
  UserState& s = machine().state<UserState>();
  // The standard controls' system classes, once per machine, after the state exists.
  static std::uint64_t controlsFor = 0;
  if (controlsFor != machine().generation()) controlsFor = machine().generation(), registerStandardControls();
  return s;
}

Window* windowMissed(HWND hwnd, const char* api) {
  // Looked up again with the call's name, which logs the miss (the name's length is only
  // worked out then). A zero handle is no miss.
  if (hwnd != 0 && api != nullptr) handles().find(hwnd, HandleType::Window, api);
  return nullptr;
}

Window* desktop() { return state().desktop; }

}  // namespace px::user
