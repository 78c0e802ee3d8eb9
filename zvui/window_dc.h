// Device contexts and GDI objects the controls borrow for one drawing step, given back on
// every path.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/user/paint.h"

namespace zvui {

// A client DC of a window, released when it goes.
class WindowDC {
 public:
  explicit WindowDC(HWND hwnd) : hwnd_(hwnd), dc_(GetDC(hwnd)) {}
  ~WindowDC() {
    if (dc_) ReleaseDC(hwnd_, dc_);
  }
  WindowDC(const WindowDC&) = delete;
  WindowDC& operator=(const WindowDC&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND hwnd_;
  HDC dc_;
};

// BeginPaint/EndPaint around a window procedure's paint.
class PaintDC {
 public:
  explicit PaintDC(HWND hwnd) : hwnd_(hwnd) { BeginPaint(hwnd_, &paint_); }
  ~PaintDC() { EndPaint(hwnd_, &paint_); }
  PaintDC(const PaintDC&) = delete;
  PaintDC& operator=(const PaintDC&) = delete;
  HDC get() const { return paint_.hdc; }
  PAINTSTRUCT& paint() { return paint_; }

 private:
  HWND hwnd_;
  PAINTSTRUCT paint_;
};

// An object selected into a DC for a while (nothing when the object is 0); the previous
// object comes back when it goes.
class Selected {
 public:
  Selected(HDC hdc, HGDIOBJ object) : hdc_(hdc), previous_(object ? SelectObject(hdc, object) : 0) {}
  ~Selected() {
    if (previous_) SelectObject(hdc_, previous_);
  }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

 private:
  HDC hdc_;
  HGDIOBJ previous_;
};

// A pen made for one drawing and deleted after it.
class OwnedPen {
 public:
  explicit OwnedPen(COLORREF color) : pen_(CreatePen(PS_SOLID, 1, color)) {}
  ~OwnedPen() {
    if (pen_) DeleteObject(pen_);
  }
  OwnedPen(const OwnedPen&) = delete;
  OwnedPen& operator=(const OwnedPen&) = delete;
  HPEN get() const { return pen_; }

 private:
  HPEN pen_;
};

// A line from (x1, y1) to (x2, y2) with the DC's current pen.
inline void line(HDC hdc, int x1, int y1, int x2, int y2) {
  MoveTo(hdc, x1, y1);
  LineTo(hdc, x2, y2);
}

}  // namespace zvui
