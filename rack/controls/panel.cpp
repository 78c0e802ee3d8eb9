// The panel frame XRK_FRAME (a rack-unit front or a display window behind a group of
// controls) and the transparent text label XRK_STEXT.
#include "rack/controls/controls.h"
#include "rack/controls/protocol.h"
#include "rack/draw/brush_scope.h"
#include "rack/draw/draw.h"
#include "rack/server/skin.h"

#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"

#include <cstring>
#include <string>

namespace rack {

namespace {

// --- Window-byte offsets after the common flags ---
// Frame.
constexpr int kLogoFlag = 12;
// The frame and the text label are separate classes, so the same offsets (12, 14) mean different
// fields in each.
constexpr int kLogoPicture = 14;
constexpr int kFrameText = 26;
constexpr int kFootPicture = 34;
// Text label.
constexpr int kLook = 12;
constexpr int kLabelText = 14;
constexpr int kTextColour = 18;

// A 12-pixel strip at the bottom of the rack look holds the feet; the right foot is drawn
// kFootWidth pixels from the right edge.
constexpr int kFeetStrip = 12;
constexpr int kFootWidth = 80;

void copyPicture(HDC hdc, HBITMAP picture, int x, int y) {
  BITMAP bm;
  // A missing picture, or one whose size cannot be read, is skipped. Otherwise it is copied at its
  // natural size.
  if (picture == 0 || GetObject(picture, sizeof bm, &bm) == 0) return;
  const HDC memory = CreateCompatibleDC(hdc);
  const HGDIOBJ old = SelectObject(memory, picture);
  BitBlt(hdc, x, y, bm.bmWidth, bm.bmHeight, memory, 0, 0, SRCCOPY);
  // The memory DC's original object is selected back before the DC is deleted.
  SelectObject(memory, old);
  DeleteDC(memory);
}

// --- Frame ---

void onFrameCreate(HWND hwnd, const CREATESTRUCT* create) {
  const DWORD style = static_cast<DWORD>(create->style);
  storeCreation(hwnd, create, kFrameText);
  storeCommonFlags(hwnd, style);
  setFlag(hwnd, kLogoFlag, style, RKS_LOGO);
  // The logo is loaded only when style bits 0x00F0 are all clear; otherwise 0 is stored and
  // copyPicture skips it.
  setWord(hwnd, kLogoPicture, (style & 0x00F0) == 0 ? skinPicture("logopic.bmp") : 0);
  setWord(hwnd, kFootPicture, skinPicture("footing.bmp"));
}

// The eight nested bevels of the rack look: left, top, right and bottom (x2, y2 relative to
// w and b) and the brush.
struct Bevel {
  int left, top, rightInset, bottomInset;
  // A pointer to a Skin member, so the table can be constexpr while the brush is looked up in the
  // current skin at paint time.
  HBRUSH Skin::*brush;
};
// clang-format off
constexpr Bevel kBevels[] = {
    {0, 0, 0, 0, &Skin::PAT_FRAME0},
    {1, 0, 1, 0, &Skin::PAT_FRAME1},
    {2, 1, 2, 1, &Skin::PAT_FRAME3},
    {3, 1, 3, 1, &Skin::PAT_FRAME3},
    {4, 2, 4, 0, &Skin::PAT_FRAME2},
    {5, 2, 5, 0, &Skin::PAT_FRAME2},
    {6, 3, 6, 0, &Skin::PAT_FRAME4},
    {7, 3, 7, 0, &Skin::PAT_FRAME4},
};
// clang-format on

void paintRackLook(HWND hwnd, HDC hdc, int w, int h) {
  const Skin& s = skin();
  // The body ends 12 pixels above the bottom: with h 100 the body fills 0..88 and the feet are
  // drawn at y 88.
  const int b = h - kFeetStrip;
  DrawBackgnd(hdc, RECT{0, 0, w, b}, s.PAT_BACKGND);
  DrawSpclBottom(hdc, 0, w, b, static_cast<HPEN>(GetStockObject(BLACK_PEN)));
  // Bevels are drawn from the outermost inwards; the bottom inset of 0 on the later rows lets them
  // reach the body's bottom edge.
  for (const Bevel& bevel : kBevels)
    DrawSpclFrame(hdc, bevel.left, bevel.top, w - bevel.rightInset, b - bevel.bottomInset, 1, s.*bevel.brush, 0);
  if (flag(hwnd, kLogoFlag)) copyPicture(hdc, word(hwnd, kLogoPicture), 12, 8);
  copyPicture(hdc, word(hwnd, kFootPicture), 0, h - kFeetStrip);
  copyPicture(hdc, word(hwnd, kFootPicture), w - kFootWidth, h - kFeetStrip);
  if (flag(hwnd, kLabelFlag)) drawLabel(hdc, word(hwnd, kFrameText), s.FON_TITEL, s.PAT_LABEL, 40, 8, TA_LEFT | TA_TOP);
}

struct Fill {
  int x, y, width, height;
};

void paintDisplayLook(HWND hwnd, HDC hdc, int w, int h) {
  const Skin& s = skin();
  // The three overlapping fills leave each corner cut by a small step, so the display window looks
  // rounded.
  DrawBackgnd(hdc, RECT{0, 3, w, h - 3}, s.PAT_DISPLAY);
  DrawBackgnd(hdc, RECT{3, 0, w - 3, h}, s.PAT_DISPLAY);
  DrawBackgnd(hdc, RECT{1, 1, w - 1, h - 1}, s.PAT_DISPLAY);
  // The PAT_FRAME3 pieces run along the top and left edges, the PAT_FRAME4 pieces along the right
  // and bottom, and the shadow sets two single pixels near opposite corners.
  const Fill frame3[] = {{4, 1, w - 8, 1}, {1, 4, 1, h - 8}, {2, 2, 2, 2}, {2, h - 4, 1, 2}, {w - 4, 2, 1, 1}};
  const Fill frame4[] = {{w - 2, 4, 1, h - 8}, {4, h - 2, w - 8, 1}, {w - 4, h - 4, 2, 2}, {3, h - 3, 1, 1}, {w - 3, 2, 1, 2}};
  const Fill shadow[] = {{3, 3, 1, 1}, {w - 4, h - 4, 1, 1}};
  BrushScope brushes(hdc);
  brushes.use(s.PAT_FRAME3);
  for (const Fill& f : frame3) fill(hdc, f.x, f.y, f.width, f.height);
  brushes.use(s.PAT_FRAME4);
  for (const Fill& f : frame4) fill(hdc, f.x, f.y, f.width, f.height);
  brushes.use(s.PAT_SHADOW);
  for (const Fill& f : shadow) fill(hdc, f.x, f.y, f.width, f.height);
  if (flag(hwnd, kLabelFlag)) drawLabel(hdc, word(hwnd, kFrameText), s.FON_LABEL, s.PAT_DISPLABEL, 4, 2, TA_LEFT | TA_TOP);
}

void onFramePaint(HWND hwnd) {
  PaintScope paint(hwnd);
  const int w = paint.client().right;
  const int h = paint.client().bottom;
  // Any bit in RKS_RACKMASK selects the rack-unit front; otherwise the display window is drawn.
  if ((styleOf(hwnd) & RKS_RACKMASK) != 0)
    paintRackLook(hwnd, paint.dc(), w, h);
  else
    paintDisplayLook(hwnd, paint.dc(), w, h);
}

// A child's hover goes on to the frame's own parent while the dialog holding it is active;
// every other notification of a child stays here.
void onChildCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  // Only an lParam of exactly MAKELONG(RKN_HOVER, 0) is forwarded, with all bits above 32 clear on
  // a 64-bit LPARAM. wParam is passed on unchanged.
  if (static_cast<std::uint32_t>(lParam) != static_cast<std::uint32_t>(MAKELONG(RKN_HOVER, 0)) ||
      (static_cast<std::uint64_t>(lParam) >> 32) != 0)
    return;
  if (topLevelParentActive(hwnd)) SendMessage(GetParent(hwnd), WM_COMMAND, wParam, lParam);
}

// RKM_SETVALUE of both classes: the parent repaints its background under the old text first.
void setText(HWND hwnd, int textOffset, HGLOBAL block, bool eraseParent) {
  const HGLOBAL old = word(hwnd, textOffset);
  // A zeroed 2-byte block stands in as empty text while the parent repaints, so no paint during
  // that update draws the old text.
  const HGLOBAL empty = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 2);
  setWord(hwnd, textOffset, empty);
  if (HWND parent = GetParent(hwnd)) {
    RECT area;
    GetClientRect(hwnd, &area);
    MapWindowPoints(hwnd, parent, reinterpret_cast<POINT*>(&area), 2);
    InvalidateRect(parent, &area, eraseParent ? TRUE : FALSE);
    UpdateWindow(parent);
  }
  // The parent's repaint can destroy this control. In that case block is not stored and old is not
  // freed.
  if (!IsWindow(hwnd)) {
    if (empty != 0) GlobalFree(empty);
    return;
  }
  if (empty != 0) GlobalFree(empty);
  // The old block is freed unless the client passed the same handle back. A zero block clears the
  // text.
  if (old != 0 && old != block) GlobalFree(old);
  setWord(hwnd, textOffset, block);
}

LRESULT FrameMessages(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      onFrameCreate(hwnd, reinterpret_cast<const CREATESTRUCT*>(lParam));
      return 1;
    case WM_DESTROY:
      KillTimer(hwnd, kHoverTimer);
      freeBlock(hwnd, kFrameText);
      deleteObjectWord(hwnd, kLogoPicture);
      deleteObjectWord(hwnd, kFootPicture);
      // Clears class long 0 of the frame class.
      SetClassLong(hwnd, 0, 0);
      return 1;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      hoverOnFocus(hwnd, msg);
      return 0;
    case WM_PAINT:
      onFramePaint(hwnd);
      return 0;
    case WM_COMMAND:
      onChildCommand(hwnd, wParam, lParam);
      return 0;
    case WM_TIMER:
      if (wParam == kHoverTimer) activeHoverTick(hwnd, flag(hwnd, kHoverFlag));
      return 0;
    case WM_LBUTTONUP:
      if (flag(hwnd, kNotifyFlag)) notify(hwnd, RKN_RELEASED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (flag(hwnd, kNotifyFlag)) notify(hwnd, RKN_DBLCLK);
      return 0;
    // Mouse moves and right-button messages are swallowed here and do not reach DefWindowProc.
    case WM_MOUSEMOVE:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      return 0;
    case RKM_GETVALUE:
      // The text handle is returned only when the label flag is set; otherwise the result is 0.
      return flag(hwnd, kLabelFlag) ? word(hwnd, kFrameText) : 0;
    case RKM_SETVALUE:
      setText(hwnd, kFrameText, static_cast<HGLOBAL>(wParam), true);
      // setText may have led to the window's destruction, so the repaint runs only if the window
      // still exists.
      if (IsWindow(hwnd)) repaint(hwnd, true);
      return 1;
    default:
      if (isPositionMessage(msg)) return positionMessage(hwnd, msg, lParam, true);
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

// --- Text label ---

constexpr DWORD kLookLabel = 0x10;
constexpr DWORD kLookDots = 0x20;
constexpr DWORD kLookTitle = 0x30;

// Indexes above 3 fall back to 0, so only entries 0..3 of PAT_TEXTCOLOR are read.
COLORREF textColour(unsigned index) { return skin().PAT_TEXTCOLOR[index <= 3 ? index : 0]; }

void onTextCreate(HWND hwnd, const CREATESTRUCT* create) {
  const DWORD style = static_cast<DWORD>(create->style);
  storeCreation(hwnd, create, kLabelText);
  storeCommonFlags(hwnd, style);
  setWord(hwnd, kLook, static_cast<WORD>(style & RKS_LOOKMASK));
  // The colour index comes from the style bits selected by RKS_COLORMASK, shifted down by 8.
  SetWindowLong(hwnd, kTextColour, static_cast<LONG>(textColour((style & RKS_COLORMASK) >> 8)));
}

void onTextPaint(HWND hwnd) {
  const Skin& s = skin();
  PaintScope paint(hwnd);
  const HGLOBAL block = word(hwnd, kLabelText);
  // Without a text block nothing is drawn.
  if (block == 0) return;
  const COLORREF colour = static_cast<COLORREF>(GetWindowLong(hwnd, kTextColour));
  switch (word(hwnd, kLook)) {
    case kLookLabel:
      drawLabel(paint.dc(), block, s.FON_LABEL, colour, 2, 1, TA_LEFT | TA_TOP);
      break;
    case kLookTitle:
      drawLabel(paint.dc(), block, s.FON_TITEL, colour, 2, 1, TA_LEFT | TA_TOP);
      break;
    case kLookDots: {
      const char* text = static_cast<const char*>(GlobalLock(block));
      if (text == nullptr) break;
      // The copy stops at the block's size and is taken before unlocking, so DrawLetter gets one
      // cell per character of the text.
      const std::string shown(text, strnlen(text, GlobalSize(block)));
      GlobalUnlock(block);
      DrawLetter(paint.dc(), 0, 0, paint.client().right, paint.client().bottom, shown.c_str(),
                 static_cast<int>(shown.size()), s.PAT_DISPON, s.PAT_DISPOFF);
      break;
    }
    default:
      break;
  }
}

LRESULT TextMessages(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  restartHoverOnMessage(hwnd, msg, flag(hwnd, kHoverFlag));
  switch (msg) {
    case WM_CREATE:
      onTextCreate(hwnd, reinterpret_cast<const CREATESTRUCT*>(lParam));
      return 1;
    case WM_DESTROY:
      KillTimer(hwnd, kHoverTimer);
      freeBlock(hwnd, kLabelText);
      return 1;
    case WM_PAINT:
      onTextPaint(hwnd);
      return 0;
    case WM_TIMER:
      if (wParam == kHoverTimer) hoverTick(hwnd, flag(hwnd, kHoverFlag));
      return 0;
    case WM_LBUTTONUP:
      if (flag(hwnd, kNotifyFlag)) notify(hwnd, RKN_RELEASED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (flag(hwnd, kNotifyFlag)) notify(hwnd, RKN_DBLCLK);
      return 0;
    case RKM_GETVALUE:
      return flag(hwnd, kLabelFlag) ? word(hwnd, kLabelText) : 0;
    case RKM_SETVALUE:
      // Unlike the frame, the label does not ask the parent to erase when it repaints behind the
      // old text.
      setText(hwnd, kLabelText, static_cast<HGLOBAL>(wParam), false);
      if (!IsWindow(hwnd)) return 1;
      // Each RKM_SETVALUE also sets the colour from HIWORD(lParam), using the same index rule as
      // at creation.
      SetWindowLong(hwnd, kTextColour, static_cast<LONG>(textColour(HIWORD(lParam))));
      repaint(hwnd, true);
      return 1;
    default:
      if (isPositionMessage(msg)) return positionMessage(hwnd, msg, lParam, true);
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

// The frame and text procedures forward to their message handlers unchanged.
LRESULT FrameFunction(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return FrameMessages(hwnd, msg, wParam, lParam);
}
LRESULT TextFunction(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return TextMessages(hwnd, msg, wParam, lParam);
}

}  // namespace rack
