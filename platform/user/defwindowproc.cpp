// DefWindowProc: the Windows 3.1 defaults the programs rely on.
#include "platform/core/eventlog.h"
#include "platform/kernel/modules.h"
#include "platform/core/failures.h"
#include "platform/core/machine.h"
#include "platform/user/input.h"
#include "platform/user/paint.h"
#include "platform/user/menus/menubar.h"
#include "platform/user/window.h"
#include "platform/user/controls/window_scrollbars.h"

#include <algorithm>
#include <cstring>

namespace px::user {

namespace {

LRESULT onSysCommand(HWND hwnd, WPARAM command, LPARAM lParam) {
  // The low four bits of a system command are reserved for the system, so they are masked off
  // before matching.
  switch (command & 0xFFF0) {
    case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
    case SC_MAXIMIZE: ShowWindow(hwnd, SW_SHOWMAXIMIZED); return 0;
    case SC_RESTORE:
      // Restoring an iconic window asks WM_QUERYOPEN first; an answer of 0 keeps it iconic.
      if (IsIconic(hwnd) && SendMessage(hwnd, WM_QUERYOPEN, 0, 0) == 0) return 0;
      ShowWindow(hwnd, SW_RESTORE);
      return 0;
    case SC_CLOSE: SendMessage(hwnd, WM_CLOSE, 0, 0); return 0;
    case SC_TASKLIST: WinExec("TASKMAN.EXE", SW_SHOWNORMAL); return 0;
    case SC_MOVE:
    case SC_SIZE:
      return 0;  // moving and sizing by keyboard or mouse tracking is the front end's business
    default: return 0;
  }
}

// Tests run in order: outside the window, an iconic window (all caption), client area, scroll
// bars, thick-frame sides and bottom, then the caption row, with HTBORDER for the rest.
LRESULT hitTest(HWND hwnd, LPARAM lParam) {
  Window* w = window(hwnd);
  if (!w) return HTNOWHERE;
  // Coordinates are signed 16-bit, so points left of or above the screen origin come out negative.
  const POINT p{static_cast<std::int16_t>(LOWORD(lParam)), static_cast<std::int16_t>(HIWORD(lParam))};
  const RECT outer = screenRect(w);
  if (!PtInRect(&outer, p)) return HTNOWHERE;
  if (w->iconic()) return HTCAPTION;
  const RECT client = clientRectOnScreen(w);
  if (PtInRect(&client, p)) return HTCLIENT;
  if (const LRESULT bar = hitWindowScrollBar(hwnd, p); bar != HTNOWHERE) return bar;
  const RECT insets = nonClientInsets(w);
  if ((w->style & WS_THICKFRAME) &&
      (p.x < outer.left + insets.left || p.x >= outer.right - insets.right || p.y >= outer.bottom - insets.bottom))
    return p.x < outer.left + insets.left ? HTLEFT : p.x >= outer.right - insets.right ? HTRIGHT : HTBOTTOM;
  if ((w->style & WS_CAPTION) == WS_CAPTION && p.y < outer.top + insets.top) {
    const int frame = insets.left;
    if ((w->style & WS_SYSMENU) && p.x < outer.left + frame + 18) return HTSYSMENU;
    // Boxes take 18 pixels each from the right. The maximize box is rightmost, so with both boxes
    // the minimize box covers right-frame-36 up to right-frame-18.
    if ((w->style & WS_MINIMIZEBOX) && p.x >= outer.right - frame - 18 * ((w->style & WS_MAXIMIZEBOX) ? 2 : 1) &&
        p.x < outer.right - frame - 18 * ((w->style & WS_MAXIMIZEBOX) ? 1 : 0))
      return HTMINBUTTON;
    if ((w->style & WS_MAXIMIZEBOX) && p.x >= outer.right - frame - 18) return HTMAXBUTTON;
    // The frame band above the caption row falls through to HTBORDER.
    if (p.y >= outer.top + frame) return HTCAPTION;
  }
  return HTBORDER;
}

LRESULT onSysKeyDown(HWND hwnd, WPARAM vk, LPARAM lParam) {
  // Acts only with the Alt context bit. Alt+F4 posts SC_CLOSE to the top-level window; Alt+Space
  // sends SC_KEYMENU with a space.
  const bool alt = (static_cast<DWORD>(lParam) & kKeyAltContext) != 0;
  HWND top = hwnd;
  if (Window* w = window(hwnd)) top = topLevelOf(w)->handle;
  if (alt && vk == VK_F4) {
    PostMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
  } else if (alt && vk == VK_SPACE) {
    SendMessage(top, WM_SYSCOMMAND, SC_KEYMENU, ' ');
  }
  return 0;
}

}  // namespace

}  // namespace px::user

using namespace px::user;

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = window(hwnd);
  if (!w) return 0;
  // Menu messages go first; when the menu code claims one, its result is the answer.
  if (LRESULT menuResult = 0; defaultMenuMessage(hwnd, msg, wParam, lParam, &menuResult)) return menuResult;
  switch (msg) {
    case WM_NCCREATE: {
      const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
      // An integer resource name is not stored as the title.
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
      return TRUE;
    }
    case WM_SETTEXT:
      w->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
      // The frame is redrawn only when it shows the text: a full caption, or an iconic window.
      if ((w->style & WS_CAPTION) == WS_CAPTION || w->iconic()) redrawFrame(w);
      return TRUE;
    case WM_GETTEXT: {
      // wParam is the buffer size including the terminator. "Hello" in a 4-byte buffer gives "Hel"
      // and returns 3.
      if (wParam == 0 || lParam == 0) return 0;
      auto* buffer = reinterpret_cast<char*>(lParam);
      const std::size_t n = std::min<std::size_t>(w->text.size(), wParam - 1u);
      std::memcpy(buffer, w->text.data(), n);
      buffer[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SYSCOMMAND: return onSysCommand(hwnd, wParam, lParam);
    case WM_SYSKEYDOWN: return onSysKeyDown(hwnd, wParam, lParam);
    case WM_QUERYENDSESSION: return TRUE;
    case WM_QUERYOPEN: return TRUE;
    case WM_NCHITTEST: return hitTest(hwnd, lParam);
    case WM_MOUSEACTIVATE: {
      Window* top = topLevelOf(w);
      // A child of the same task defers to its top-level window; a nonzero answer from there wins,
      // otherwise MA_ACTIVATE.
      if (top && top != w && top->task == w->task && w->isChild()) {
        const LRESULT r = SendMessage(top->handle, WM_MOUSEACTIVATE, wParam, lParam);
        if (r) return r;
      }
      return MA_ACTIVATE;
    }
    case WM_NCLBUTTONDOWN:
      if (wParam == HTVSCROLL || wParam == HTHSCROLL) {
        // Runs the bar's own message loop and returns only after the button goes up.
        trackWindowScrollBar(hwnd, wParam, POINT{static_cast<std::int16_t>(LOWORD(lParam)), static_cast<std::int16_t>(HIWORD(lParam))});
        return 0;
      }
      if (wParam == HTCAPTION || wParam == HTSYSMENU || wParam == HTMINBUTTON || wParam == HTMAXBUTTON) {
        // The minimize box acts at button-down by posting SC_MINIMIZE; the other caption parts
        // only activate the top-level window.
        if (Window* top = topLevelOf(w)) activate(top, WA_CLICKACTIVE);
        if (wParam == HTMINBUTTON) PostMessage(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, lParam);
      }
      return 0;
    case WM_NCLBUTTONDBLCLK:
      // A double click on an iconic window's caption restores it; one on the system-menu box
      // closes the window.
      if (wParam == HTCAPTION && IsIconic(hwnd)) PostMessage(hwnd, WM_SYSCOMMAND, SC_RESTORE, lParam);
      if (wParam == HTSYSMENU) PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
      return 0;
    case WM_ACTIVATE:
      // Focus follows activation unless the window is minimized.
      if (LOWORD(wParam) != WA_INACTIVE && !w->iconic()) SetFocus(hwnd);
      return 0;
    case WM_PAINT:
    case WM_PAINTICON: {
      // BeginPaint erases (WM_ERASEBKGND) and validates, as Windows' default painting does.
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
    case WM_ICONERASEBKGND: {
      // Without a class brush the background stays as it is and the program erases it.
      const HBRUSH brush = classBrush(w);
      // Returns 0 for no brush or no DC, which tells BeginPaint to leave fErase TRUE.
      if (!brush || !wParam) return 0;
      RECT client;
      GetClientRect(hwnd, &client);
      FillRect(static_cast<HDC>(wParam), &client, brush);
      return 1;
    }
    case WM_NCPAINT: drawNonClient(w, state().active == hwnd); return 0;
    case WM_NCACTIVATE: drawNonClient(w, wParam != FALSE); return TRUE;
    case WM_CTLCOLOR: {
      const HDC hdc = static_cast<HDC>(wParam);
      // The control type arrives in the high word of lParam.
      const bool scrollBar = HIWORD(lParam) == 5;  // CTLCOLOR_SCROLLBAR
      SetBkColor(hdc, GetSysColor(scrollBar ? COLOR_SCROLLBAR : COLOR_WINDOW));
      SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
      return px_sysColorBrush(scrollBar ? COLOR_SCROLLBAR : COLOR_WINDOW);
    }
    case WM_SETCURSOR:
      // A button pressed over HTERROR beeps before the cursor is chosen.
      if (LOWORD(lParam) == static_cast<WORD>(HTERROR) &&
          (HIWORD(lParam) == WM_LBUTTONDOWN || HIWORD(lParam) == WM_RBUTTONDOWN || HIWORD(lParam) == WM_MBUTTONDOWN))
        MessageBeep(0);
      // In the client area the class cursor wins. Otherwise a child lets its parent decide first,
      // and non-client areas fall back to the arrow.
      if (LOWORD(lParam) == HTCLIENT && w->cls && w->cls->wc.hCursor) {
        SetCursor(w->cls->wc.hCursor);
        return TRUE;
      }
      if (w->isChild() && w->parent && SendMessage(w->parent->handle, WM_SETCURSOR, wParam, lParam)) return TRUE;
      if (LOWORD(lParam) != HTCLIENT) SetCursor(LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW)));
      return FALSE;
    case WM_QUERYDRAGICON: return w->cls ? w->cls->wc.hIcon : 0;
    case WM_SETICON: {
      // wParam 1 the big icon, 0 the small one; the answer is the one it replaces.
      HICON& slot = wParam ? w->bigIcon : w->smallIcon;
      const HICON old = slot;
      slot = static_cast<HICON>(lParam);
      return old;
    }
    case WM_GETICON: return wParam ? w->bigIcon : w->smallIcon;
    default: return 0;
  }
}
