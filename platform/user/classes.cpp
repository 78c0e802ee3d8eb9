// Window classes: application (per module) and global classes, the system classes the
// controls register, and the class words and extra bytes shared by every window of a class.
#include "platform/kernel/modules.h"
#include "platform/user/classes.h"
#include "platform/core/failures.h"
#include "platform/core/machine.h"
#include "platform/user/window.h"

#include <cstring>
#include <strings.h>

namespace px::user {

namespace {

// Names compare case-insensitively, and a null name never matches.
bool sameName(const std::string& a, LPCSTR b) { return b && strcasecmp(a.c_str(), b) == 0; }

// An integer atom matches any class, whatever its scope. A string is searched in order: a private
// class of the calling module, then a global class, then, if includeSystem is set, a system class.
// An application class named "Button" therefore shadows the system one for its own module.
WindowClass* lookup(HINSTANCE instance, LPCSTR name, bool includeSystem) {
  if (!name) return nullptr;
  auto& classes = state().classes;
  const HMODULE module = moduleOfInstance(instance);
  if (IS_INTRESOURCE(name)) {
    const ATOM atom = RESOURCE_ID(name);
    for (auto& c : classes)
      if (c->atom == atom) return c.get();
    return nullptr;
  }
  for (auto& c : classes)
    if (!c->global && !c->system && moduleOfInstance(c->wc.hInstance) == module && sameName(c->name, name)) return c.get();
  for (auto& c : classes)
    if (c->global && sameName(c->name, name)) return c.get();
  if (includeSystem)
    for (auto& c : classes)
      if (c->system && sameName(c->name, name)) return c.get();
  return nullptr;
}

ATOM addClass(const WNDCLASS* wc, bool system) {
  // Returns atom 0 on failure. A null name or procedure fails, and so does a negative count of
  // extra bytes.
  if (!wc || !wc->lpszClassName || !wc->lpfnWndProc || wc->cbClsExtra < 0 || wc->cbWndExtra < 0) return 0;
  if (px::failures().shouldFail("user.registerclass")) return 0;
  const bool global = (wc->style & CS_GLOBALCLASS) != 0;
  auto& classes = state().classes;
  // Duplicate rules: a system class clashes with a system class of the same name; a global class
  // clashes with a global class; a private class clashes only with a private class of the same
  // module. A private class may share a global class's name, and lookup then prefers it for that
  // module.
  for (auto& c : classes) {
    if (!sameName(c->name, wc->lpszClassName) || c->system != system) continue;
    if (system || (global && c->global) ||
        (!global && !c->global && moduleOfInstance(c->wc.hInstance) == moduleOfInstance(wc->hInstance)))
      return 0;
  }
  auto c = std::make_unique<WindowClass>();
  c->name = wc->lpszClassName;
  c->wc = *wc;
  if (wc->lpszMenuName) {
    if (IS_INTRESOURCE(wc->lpszMenuName))
      c->menuId = RESOURCE_ID(wc->lpszMenuName);
    else
      c->menuName = wc->lpszMenuName;
  }
  c->global = global;
  c->system = system;
  // The class extra bytes start zeroed. GetClassWord and GetClassLong use them for any index they
  // do not handle by name.
  c->extra.assign(static_cast<std::size_t>(wc->cbClsExtra), 0);
  // Atoms come from a counter starting at 0xC000. They are not handed out again after
  // UnregisterClass.
  c->atom = static_cast<ATOM>(0xC000 + state().nextClassAtom++);
  c->wc.lpszClassName = nullptr;  // refreshed from the owned strings on every GetClassInfo
  c->wc.lpszMenuName = nullptr;
  classes.push_back(std::move(c));
  return classes.back()->atom;
}

// The returned name pointers point into this class's own strings. They stay valid only while the
// class remains registered.
void describe(const WindowClass& c, WNDCLASS* wc) {
  *wc = c.wc;
  wc->lpszClassName = c.name.c_str();
  // A menu registered by integer id comes back as MAKEINTRESOURCE of that id. An empty menu name
  // comes back as null.
  wc->lpszMenuName = c.menuId ? MAKEINTRESOURCE(c.menuId) : (c.menuName.empty() ? nullptr : c.menuName.c_str());
}

}  // namespace

WindowClass* findClass(HINSTANCE instance, LPCSTR name) { return lookup(instance, name, true); }

ATOM registerSystemClass(const WNDCLASS& wc) { return addClass(&wc, true); }

}  // namespace px::user

using namespace px::user;

ATOM RegisterClass(const WNDCLASS* wc) { return addClass(wc, false); }

BOOL UnregisterClass(LPCSTR className, HINSTANCE instance) {
  // Passing false keeps system classes out of reach, so they cannot be unregistered. A class that
  // still has windows is refused.
  WindowClass* c = lookup(instance, className, false);
  if (!c || c->windows > 0) return FALSE;
  auto& classes = state().classes;
  for (auto it = classes.begin(); it != classes.end(); ++it) {
    if (it->get() == c) {
      classes.erase(it);
      return TRUE;
    }
  }
  return FALSE;
}

BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS* wc) {
  WindowClass* c = lookup(instance, className, true);
  if (!c || !wc) return FALSE;
  describe(*c, wc);
  return TRUE;
}

int GetClassName(HWND hwnd, LPSTR buffer, int size) {
  Window* w = window(hwnd, "GetClassName");
  if (!w || !buffer || size <= 0) return 0;
  // Copies at most size-1 characters and always terminates the buffer; for example, "Button" with
  // size 4 gives "But" and returns 3.
  const std::size_t n = std::min<std::size_t>(w->cls->name.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, w->cls->name.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

WORD GetClassWord(HWND hwnd, int index) {
  Window* w = window(hwnd, "GetClassWord");
  if (!w) return 0;
  WindowClass& c = *w->cls;
  switch (index) {
    // The named indexes are read from the stored WNDCLASS. Any other index reads 16 bits from the
    // class extra bytes.
    case GCW_HBRBACKGROUND: return c.wc.hbrBackground;
    case GCW_HCURSOR: return c.wc.hCursor;
    case GCW_HICON: return c.wc.hIcon;
    case GCW_HMODULE: return px::moduleOfInstance(c.wc.hInstance);
    case GCW_CBWNDEXTRA: return static_cast<WORD>(c.wc.cbWndExtra);
    case GCW_CBCLSEXTRA: return static_cast<WORD>(c.wc.cbClsExtra);
    case GCW_STYLE: return c.wc.style;
    case GCW_ATOM: return c.atom;
    default: break;
  }
  WORD value = 0;
  // The whole word must fit. With 4 extra bytes, index 2 reads bytes 2 and 3, while index 3 would
  // need byte 4 and returns 0.
  if (index >= 0 && static_cast<std::size_t>(index) + 2 <= c.extra.size()) std::memcpy(&value, c.extra.data() + index, 2);
  return value;
}

WORD SetClassWord(HWND hwnd, int index, WORD value) {
  Window* w = window(hwnd, "SetClassWord");
  if (!w) return 0;
  WindowClass& c = *w->cls;
  // The old value is read before the write so that it can be returned.
  const WORD old = GetClassWord(hwnd, index);
  // Only the brush, cursor, icon and style can be set by name. Any other index is written as an
  // offset into the extra bytes, and an offset outside them returns 0.
  switch (index) {
    case GCW_HBRBACKGROUND: c.wc.hbrBackground = value; return old;
    case GCW_HCURSOR: c.wc.hCursor = value; return old;
    case GCW_HICON: c.wc.hIcon = value; return old;
    case GCW_STYLE: c.wc.style = value; return old;
    default: break;
  }
  if (index >= 0 && static_cast<std::size_t>(index) + 2 <= c.extra.size()) {
    std::memcpy(c.extra.data() + index, &value, 2);
    return old;
  }
  return 0;
}

LONG GetClassLong(HWND hwnd, int index) {
  Window* w = window(hwnd, "GetClassLong");
  if (!w) return 0;
  WindowClass& c = *w->cls;
  // The procedure is returned as a token from windowProcToken, and SetClassLong turns it back with
  // WindowProcFromToken.
  if (index == GCL_WNDPROC) return windowProcToken(c.wc.lpfnWndProc);
  LONG value = 0;
  // As with words, all four bytes must lie inside the extra bytes; otherwise the result is 0.
  if (index >= 0 && static_cast<std::size_t>(index) + 4 <= c.extra.size()) std::memcpy(&value, c.extra.data() + index, 4);
  return value;
}

LONG SetClassLong(HWND hwnd, int index, LONG value) {
  Window* w = window(hwnd, "SetClassLong");
  if (!w) return 0;
  WindowClass& c = *w->cls;
  const LONG old = GetClassLong(hwnd, index);
  if (index == GCL_WNDPROC) {
    // A token that does not resolve leaves the procedure unchanged, but the old token is still
    // returned.
    if (WNDPROC p = WindowProcFromToken(value)) c.wc.lpfnWndProc = p;
    return old;
  }
  if (index >= 0 && static_cast<std::size_t>(index) + 4 <= c.extra.size()) {
    std::memcpy(c.extra.data() + index, &value, 4);
    return old;
  }
  return 0;
}
