// ZV_Group: an etched frame, white beside grey, whose top line breaks under its title.
#include "zvui/control_text.h"
#include "zvui/library_state.h"
#include "zvui/window_dc.h"
#include "zvui/zvui.h"

#include "platform/user/controls/controls.h"

namespace {

constexpr int kTextLimit = 128;
constexpr int kTitleIndent = 12;

// The horizontal span where the top line breaks for the title, in client coordinates. It is only
// used when present.
struct Title {
  bool present;
  int left;
  int right;
};

// The white line sits one pixel right of and below the grey one.
void drawWhiteEdge(HDC hdc, const RECT& c, int frameTop, const Title& title) {
  // Starts one pixel above the bottom row and one pixel in, so the white line runs inside the grey
  // one.
  MoveTo(hdc, c.left + 1, c.bottom - 2);
  LineTo(hdc, c.left + 1, frameTop + 1);
  if (title.present) {
    LineTo(hdc, title.left - 1, frameTop + 1);
    MoveTo(hdc, title.right + 1, frameTop + 1);
  }
  LineTo(hdc, c.right - 1, frameTop + 1);
  LineTo(hdc, c.right - 1, c.bottom - 1);
  LineTo(hdc, c.left, c.bottom - 1);
}

// Draws the grey outer left and top lines, then the inner bottom and right lines. Combined with
// the white edge, this gives the etched look.
void drawGreyEdge(HDC hdc, const RECT& c, int frameTop, const Title& title) {
  MoveTo(hdc, c.left, c.bottom - 2);
  LineTo(hdc, c.left, frameTop);
  if (title.present) {
    LineTo(hdc, title.left - 1, frameTop);
    MoveTo(hdc, title.right + 1, frameTop);
  }
  LineTo(hdc, c.right - 1, frameTop);
  MoveTo(hdc, c.left + 1, c.bottom - 2);
  LineTo(hdc, c.right - 2, c.bottom - 2);
  LineTo(hdc, c.right - 2, frameTop);
}

void paintGroup(HWND hwnd) {
  zvui::PaintDC paint(hwnd);
  const HDC hdc = paint.get();
  const zvui::LibraryState& lib = zvui::library();
  zvui::prepareText(hdc, GetWindowWord(hwnd, zvui::kEnabledWord));
  const std::string text = zvui::windowText(hwnd, kTextLimit);
  zvui::Selected font(hdc, lib.objects.boldFont);
  SIZE extent{0, 0};
  GetTextExtentPoint(hdc, text.c_str(), static_cast<int>(text.size()), &extent);

  RECT client;
  GetClientRect(hwnd, &client);
  // The top line runs through the middle of the title's height.
  const int frameTop = client.top + extent.cy / 2;
  // The title starts 12 pixels in and is as wide as its measured text, in the bold font when one
  // exists.
  const Title title{!text.empty(), client.left + kTitleIndent, client.left + kTitleIndent + extent.cx};
  // Without the bold font the title text is not drawn, although the gap in the line stays.
  if (lib.objects.boldFont) {
    RECT titleRect{title.left, client.top, title.right, client.top + extent.cy};
    DrawText(hdc, text.c_str(), -1, &titleRect, DT_CENTER | DT_SINGLELINE);
  }
  if (lib.stock.whitePen) {
    zvui::Selected pen(hdc, lib.stock.whitePen);
    drawWhiteEdge(hdc, client, frameTop, title);
  }
  if (lib.objects.greyPen) {
    zvui::Selected pen(hdc, lib.objects.greyPen);
    drawGreyEdge(hdc, client, frameTop, title);
  }
}

}  // namespace

LRESULT GROUP3DWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // New groups start enabled.
    case WM_CREATE: SetWindowWord(hwnd, zvui::kEnabledWord, 1); return 0;
    case WM_ENABLE: zvui::enableAndRepaint(hwnd, wParam); return 0;
    case WM_PAINT: paintGroup(hwnd); return 0;
    // Clicks pass through the frame to the windows under it.
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_GETDLGCODE: return DLGC_STATIC;
    default: break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}
