// The "Static" class: text (left, centred, right, word-wrapped or not, simple), icons, bitmaps,
// and black, grey and white rectangles and frames. The style is read at every paint, so a style
// changed with SetWindowLong shows at the next one.
#include "platform/user/classes.h"
#include "platform/user/controls/common.h"
#include "platform/user/controls/draw.h"

namespace px::user::controls {

namespace {

// Kept per window in a PerWindow map: made at WM_NCCREATE, dropped at WM_NCDESTROY.
struct StaticState {
  HFONT font = 0;
  HICON icon = 0;
  HBITMAP bitmap = 0;   // SS_BITMAP: loaded from the text's name, freed with the control
};

using Statics = PerWindow<StaticState>;

// SS_ICON controls are resized to this square whenever a non-null icon is set.
constexpr int kIconSize = 32;

// The kind is the style's low four bits, read afresh at each call.
DWORD staticKind(HWND hwnd) { return kindOf(hwnd, 0x0F); }

// DrawText format for each text kind.
UINT textFormat(DWORD style) {
  // Every text kind but SS_SIMPLE expands tabs; SS_SIMPLE replaces the whole format with one
  // unwrapped line.
  UINT format = DT_EXPANDTABS;
  switch (style & 0x0F) {
    case SS_CENTER: format |= DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: format |= DT_RIGHT | DT_WORDBREAK; break;
    case SS_SIMPLE: format = DT_LEFT | DT_SINGLELINE; break;
    case SS_LEFTNOWORDWRAP: format |= DT_LEFT; break;
    // Covers SS_LEFT and any other low value that reaches the text path.
    default: format |= DT_LEFT | DT_WORDBREAK; break;
  }
  if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
  return format;
}

// The parent's WM_CTLCOLOR brush fills the whole client rectangle, then the text is drawn
// transparently over it. A disabled control overrides any text colour the parent chose with the
// grey-text colour.
void paintText(HDC hdc, HWND hwnd, const StaticState& s, RECT r) {
  const HBRUSH background = askCtlColor(hwnd, hdc, CTLCOLOR_STATIC);
  FillRect(hdc, &r, background);
  if (!IsWindowEnabled(hwnd)) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  Selected font(hdc, fontOrSystem(s.font));
  const std::string text = windowText(hwnd);
  SetBkMode(hdc, TRANSPARENT);
  DrawText(hdc, text.c_str(), static_cast<int>(text.size()), &r, textFormat(styleOf(hwnd)));
}

// Colours of the rectangle and frame kinds, as Windows 3.1 takes them from the system colours.
COLORREF shapeColor(DWORD kind) {
  // Rectangles and frames of one colour share a case: black from the window-frame colour, grey
  // from the desktop background, white from the window colour.
  switch (kind) {
    case SS_BLACKRECT:
    case SS_BLACKFRAME: return GetSysColor(COLOR_WINDOWFRAME);
    case SS_GRAYRECT:
    case SS_GRAYFRAME: return GetSysColor(COLOR_BACKGROUND);
    default: return GetSysColor(COLOR_WINDOW);
  }
}

void paintStatic(HWND hwnd, const StaticState& s) {
  Painting paint(hwnd);
  const HDC hdc = paint.dc();
  RECT r;
  GetClientRect(hwnd, &r);
  const DWORD kind = staticKind(hwnd);
  switch (kind) {
    case SS_ICON:
      if (s.icon) {
        // Called for its effect on the DC alone; the returned brush is not used, so nothing around
        // the icon is filled.
        askCtlColor(hwnd, hdc, CTLCOLOR_STATIC);
        DrawIcon(hdc, 0, 0, s.icon);
      }
      break;
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT: fillSolid(hdc, r, shapeColor(kind)); break;
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME: frameSolid(hdc, r, shapeColor(kind)); break;
    case SS_BITMAP:
      if (s.bitmap) {
        const HDC source = CreateCompatibleDC(hdc);
        const HGDIOBJ old = SelectObject(source, s.bitmap);
        // Copied at 0,0 and cut to the client size through a temporary memory DC. The old object
        // is selected back before DeleteDC so the bitmap is no longer selected into it.
        BitBlt(hdc, 0, 0, r.right, r.bottom, source, 0, 0, SRCCOPY);
        SelectObject(source, old);
        DeleteDC(source);
      }
      break;
    // Owner-drawn user items paint nothing here.
    case SS_USERITEM: break;
    default: paintText(hdc, hwnd, s, r); break;
  }
}

// Loads from the module whose instance the window word holds; an empty name means no icon.
HICON iconNamed(HWND hwnd, const std::string& name) {
  if (name.empty()) return 0;
  const auto instance = static_cast<HINSTANCE>(GetWindowWord(hwnd, GWW_HINSTANCE));
  return LoadIcon(instance, name.c_str());
}

void setIcon(HWND hwnd, StaticState& s, HICON icon) {
  s.icon = icon;
  // Only a real icon resizes the control; setting 0 keeps its size but still repaints.
  if (icon) SetWindowPos(hwnd, 0, 0, 0, kIconSize, kIconSize, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(hwnd, nullptr, TRUE);
}

void setBitmap(HWND hwnd, StaticState& s, LPCSTR name, HINSTANCE instance) {
  // Any earlier bitmap is freed first. A null name leaves none, and the control takes the bitmap's
  // pixel size when GetObject succeeds.
  if (s.bitmap) DeleteObject(s.bitmap);
  s.bitmap = name ? LoadBitmap(instance, name) : 0;
  BITMAP info{};
  if (s.bitmap && GetObject(s.bitmap, sizeof info, &info))
    SetWindowPos(hwnd, 0, 0, 0, info.bmWidth, info.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT onCreate(HWND hwnd, StaticState& s, LPARAM lParam) {
  const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
  if (staticKind(hwnd) == SS_BITMAP && cs) {
    // An integer resource id passes through as is; a string is copied, and `name` outlives the
    // setBitmap call that reads its c_str.
    const std::string name = IS_INTRESOURCE(cs->lpszName) ? std::string() : textParam(reinterpret_cast<LPARAM>(cs->lpszName));
    setBitmap(hwnd, s, IS_INTRESOURCE(cs->lpszName) ? cs->lpszName : name.c_str(), cs->hInstance);
  }
  if (staticKind(hwnd) == SS_ICON && cs) {
    // An integer id loads from the creating instance directly; a string name goes through
    // iconNamed and the instance in the window word.
    if (cs->lpszName && IS_INTRESOURCE(cs->lpszName)) {
      setIcon(hwnd, s, LoadIcon(cs->hInstance, cs->lpszName));
    } else {
      setIcon(hwnd, s, iconNamed(hwnd, textParam(reinterpret_cast<LPARAM>(cs->lpszName))));
    }
  }
  return 0;
}

LRESULT staticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // State is made at the first message. Messages before it, or after WM_NCDESTROY drops it, go to
  // DefWindowProc.
  if (msg == WM_NCCREATE) Statics::get().make(hwnd);
  StaticState* s = Statics::get().find(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_NCDESTROY:
      // Only the bitmap is freed here; the icon handle is left alone.
      if (s->bitmap) DeleteObject(s->bitmap);
      Statics::get().drop(hwnd);
      return 0;
    case WM_CREATE: return onCreate(hwnd, *s, lParam);
    case WM_PAINT: paintStatic(hwnd, *s); return 0;
    // Reports the background as erased without touching it; WM_PAINT fills the background for the
    // text kinds.
    case WM_ERASEBKGND: return 1;
    // Lets mouse input fall through to the window beneath.
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_SETTEXT: {
      // DefWindowProc stores the text first. For SS_ICON the new text is an icon name, so the icon
      // is reloaded and the control resized.
      const LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
      if (staticKind(hwnd) == SS_ICON)
        setIcon(hwnd, *s, iconNamed(hwnd, textParam(lParam)));
      else
        InvalidateRect(hwnd, nullptr, TRUE);
      return r;
    }
    case WM_SETFONT:
      s->font = static_cast<HFONT>(wParam);
      // Repaints only when the low word of lParam asks for it.
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return s->font;
    case STM_SETICON: {
      const HICON old = s->icon;
      setIcon(hwnd, *s, static_cast<HICON>(wParam));
      // Answers with the icon it replaced.
      return old;
    }
    case STM_GETICON: return s->icon;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

// Registers a global "Static" class with the standard arrow cursor.
void registerStatic() {
  WNDCLASS wc;
  wc.style = CS_GLOBALCLASS;
  wc.lpfnWndProc = staticProc;
  wc.cbWndExtra = 4;
  wc.hCursor = LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW));
  wc.lpszClassName = "Static";
  registerSystemClass(wc);
}

}  // namespace px::user::controls
