// The window manager's records: classes, windows and the per-machine USER state.
#pragma once

#include "platform/core/handles.h"
#include "platform/core/machine.h"
#include "platform/core/scheduler.h"
#include "platform/gdi/region.h"
#include "platform/user/winuser.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace px::user {

struct WindowClass {
  ATOM atom = 0;
  std::string name;
  WNDCLASS wc;                      // lpszClassName/lpszMenuName point into the strings below
  std::string menuName;
  WORD menuId = 0;                  // when the menu is given by number
  bool global = false;
  bool system = false;
  std::vector<BYTE> extra;          // class extra bytes
  int windows = 0;                  // live windows of the class
  HDC classDC = 0;                  // CS_CLASSDC classes share one DC
};

struct Window : HandleObject {
  HWND handle = 0;
  WindowClass* cls = nullptr;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  Window* parent = nullptr;         // the desktop for top-level windows
  HWND owner = 0;
  std::vector<Window*> children;    // z-order, topmost first
  RECT rect;                        // window rectangle in the parent's client coordinates
  RECT restoreRect;                 // while iconic: the rectangle to restore
  std::string text;
  WORD id = 0;                      // child id (the hMenu of CreateWindow)
  HMENU menu = 0;                   // top-level menu bar
  HICON bigIcon = 0;                // WM_SETICON's icons (a 32-bit program's), kept for WM_GETICON
  HICON smallIcon = 0;
  HINSTANCE instance = 0;
  Task* task = nullptr;
  std::vector<BYTE> extra;          // window extra bytes
  gdi::Region update;               // pending update area, client coordinates
  bool updatePending = false;
  bool erasePending = false;
  bool framePending = false;        // the frame is drawn again with the pending erase
  HDC ownDC = 0;                    // CS_OWNDC windows keep one DC
  bool destroying = false;
  HWND lastActivePopup = 0;

  bool isChild() const { return (style & WS_CHILD) != 0; }
  bool visible() const { return (style & WS_VISIBLE) != 0; }
  bool enabled() const { return (style & WS_DISABLED) == 0; }
  bool iconic() const { return (style & WS_MINIMIZE) != 0; }
};

struct Timer {
  HWND hwnd = 0;
  UINT id = 0;
  UINT period_ms = 0;
  Task* task = nullptr;
  TIMERPROC proc = nullptr;
  std::uint64_t event = 0;          // the clock event of the next expiry
  bool pending = false;             // a WM_TIMER waits to be retrieved
  std::uint64_t pendingSince = 0;   // order among pending timers
};

struct UserState {
  UserState();
  ~UserState();

  Window* desktop = nullptr;
  HWND desktopHandle = 0;
  std::vector<std::unique_ptr<WindowClass>> classes;
  std::vector<std::unique_ptr<Timer>> timers;
  std::uint64_t timerSerial = 0;
  WORD nextClassAtom = 0;
  UINT nextAnonymousTimer = 1;

  HWND focus = 0;
  HWND active = 0;
  HWND capture = 0;
  HWND sysModal = 0;
  POINT cursor;
  bool cursorClipped = false;
  RECT cursorClip;
  BYTE keyState[256] = {};
  BYTE asyncKeyState[256] = {};
  UINT doubleClickTime_ms = 500;

  // Double-click tracking.
  HWND lastDownWindow = 0;
  UINT lastDownMessage = 0;
  std::uint64_t lastDownTime = 0;
  POINT lastDownPoint;
  bool lastDownWasDouble = false;

  // Window procedures as 32-bit tokens for GetWindowLong(GWL_WNDPROC).
  std::vector<WNDPROC> procTokens;

  // Draws the items of a window's menu bar (the menus live in their own component).
  std::function<void(HWND, HDC, const RECT&)> menuBarPainter;
  HCURSOR currentCursor = 0;
  int cursorShowCount = 0;
};

UserState& state();
// A window lookup that found nothing: logged `badhandle` under `api` when given.
Window* windowMissed(HWND hwnd, const char* api);
// The window of `hwnd`; nullptr for zero, a dead handle or another kind of handle. Asked on
// nearly every call, so a found window costs a few loads in the caller.
inline Window* window(HWND hwnd, const char* api = nullptr) {
  if (Window* w = handles().get<Window>(hwnd, HandleType::Window)) return w;
  return windowMissed(hwnd, api);
}
Window* desktop();
// Every window of the machine, depth first in z-order (parents before their children).
std::vector<Window*> allWindows();
std::vector<HWND> topLevelWindows();
RECT screenRect(const Window* w);
RECT clientRectOnScreen(const Window* w);
POINT clientOrigin(const Window* w);
RECT nonClientInsets(const Window* w);
RECT nonClientInsetsFor(DWORD style, DWORD exStyle, bool hasMenu);
bool isDescendant(const Window* ancestor, const Window* w);
Window* topLevelOf(Window* w);
bool reallyVisible(const Window* w);   // visible with every ancestor visible

// Calls a window's procedure in its own task (sent message); 0 for a dead window.
LRESULT send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Queue side (queue.cpp).
bool taskHasWork(Task* task);
void dropQueuedFor(Window* w);
// Input enters the target's queue; a key or button change (vk != 0) reaches the state that
// GetKeyState reads when the message is retrieved, as in Windows.
void postInput(Window* target, UINT msg, WPARAM wParam, LPARAM lParam, int vk = 0, bool down = false);
// A key enters the system's queue; the window with the focus when a task takes it gets it
// (WM_SYSKEY* when `sys` or when no window has the focus).
void postKeyInput(UINT msg, WPARAM wParam, LPARAM lParam, int vk, bool down, bool sys);
void applyKeyTransition(int vk, bool down);
void postFront(Window* target, UINT msg, WPARAM wParam, LPARAM lParam);

// Timers (timers.cpp).
void killWindowTimers(HWND hwnd);
void killTaskTimers(Task* task);

// Focus and activation (focus.cpp).
void forgetDestroyedWindow(Window* w);
void activate(Window* w, WPARAM how);
void activateAnother(HWND preferred);

// Invalidation (paint.cpp): marks every window whose screen area meets `screenArea`.
void invalidateScreenArea(const RECT& screenArea, const Window* except);
void invalidateWindow(Window* w, const RECT* clientRect, bool erase);
void invalidateRegion(Window* w, const gdi::Region& clientArea, bool erase);
// A program's own InvalidateRect/InvalidateRgn: its client area alone, so the paint that follows
// does not draw the window's frame again (no WM_NCPAINT); the children it draws over are marked
// whole, frames included, as by invalidateRegion.
void invalidateClientArea(Window* w, const gdi::Region& clientArea, bool erase);
// The same for a rectangle of the client area (all of it when null).
void invalidateClientRect(Window* w, const RECT* clientRect, bool erase);
// The frame changed without being drawn (a window scroll bar's range set without redrawing):
// the next paint that erases draws it.
void frameChanged(Window* w);
void validate(Window* w, const RECT* clientRect);
void validateRegion(Window* w, const gdi::Region& clientArea);
// The part of the screen a window's client area (or whole window) shows through.
gdi::Region visibleRegion(const Window* w, bool clientOnly);
// Draws the frame, caption and boxes at once (WM_NCPAINT), and the desktop where uncovered.
void redrawFrame(Window* w);
void paintDesktop(const gdi::Region& screenArea);
void drawNonClient(Window* w, bool active);
HBRUSH classBrush(const Window* w);
// Forgets the DCs a window or class keeps.
void releaseKeptDCs(Window* w);

// Placement (placement.cpp).
void unlinkFromParent(Window* w);
void linkToParent(Window* w, Window* parent, bool atBottom);

// A task has ended: its windows, timers and queue go.
void onTaskExit(Task& task);

}  // namespace px::user
