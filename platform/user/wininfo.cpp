// Window words, text, relations, enumeration and FindWindow.
#include "platform/kernel/modules.h"
#include "platform/user/classes.h"
#include "platform/core/failures.h"
#include "platform/core/machine.h"
#include "platform/user/window.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace px::user {

// Procedures are handed out as 32-bit tokens of 0x10000 plus their index in procTokens: the first
// procedure seen gives 0x10000 and the second 0x10001. A procedure seen before always gets its
// earlier token, and the list only grows.
LONG windowProcToken(WNDPROC proc) {
  if (!proc) return 0;
  auto& tokens = state().procTokens;
  for (std::size_t i = 0; i < tokens.size(); ++i)
    if (tokens[i] == proc) return static_cast<LONG>(0x10000 + i);
  tokens.push_back(proc);
  return static_cast<LONG>(0x10000 + tokens.size() - 1);
}

}  // namespace px::user

using namespace px::user;

WNDPROC WindowProcFromToken(LONG token) {
  auto& tokens = state().procTokens;
  // A token below 0x10000 gives a negative index and, like a token past the end of the list,
  // yields nullptr.
  const long index = static_cast<long>(token) - 0x10000;
  if (index < 0 || static_cast<std::size_t>(index) >= tokens.size()) return nullptr;
  return tokens[static_cast<std::size_t>(index)];
}

WNDPROC GetWindowProc(HWND hwnd) {
  Window* w = window(hwnd, "GetWindowProc");
  return w ? w->proc : nullptr;
}

WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc) {
  Window* w = window(hwnd, "SetWindowProc");
  // A null procedure is refused: the window keeps its procedure and nullptr is returned.
  if (!w || !proc) return nullptr;
  WNDPROC old = w->proc;
  w->proc = proc;
  return old;
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

FARPROC MakeProcInstance(FARPROC proc, HINSTANCE) {
  // The procedure itself serves as its instance; only the failures registry can make this return
  // nullptr.
  if (px::failures().shouldFail("kernel.procinstance")) return nullptr;
  return proc;
}

void FreeProcInstance(FARPROC) {}

WORD GetWindowWord(HWND hwnd, int index) {
  Window* w = window(hwnd, "GetWindowWord");
  if (!w) return 0;
  switch (index) {
    case GWW_HINSTANCE: return w->instance;
    case GWW_HWNDPARENT: return w->isChild() ? (w->parent ? w->parent->handle : 0) : w->owner;
    case GWW_ID: return w->id;
    default: break;
  }
  WORD value = 0;
  // Other indexes are byte offsets into the window's extra bytes and need two whole bytes inside
  // them. With 4 extra bytes, index 2 reads bytes 2 and 3, and index 3 reads as 0.
  if (index >= 0 && static_cast<std::size_t>(index) + 2 <= w->extra.size()) std::memcpy(&value, w->extra.data() + index, 2);
  return value;
}

WORD SetWindowWord(HWND hwnd, int index, WORD value) {
  Window* w = window(hwnd, "SetWindowWord");
  if (!w) return 0;
  // The old value is read through GetWindowWord so that every index reports what it held before.
  const WORD old = GetWindowWord(hwnd, index);
  switch (index) {
    case GWW_HINSTANCE: w->instance = value; return old;
    case GWW_ID: w->id = value; return old;
    case GWW_HWNDPARENT:
      // A child's parent is not changed here; only a non-child's owner is.
      if (!w->isChild()) w->owner = value;
      return old;
    default: break;
  }
  if (index >= 0 && static_cast<std::size_t>(index) + 2 <= w->extra.size()) {
    std::memcpy(w->extra.data() + index, &value, 2);
    return old;
  }
  // An index outside the extra bytes writes nothing and returns 0.
  return 0;
}

LONG GetWindowLong(HWND hwnd, int index) {
  Window* w = window(hwnd, "GetWindowLong");
  if (!w) return 0;
  switch (index) {
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    // The procedure is reported as its token, which SetWindowLong and WindowProcFromToken turn
    // back into the procedure.
    case GWL_WNDPROC: return windowProcToken(w->proc);
    default: break;
  }
  LONG value = 0;
  if (index >= 0 && static_cast<std::size_t>(index) + 4 <= w->extra.size()) std::memcpy(&value, w->extra.data() + index, 4);
  return value;
}

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
  Window* w = window(hwnd, "SetWindowLong");
  if (!w) return 0;
  const LONG old = GetWindowLong(hwnd, index);
  switch (index) {
    case GWL_STYLE: {
      const DWORD before = w->style;
      w->style = static_cast<DWORD>(value);
      // A changed frame changes the client area; both are drawn again.
      if (((before ^ w->style) & (WS_CAPTION | WS_SYSMENU | WS_BORDER | WS_THICKFRAME | WS_DLGFRAME)) && reallyVisible(w)) {
        redrawFrame(w);
        // Drawing the frame can reach the window's procedure, so the window is looked up again
        // before its whole area is invalidated.
        if ((w = window(hwnd)) != nullptr) invalidateWindow(w, nullptr, true);
      }
      return old;
    }
    case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(value); return old;
    case GWL_WNDPROC:
      // Only a known token replaces the procedure; any other value leaves it unchanged and still
      // returns the old token.
      if (WNDPROC p = WindowProcFromToken(value)) w->proc = p;
      return old;
    default: break;
  }
  if (index >= 0 && static_cast<std::size_t>(index) + 4 <= w->extra.size()) {
    std::memcpy(w->extra.data() + index, &value, 4);
    return old;
  }
  return 0;
}

void SetWindowText(HWND hwnd, LPCSTR text) {
  // A null text is sent as an empty string.
  SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

int GetWindowText(HWND hwnd, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // The buffer starts empty, so it holds a string even when the procedure copies nothing.
  buffer[0] = '\0';
  return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) { return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

HWND GetParent(HWND hwnd) {
  Window* w = window(hwnd, "GetParent");
  if (!w) return 0;
  if (w->isChild()) return w->parent ? w->parent->handle : 0;
  return w->owner;
}

HWND GetDesktopWindow() { return state().desktopHandle; }

BOOL IsChild(HWND parent, HWND hwnd) {
  Window* p = window(parent);
  Window* w = window(hwnd);
  if (!p || !w) return FALSE;
  // The walk climbs only while windows are children. An owned popup is therefore not a child of
  // its owner, and a window is not its own child.
  for (Window* a = w; a && a->isChild(); a = a->parent)
    if (a->parent == p) return TRUE;
  return FALSE;
}

HTASK GetWindowTask(HWND hwnd) {
  Window* w = window(hwnd, "GetWindowTask");
  return w && w->task ? w->task->handle : 0;
}

int GetDlgCtrlID(HWND hwnd) {
  Window* w = window(hwnd, "GetDlgCtrlID");
  return w ? w->id : 0;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
  Window* w = window(hwnd, "GetWindow");
  if (!w) return 0;
  // Children are kept topmost first, so GW_CHILD gives the topmost child and GW_HWNDNEXT gives the
  // sibling just below.
  if (cmd == GW_CHILD) return w->children.empty() ? 0 : w->children.front()->handle;
  if (cmd == GW_OWNER) return w->isChild() ? 0 : w->owner;
  // A window without a parent has no siblings; top-level windows are siblings under the desktop.
  if (!w->parent) return 0;
  const auto& siblings = w->parent->children;
  auto it = std::find(siblings.begin(), siblings.end(), w);
  switch (cmd) {
    case GW_HWNDFIRST: return siblings.front()->handle;
    case GW_HWNDLAST: return siblings.back()->handle;
    case GW_HWNDNEXT: return (it == siblings.end() || it + 1 == siblings.end()) ? 0 : (*(it + 1))->handle;
    case GW_HWNDPREV: return (it == siblings.begin() || it == siblings.end()) ? 0 : (*(it - 1))->handle;
    default: return 0;
  }
}

HWND GetTopWindow(HWND hwnd) {
  // A zero handle asks for the desktop's topmost child, which is the top top-level window.
  Window* w = hwnd ? window(hwnd, "GetTopWindow") : desktop();
  return w && !w->children.empty() ? w->children.front()->handle : 0;
}

HWND GetNextWindow(HWND hwnd, UINT cmd) { return GetWindow(hwnd, cmd); }

BOOL EnumWindows(WNDENUMPROC callback, LPARAM lParam) {
  if (!callback) return FALSE;
  // The list is taken once. Windows destroyed during the callbacks are skipped, and a callback
  // returning FALSE stops the walk and makes the result FALSE.
  for (HWND h : topLevelWindows())
    if (IsWindow(h) && !callback(h, lParam)) return FALSE;
  return TRUE;
}

BOOL EnumTaskWindows(HTASK task, WNDENUMPROC callback, LPARAM lParam) {
  if (!callback) return FALSE;
  // Only top-level windows of the task are visited.
  for (HWND h : topLevelWindows()) {
    Window* w = window(h);
    if (w && w->task && w->task->handle == task && !callback(h, lParam)) return FALSE;
  }
  return TRUE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM lParam) {
  Window* p = window(parent, "EnumChildWindows");
  if (!p || !callback) return FALSE;
  std::vector<HWND> handles;
  // All descendants are gathered depth first before any callback runs, so windows created by a
  // callback are not visited.
  for (Window* w : allWindows())
    if (isDescendant(p, w)) handles.push_back(w->handle);
  for (HWND h : handles)
    if (IsWindow(h) && !callback(h, lParam)) return FALSE;
  return TRUE;
}

// Only top-level windows are searched, topmost first. A null criterion matches any window, an
// integer class name is compared with the class atom, and names are compared without regard to
// case.
HWND FindWindow(LPCSTR className, LPCSTR windowName) {
  for (HWND h : topLevelWindows()) {
    Window* w = window(h);
    if (!w) continue;
    if (className) {
      if (IS_INTRESOURCE(className)) {
        if (w->cls->atom != RESOURCE_ID(className)) continue;
      } else if (strcasecmp(w->cls->name.c_str(), className) != 0) {
        continue;
      }
    }
    if (windowName && strcasecmp(w->text.c_str(), windowName) != 0) continue;
    return h;
  }
  return 0;
}

BOOL SetSysModalWindow(HWND hwnd) {
  state().sysModal = hwnd;
  return TRUE;
}

// A stored window that has since been destroyed reads as 0.
HWND GetSysModalWindow() { return IsWindow(state().sysModal) ? state().sysModal : 0; }
