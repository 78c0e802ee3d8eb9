// ZV_Static: a line of text in the shared bold font on light grey; mouse input passes
// through it to what lies below.
#include "zvui/control_text.h"
#include "zvui/library_state.h"
#include "zvui/window_dc.h"
#include "zvui/zvui.h"

#include "platform/user/controls/controls.h"

namespace {

// At most this many characters of the window's text are read for drawing.
constexpr int kTextLimit = 128;

void paintStatic(HWND hwnd) {
  zvui::PaintDC paint(hwnd);
  const HDC hdc = paint.get();
  // The enabled word (set to 1 on WM_CREATE) is passed so the text is set up for the enabled or
  // disabled look.
  zvui::prepareText(hdc, GetWindowWord(hwnd, zvui::kEnabledWord));
  const std::string text = zvui::windowText(hwnd, kTextLimit);
  RECT client;
  GetClientRect(hwnd, &client);
  // Without the stock brush the background is left unfilled.
  if (const HBRUSH lightGrey = zvui::library().stock.lightGreyBrush) FillRect(hdc, &client, lightGrey);
  const HFONT bold = zvui::library().objects.boldFont;
  // Without the shared bold font no text is drawn at all, only the background.
  if (!bold) return;
  zvui::Selected font(hdc, bold);
  const DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
  UINT format = DT_SINGLELINE | DT_TOP | DT_NOPREFIX;
  // Bit 0x1 wins over 0x2: a style of 0x3 centres, and neither bit leaves the text left-aligned.
  if (style & 0x1)
    format |= DT_CENTER;
  else if (style & 0x2)
    format |= DT_RIGHT;
  DrawText(hdc, text.c_str(), -1, &client, format);
}

}  // namespace

LRESULT STATIC3DWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: SetWindowWord(hwnd, zvui::kEnabledWord, 1); return 0;
    case WM_ENABLE: zvui::enableAndRepaint(hwnd, wParam); return 0;
    // Breaks on to DefWindowProc, which stores the new text; the invalidated area is painted
    // later, so the paint reads the new text.
    case WM_SETTEXT: InvalidateRect(hwnd, nullptr, TRUE); break;
    case WM_PAINT: paintStatic(hwnd); return 0;
    // Mouse messages go to the window beneath the label, as the tests check.
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_GETDLGCODE: return DLGC_STATIC;
    default: break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}
