/*
 * Shared plumbing for the rack controls: registering their window classes, keeping each control's
 * state in window words (flags, copied text blocks, GDI handles), notifying the parent through
 * WM_COMMAND, answering the position and size messages, running the two hover-timer schemes and
 * drawing labels inside a BeginPaint/EndPaint scope. Text blocks and pictures are owned through
 * handles held in window words, so a control frees them with freeBlock or deleteObjectWord before
 * its window goes. replaceBlock frees the old handle only when a different one takes its place.
 */
#include "rack/controls/protocol.h"

#include "rack/dib/dibfile.h"
#include "rack/server/skin.h"

#include "platform/gdi/gdi.h"
#include "platform/kernel/memory.h"

#include <cstring>
#include <string>

namespace rack {

ATOM registerControlClass(HINSTANCE instance, const ControlClass& entry) {
  WNDCLASS wc;
  wc.style = entry.style;
  wc.lpfnWndProc = entry.proc;
  wc.cbClsExtra = entry.classBytes;
  wc.cbWndExtra = entry.windowBytes;
  wc.hInstance = instance;
  // Class entries asking for a hand cursor take the "HAND" resource from `instance`; the others
  // get the system arrow.
  wc.hCursor = entry.handCursor ? LoadCursor(instance, "HAND") : LoadCursor(0, MAKEINTRESOURCE(IDC_ARROW));
  wc.lpszClassName = entry.name;
  return RegisterClass(&wc);
}

HGLOBAL textBlock(const char* text) {
  // A null or empty name keeps no block at all, so readers of the word must accept 0.
  if (text == nullptr || *text == '\0') return 0;
  const std::size_t length = std::strlen(text);
  // One byte past the text, zero-filled, supplies the terminator: "abc" gets 4 bytes, memcpy fills
  // 3, and byte 3 stays 0.
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<DWORD>(length + 1));
  if (block == 0) return 0;
  // If the lock fails, the zeroed block is still returned, holding an empty string.
  if (void* bytes = GlobalLock(block)) {
    std::memcpy(bytes, text, length);
    GlobalUnlock(block);
  }
  return block;
}

void storeCommonFlags(HWND hwnd, DWORD style) {
  setFlag(hwnd, kLabelFlag, style, RKS_LABEL);
  setFlag(hwnd, kNotifyFlag, style, RKS_NOTIFY);
  setFlag(hwnd, kChangedFlag, style, RKS_CHANGED);
  setFlag(hwnd, kHoverFlag, style, RKS_HOVER);
}

void deleteObjectWord(HWND hwnd, int offset) {
  // Only a non-zero handle is deleted; the word is cleared, so a second call does nothing.
  if (word(hwnd, offset) != 0) DeleteObject(word(hwnd, offset));
  setWord(hwnd, offset, 0);
}

HBITMAP skinPicture(const char* file) {
  // The DIB block is needed only to build the bitmap and is freed at once; an unreadable file
  // gives a 0 block, and BitmapFromDib then returns 0.
  const HGLOBAL dib = OpenDIB(skinFile(file).c_str());
  const HBITMAP picture = BitmapFromDib(dib, 0);
  if (dib != 0) GlobalFree(dib);
  return picture;
}

void storeCreation(HWND hwnd, const CREATESTRUCT* create, int textOffset) {
  SetWindowLong(hwnd, RKW_STYLE, create->style);
  setWord(hwnd, textOffset, textBlock(create->lpszName));
}

void replaceBlock(HWND hwnd, int offset, HGLOBAL block) {
  const HGLOBAL old = word(hwnd, offset);
  // Passing the handle already held keeps it alive instead of freeing what is about to be stored.
  if (old != 0 && old != block) GlobalFree(old);
  setWord(hwnd, offset, block);
}

void freeBlock(HWND hwnd, int offset) {
  const HGLOBAL block = word(hwnd, offset);
  if (block != 0) GlobalFree(block);
  setWord(hwnd, offset, 0);
}

bool notify(HWND hwnd, WORD code) {
  // SendMessage runs the parent's handler before returning, and that handler may destroy this
  // control; the IsWindow check tells callers to stop touching it.
  SendMessage(GetParent(hwnd), WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(hwnd)), MAKELONG(code, 0));
  return IsWindow(hwnd) != FALSE;
}

void repaint(HWND hwnd, bool erase) {
  // UpdateWindow paints at once instead of waiting for the next WM_PAINT in the queue.
  InvalidateRect(hwnd, nullptr, erase ? TRUE : FALSE);
  UpdateWindow(hwnd);
}

namespace {

// A window rectangle in its parent's client coordinates.
RECT rectInParent(HWND hwnd, HWND parent) {
  RECT r;
  GetWindowRect(hwnd, &r);
  // Window 0 means screen coordinates; both corners of the RECT are mapped as two POINTs.
  MapWindowPoints(0, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The control moved without repainting: the part of its parent it no longer covers (with
// whatever lies there) is painted again, so its old picture does not stay behind.
void repaintUncovered(HWND hwnd, const RECT& before) {
  const HWND parent = GetParent(hwnd);
  if (parent == 0) return;
  const RECT after = rectInParent(hwnd, parent);
  const HRGN uncovered = CreateRectRgnIndirect(&before);
  const HRGN covered = CreateRectRgnIndirect(&after);
  // Old area minus new area: before (10,10,110,40) moved 20 right to (30,10,130,40) leaves the
  // strip (10,10,30,40) to repaint.
  CombineRgn(uncovered, uncovered, covered, RGN_DIFF);
  InvalidateRgn(parent, uncovered, TRUE);
  DeleteObject(covered);
  DeleteObject(uncovered);
}

}  // namespace

LRESULT positionMessage(HWND hwnd, UINT msg, LPARAM lParam, bool erase) {
  RECT window;
  GetWindowRect(hwnd, &window);
  POINT corner{window.left, window.top};
  const HWND parent = GetParent(hwnd);
  if (parent != 0) ScreenToClient(parent, &corner);
  // Taken before the switch so it still holds the old place after MoveWindow.
  const RECT before = parent != 0 ? rectInParent(hwnd, parent) : window;
  switch (msg) {
    case RKM_GETPOS:
      // Both coordinates are packed into 16-bit halves, x low and y high.
      return MAKELONG(corner.x, corner.y);
    case RKM_GETSIZE: {
      RECT client;
      GetClientRect(hwnd, &client);
      return MAKELONG(client.right, client.bottom);
    }
    case RKM_SETPOS:
      // The halves are cast to short so negative positions survive; the current window size is
      // kept.
      MoveWindow(hwnd, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)),
                 window.right - window.left, window.bottom - window.top, FALSE);
      break;
    case RKM_SETSIZE:
      MoveWindow(hwnd, corner.x, corner.y, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)),
                 FALSE);
      break;
    default:
      // Unrecognised messages change nothing and skip the repaint below.
      return 0;
  }
  // The parent repaints the uncovered strip first, then the control paints itself in its new
  // place.
  repaintUncovered(hwnd, before);
  repaint(hwnd, erase);
  return 1;
}

bool cursorInside(HWND hwnd) {
  POINT p;
  GetCursorPos(&p);
  ScreenToClient(hwnd, &p);
  RECT client;
  GetClientRect(hwnd, &client);
  return PtInRect(&client, p) != FALSE;
}

bool pointInside(HWND hwnd, LPARAM lParam) {
  const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  RECT client;
  GetClientRect(hwnd, &client);
  return PtInRect(&client, p) != FALSE;
}

bool topLevelParentActive(HWND hwnd) {
  HWND top = hwnd;
  while ((GetWindowLong(top, GWL_STYLE) & WS_CHILD) != 0 && GetParent(top) != 0) top = GetParent(top);
  // A control that is not itself a child stays its own top and never counts as active.
  return top != 0 && top != hwnd && GetActiveWindow() == top;
}

void hoverOnFocus(HWND hwnd, UINT msg) {
  if (msg == WM_SETFOCUS)
    SetTimer(hwnd, kHoverTimer, kHoverPeriod_ms, nullptr);
  else if (msg == WM_KILLFOCUS)
    KillTimer(hwnd, kHoverTimer);
}

void activeHoverTick(HWND hwnd, bool hover) {
  // Scheme 1 fires only while the control's top-level window is the active window.
  if (hover && cursorInside(hwnd) && topLevelParentActive(hwnd)) notify(hwnd, RKN_HOVER);
}

void restartHoverOnMessage(HWND hwnd, UINT msg, bool hover) {
  if (msg == WM_DESTROY || msg == WM_NCDESTROY) return;
  // Setting timer 1 again restarts its period, so a tick comes 2500 ms after the last message that
  // found the cursor inside.
  if (hover && cursorInside(hwnd)) SetTimer(hwnd, kHoverTimer, kHoverPeriod_ms, nullptr);
}

void hoverTick(HWND hwnd, bool hover) {
  if (hover && cursorInside(hwnd)) notify(hwnd, RKN_HOVER);
}

PaintScope::PaintScope(HWND hwnd) : hwnd_(hwnd), dc_(BeginPaint(hwnd, &paint_)) {
  SetMapMode(dc_, MM_TEXT);
  GetClientRect(hwnd, &client_);
}

// EndPaint runs on every exit from the painting scope.
PaintScope::~PaintScope() { EndPaint(hwnd_, &paint_); }

void drawLabel(HDC hdc, HGLOBAL block, HFONT font, COLORREF colour, int x, int y, UINT align) {
  if (block == 0) return;
  const char* text = static_cast<const char*>(GlobalLock(block));
  if (text == nullptr) return;
  // strnlen is bounded by the block's size, so a block without a terminator is not read past its
  // end.
  const std::string label(text, strnlen(text, GlobalSize(block)));
  GlobalUnlock(block);
  // Font 0 leaves the DC's font selected and skips the restore at the end.
  const HGDIOBJ oldFont = font != 0 ? SelectObject(hdc, font) : 0;
  const COLORREF oldColour = SetTextColor(hdc, colour);
  const int oldMode = SetBkMode(hdc, TRANSPARENT);
  const UINT oldAlign = SetTextAlign(hdc, align);
  TextOut(hdc, x, y, label.c_str(), static_cast<int>(label.size()));
  SetTextAlign(hdc, oldAlign);
  SetBkMode(hdc, oldMode);
  SetTextColor(hdc, oldColour);
  if (oldFont != 0) SelectObject(hdc, oldFont);
}

void drawDisplayLabel(HWND hwnd, HDC hdc, int textOffset) {
  if (!flag(hwnd, kLabelFlag)) return;
  // Drawn in the top-left corner, two pixels in from the left edge.
  drawLabel(hdc, word(hwnd, textOffset), skin().FON_LABEL, skin().PAT_DISPLABEL, 2, 0, TA_LEFT | TA_TOP);
}

}  // namespace rack
