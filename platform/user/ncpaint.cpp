// The non-client area in the Windows 3.1 look (frames, caption, system-menu box, minimise
// and maximise boxes, icons of minimised windows) and the desktop background.
#include "platform/gdi/dc.h"
#include "platform/gdi/screen.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "platform/user/controls/window_scrollbars.h"

#include <algorithm>

namespace px::user {

namespace {

constexpr int kBoxSize = 18;  // caption boxes: SM_CXSIZE x SM_CYSIZE
constexpr int kIconTitleOverhang_px = 18;  // a short title's box reaches this far beside the icon

// Each fill and frame makes its own solid brush and deletes it after drawing, so no brush outlives
// the call.
void fill(HDC hdc, const RECT& r, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(hdc, &r, brush);
  DeleteObject(brush);
}

void frameRect(HDC hdc, const RECT& r, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  FrameRect(hdc, &r, brush);
  DeleteObject(brush);
}

// A small filled triangle pointing down (minimise) or up (maximise).
void triangle(HDC hdc, const RECT& box, bool down) {
  // The triangle is 8 pixels wide and 4 high around the box centre: pointing down, the base lies 2
  // above the centre and the tip 2 below; pointing up, the reverse.
  const int cx = (box.left + box.right) / 2;
  const int cy = (box.top + box.bottom) / 2;
  HBRUSH brush = CreateSolidBrush(look::kFrame);
  HPEN pen = CreatePen(0, 1, look::kFrame);
  HGDIOBJ oldBrush = SelectObject(hdc, brush);
  HGDIOBJ oldPen = SelectObject(hdc, pen);
  const int tip = down ? 2 : -2;
  const POINT points[3] = {POINT{cx - 4, cy - tip}, POINT{cx + 4, cy - tip}, POINT{cx, cy + tip}};
  Polygon(hdc, points, 3);
  SelectObject(hdc, oldBrush);
  SelectObject(hdc, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
}

// Boxes are cut from the caption in turn: the system-menu box from the left, then maximise and
// minimise from the right, each kBoxSize wide, and the title is centred in what is left. Example:
// a 300-wide caption with all three leaves the text from 18 to 264.
void drawCaption(HDC hdc, const Window* w, const RECT& caption, bool active) {
  fill(hdc, caption, GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
  RECT text = caption;
  if (w->style & WS_SYSMENU) {
    const RECT box{caption.left, caption.top, caption.left + kBoxSize, caption.bottom};
    look::fillFace(hdc, box);
    // The system-menu bar: a white dash with a grey shadow.
    const RECT dash{box.left + 4, (box.top + box.bottom) / 2 - 1, box.right - 4, (box.top + box.bottom) / 2 + 2};
    fill(hdc, dash, look::kHighlight);
    frameRect(hdc, dash, look::kShadow);
    text.left = box.right;
  }
  int right = caption.right;
  if (w->style & WS_MAXIMIZEBOX) {
    const RECT box{right - kBoxSize, caption.top, right, caption.bottom};
    look::buttonFace(hdc, box, false, false);
    triangle(hdc, box, false);
    right -= kBoxSize;
  }
  if (w->style & WS_MINIMIZEBOX) {
    const RECT box{right - kBoxSize, caption.top, right, caption.bottom};
    look::buttonFace(hdc, box, false, false);
    triangle(hdc, box, true);
    right -= kBoxSize;
  }
  text.right = right;
  SetBkMode(hdc, 1 /* TRANSPARENT */);
  SetTextColor(hdc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  HGDIOBJ oldFont = SelectObject(hdc, GetStockObject(13 /* SYSTEM_FONT */));
  DrawText(hdc, w->text.c_str(), -1, &text, 0x0001 | 0x0004 | 0x0020 | 0x0800);  // CENTER VCENTER SINGLELINE NOPREFIX
  SelectObject(hdc, oldFont);
}

// Drawn in the icon window's own coordinates over the desktop colour; its title lies outside the
// window and is drawn separately by drawIconTitle.
void drawIconic(HDC hdc, const Window* w) {
  const RECT r = screenRect(w);
  const RECT local{0, 0, r.right - r.left, r.bottom - r.top};
  fill(hdc, local, GetSysColor(COLOR_BACKGROUND));
  HICON icon = w->cls ? w->cls->wc.hIcon : 0;
  if (icon) {
    DrawIcon(hdc, 2, 2, icon);
  } else {
    // No class icon: a plain white card with a frame.
    const RECT card{2, 2, 34, 34};
    fill(hdc, card, look::kHighlight);
    frameRect(hdc, card, look::kFrame);
  }
}

// The title of a minimised window on the desktop under its icon: centred below it, as wide
// as the whole title needs (at least a little wider than the icon), kept on the screen.
void drawIconTitle(const Window* w) {
  const RECT icon = screenRect(w);
  gdi::DcTarget target;
  HDC hdc = gdi::createDeviceContext(target);
  // The first device context only measures the text with DT_CALCRECT; it is then destroyed and a
  // clipped one made for drawing.
  RECT needed{0, 0, 0, 0};
  DrawText(hdc, w->text.c_str(), -1, &needed, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  const int width = std::min(GetSystemMetrics(SM_CXSCREEN),
                             std::max<int>(needed.right + 4, icon.right - icon.left + 2 * kIconTitleOverhang_px));
  int left = (icon.left + icon.right - width) / 2;
  left = std::clamp(left, 0, GetSystemMetrics(SM_CXSCREEN) - width);
  const RECT title{left, icon.bottom + 2, left + width, icon.bottom + 4 + needed.bottom};
  gdi::Region area(title);
  // Visible windows ahead of this one in the desktop's child list are cut out of the title's area,
  // so the title is not painted over them; the walk stops at the icon itself.
  for (const Window* other : desktop()->children) {
    if (other == w) break;
    if (other->visible()) area = area.subtracted(gdi::Region(screenRect(other)));
  }
  gdi::destroyDeviceContext(hdc);
  target.clip = area;
  hdc = gdi::createDeviceContext(target);
  RECT text = title;
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
  DrawText(hdc, w->text.c_str(), -1, &text, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
  gdi::destroyDeviceContext(hdc);
}

}  // namespace

// Drawn in window coordinates from the outside in: frame lines, caption, menu bar, then scroll
// bars; the frame's thickness is the left inset. A minimised window gets only its icon and title.
void drawNonClient(Window* w, bool active) {
  if (!reallyVisible(w)) return;
  HDC hdc = GetWindowDC(w->handle);
  if (!hdc) return;
  if (w->iconic()) {
    drawIconic(hdc, w);
    ReleaseDC(w->handle, hdc);
    drawIconTitle(w);
    return;
  }
  const RECT outer = screenRect(w);
  RECT r{0, 0, outer.right - outer.left, outer.bottom - outer.top};
  const RECT insets = nonClientInsets(w);
  const int frame = insets.left;
  // Example: a 4-pixel frame draws a frame line at 0, frame - 2 = 2 coloured rings at 1 and 2
  // (border colour with WS_THICKFRAME, else caption colour), and another frame line at 3.
  if (frame >= 1) frameRect(hdc, r, GetSysColor(COLOR_WINDOWFRAME));
  if (frame > 1) {
    const RECT band{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    const bool thick = (w->style & WS_THICKFRAME) != 0;
    const COLORREF color = thick ? GetSysColor(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER)
                                 : GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    for (int i = 0; i < frame - 2; ++i) frameRect(hdc, RECT{band.left + i, band.top + i, band.right - i, band.bottom - i}, color);
    frameRect(hdc, RECT{r.left + frame - 1, r.top + frame - 1, r.right - frame + 1, r.bottom - frame + 1},
              GetSysColor(COLOR_WINDOWFRAME));
  }
  if ((w->style & WS_CAPTION) == WS_CAPTION) {
    // The caption runs from the frame's inner edge to frame + SM_CYCAPTION - 2, with a one-pixel
    // frame-coloured line below.
    const int captionBottom = frame + GetSystemMetrics(SM_CYCAPTION) - 2;
    const RECT caption{r.left + frame, r.top + frame, r.right - frame, captionBottom};
    drawCaption(hdc, w, caption, active);
    fill(hdc, RECT{caption.left, captionBottom, caption.right, captionBottom + 1}, GetSysColor(COLOR_WINDOWFRAME));
  }
  if (w->menu && !w->isChild()) {
    // The bar takes the SM_CYMENU rows ending at the top inset, its last row drawn as a frame
    // line; its items come only from the registered painter, if any.
    const int top = insets.top - GetSystemMetrics(SM_CYMENU);
    const RECT bar{r.left + frame, top, r.right - frame, insets.top};
    fill(hdc, bar, GetSysColor(COLOR_MENU));
    if (state().menuBarPainter) state().menuBarPainter(w->handle, hdc, bar);
    fill(hdc, RECT{bar.left, bar.bottom - 1, bar.right, bar.bottom}, GetSysColor(COLOR_WINDOWFRAME));
  }
  drawWindowScrollBars(w->handle, hdc);
  ReleaseDC(w->handle, hdc);
}

// WM_NCPAINT goes only to a shown window that has a non-client area or is minimised; the desktop
// never gets one.
void redrawFrame(Window* w) {
  if (!w || w == desktop() || !reallyVisible(w)) return;
  const RECT insets = nonClientInsets(w);
  const bool hasFrame = w->iconic() || insets.left || insets.top || insets.right || insets.bottom;
  if (hasFrame) send(w->handle, WM_NCPAINT, 1, 0);
}

// Fills only the part of `screenArea` inside the 640 by 480 screen that no visible top-level
// window covers; an area that is fully covered paints nothing.
void paintDesktop(const gdi::Region& screenArea) {
  gdi::Region area = screenArea.intersected(RECT{0, 0, 640, 480});
  for (const Window* w : desktop()->children)
    if (w->visible()) area = area.subtracted(gdi::Region(screenRect(w)));
  if (area.empty()) return;
  gdi::DcTarget target;
  target.clip = area;
  HDC hdc = gdi::createDeviceContext(target);
  HBRUSH brush = CreateSolidBrush(gdi::desktopColor());
  const RECT all{0, 0, 640, 480};
  FillRect(hdc, &all, brush);
  DeleteObject(brush);
  gdi::destroyDeviceContext(hdc);
  // Icon titles lie outside their windows and so in the filled area; every visible minimised
  // window's title is drawn again on top.
  for (const Window* w : desktop()->children)
    if (w->visible() && w->iconic()) drawIconTitle(w);
}

// Background brush of a class: a brush handle, or a system colour index + 1.
HBRUSH classBrush(const Window* w) {
  const HBRUSH b = w->cls ? w->cls->wc.hbrBackground : 0;
  if (b >= 1 && b <= 21) return px_sysColorBrush(b - 1);
  return b;
}

}  // namespace px::user
