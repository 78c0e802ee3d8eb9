// Creating and destroying windows.
#include "platform/core/eventlog.h"
#include "platform/core/failures.h"
#include "platform/kernel/modules.h"
#include "platform/user/classes.h"
#include "platform/user/clipboard/clipboard.h"
#include "platform/user/menus/menubar.h"
#include "platform/core/failures.h"
#include "platform/core/machine.h"
#include "platform/user/window.h"

#include <algorithm>

namespace px::user {

namespace {

// Counts default-placed overlapped windows; its value modulo 8 picks the cascade step.
int defaultPlacementSlot = 0;

// Only overlapped windows (neither WS_POPUP nor WS_CHILD) cascade: the sixth default-placed one
// gets slot 5, at (100, 100), and the ninth wraps back to (0, 0). y and cy are replaced only
// together with x and cx.
void placeDefault(CREATESTRUCT& cs) {
  const bool overlapped = (cs.style & (WS_POPUP | WS_CHILD)) == 0;
  if (cs.x == CW_USEDEFAULT) {
    if (overlapped) {
      const int slot = defaultPlacementSlot++ % 8;
      cs.x = 20 * slot;
      cs.y = 20 * slot;
    } else {
      cs.x = 0;
      cs.y = 0;
    }
  }
  if (cs.cx == CW_USEDEFAULT) {
    cs.cx = overlapped ? 480 : 0;
    cs.cy = overlapped ? 320 : 0;
  }
}

// Sends WM_DESTROY down the tree and WM_NCDESTROY back up, freeing each window last.
void destroyTree(Window* w) {
  const HWND hwnd = w->handle;
  w->destroying = true;
  clipboardWindowDestroying(hwnd);
  send(hwnd, WM_DESTROY, 0, 0);
  // WM_DESTROY may already have freed the window, so it is looked up again. The child list is
  // copied because destroying a child unlinks it from that list, and a child freed by an earlier
  // sibling's destruction is skipped.
  if (Window* again = window(hwnd)) {
    const std::vector<Window*> children = again->children;
    for (Window* c : children) {
      if (window(c->handle) == c) destroyTree(c);
    }
  }
  // WM_NCDESTROY goes out only after every child is gone, so windows are freed from the leaves up.
  send(hwnd, WM_NCDESTROY, 0, 0);
  menusWindowDestroying(hwnd);
  Window* dying = window(hwnd);
  if (!dying) return;
  // Its timers, queued messages, focus, kept DCs and place among its siblings are cleared before
  // the handle is released, which is the last step.
  killWindowTimers(hwnd);
  dropQueuedFor(dying);
  forgetDestroyedWindow(dying);
  releaseKeptDCs(dying);
  unlinkFromParent(dying);
  if (dying->cls) --dying->cls->windows;
  px::handles().release(hwnd, HandleType::Window);
}

}  // namespace

void onTaskExit(Task& task) {
  // Top-level windows first (their children go with them), then any child the task made
  // inside another task's window.
  for (HWND h : topLevelWindows()) {
    Window* w = window(h);
    if (w && w->task == &task) DestroyWindow(h);
  }
  for (Window* w : allWindows()) {
    if (w->task == &task) DestroyWindow(w->handle);
  }
  // Window-less timers of the task match no window, so they are removed here.
  killTaskTimers(&task);
}

}  // namespace px::user

using namespace px;
using namespace px::user;

HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU menuOrId, HINSTANCE instance, void* param) {
  return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, menuOrId, instance, param);
}

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parentHandle, HMENU menuOrId, HINSTANCE instance, void* param) {
  UserState& s = state();
  Task* task = px::scheduler().currentTask();
  WindowClass* cls = findClass(instance, className);
  // There is no window without a registered class and a current task.
  if (!cls || !task) return 0;
  Window* parent = s.desktop;
  HWND owner = 0;
  if (style & WS_CHILD) {
    parent = window(parentHandle, "CreateWindow");
    if (!parent) return 0;
  } else if (parentHandle) {
    // Without WS_CHILD the given handle names the owner, and the owner recorded is that window's
    // top-level window.
    Window* ownerWindow = window(parentHandle, "CreateWindow");
    if (!ownerWindow) return 0;
    owner = topLevelOf(ownerWindow)->handle;
  }
  if (px::failures().shouldFail("user.createwindow")) return 0;

  CREATESTRUCT cs;
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menuOrId;
  cs.hwndParent = parentHandle;
  cs.x = x;
  cs.y = y;
  cs.cx = width;
  cs.cy = height;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;
  placeDefault(cs);

  auto owned = std::make_unique<Window>();
  Window* w = owned.get();
  w->cls = cls;
  w->proc = cls->wc.lpfnWndProc;
  // WS_VISIBLE is held back so that ShowWindow shows the window only after the creation messages.
  w->style = style & ~WS_VISIBLE;
  w->exStyle = exStyle;
  w->owner = owner;
  w->rect = RECT{cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy};
  w->instance = instance;
  w->task = task;
  w->extra.assign(static_cast<std::size_t>(cls->wc.cbWndExtra), 0);
  if (style & WS_CHILD)
    w->id = menuOrId;
  else
    w->menu = menuOrId;
  const HWND hwnd = px::handles().allocate(HandleType::Window, std::move(owned));
  if (!hwnd) return 0;
  w->handle = hwnd;
  ++cls->windows;
  // Children join the bottom of their siblings (creation order is tab order); top-level
  // windows come to the top.
  linkToParent(w, parent, (style & WS_CHILD) != 0);

  // A procedure answering 0 to WM_NCCREATE or -1 to WM_CREATE aborts creation, and the window is
  // destroyed. Any message sent may also destroy it, which is why each later step looks it up
  // again.
  if (send(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) == 0) {
    DestroyWindow(hwnd);
    return 0;
  }
  if (!window(hwnd)) return 0;
  if (send(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    return 0;
  }
  Window* created = window(hwnd);
  if (!created) return 0;
  RECT client;
  GetClientRect(hwnd, &client);
  // WM_SIZE carries the client width in the low word and the client height in the high word.
  send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELONG(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
  if ((created = window(hwnd)) == nullptr) return 0;
  const POINT origin = clientOrigin(created);
  POINT relative = origin;
  // WM_MOVE carries the client origin relative to the parent's client origin; a top-level window's
  // origin stays in screen coordinates.
  if (created->parent != desktop()) {
    const POINT parentOrigin = clientOrigin(created->parent);
    relative.x -= parentOrigin.x;
    relative.y -= parentOrigin.y;
  }
  send(hwnd, WM_MOVE, 0, MAKELONG(static_cast<WORD>(relative.x), static_cast<WORD>(relative.y)));
  if (!window(hwnd)) return 0;
  if (style & WS_MINIMIZE) {
    // The minimized bit is cleared so that ShowWindow performs the minimize itself, without
    // activating.
    window(hwnd)->style &= ~WS_MINIMIZE;
    ShowWindow(hwnd, SW_SHOWMINNOACTIVE);
  }
  if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
  return window(hwnd) ? hwnd : 0;
}

BOOL DestroyWindow(HWND hwnd) {
  Window* w = window(hwnd, "DestroyWindow");
  // The desktop cannot be destroyed, and a window already being destroyed reports TRUE without a
  // second pass.
  if (!w || w == desktop()) return FALSE;
  if (w->destroying) return TRUE;
  // A visible window is hidden first, and the screen area it covered is invalidated for the
  // windows below.
  if (w->visible()) {
    const RECT area = screenRect(w);
    w->style &= ~WS_VISIBLE;
    invalidateScreenArea(area, w);
  }
  // Owned popups go first.
  for (HWND h : topLevelWindows()) {
    Window* popup = window(h);
    if (popup && popup->owner == hwnd && !popup->destroying) DestroyWindow(h);
  }
  if ((w = window(hwnd)) == nullptr) return TRUE;
  // Whether the window was active, and its owner, are read before the tree goes, so activation can
  // move on and prefer the owner.
  const bool wasActive = state().active == hwnd;
  const HWND owner = w->owner;
  destroyTree(w);
  if (wasActive) activateAnother(owner);
  return TRUE;
}
