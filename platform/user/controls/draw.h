// Small drawing helpers the controls share (lines, fills, frames, selected objects); bevels
// and button faces come from the one Windows 3.1 painter, px::user::look.
#pragma once

#include "platform/user/paint.h"

#include <string>
#include <string_view>

namespace px::user::controls {

void drawLine(HDC hdc, int x1, int y1, int x2, int y2, COLORREF color);
void fillSolid(HDC hdc, const RECT& r, COLORREF color);
void frameSolid(HDC hdc, const RECT& r, COLORREF color);
int lineHeight(HDC hdc);
// A small solid triangle (4 rows) centred on (cx, cy), pointing the given way.
enum class Pointing { Up, Down, Left, Right };
void drawTriangle(HDC hdc, int cx, int cy, Pointing way, COLORREF color);
int textWidth(HDC hdc, const std::string& text);

// Selects an object into a DC for a scope.
class Selected {
 public:
  Selected(HDC hdc, HGDIOBJ object) : hdc_(hdc), old_(SelectObject(hdc, object)) {}
  ~Selected() {
    if (old_) SelectObject(hdc_, old_);
  }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

 private:
  HDC hdc_;
  HGDIOBJ old_;
};

// BeginPaint/EndPaint for a scope.
class Painting {
 public:
  explicit Painting(HWND hwnd) : hwnd_(hwnd) { BeginPaint(hwnd, &ps_); }
  ~Painting() { EndPaint(hwnd_, &ps_); }
  Painting(const Painting&) = delete;
  Painting& operator=(const Painting&) = delete;
  HDC dc() const { return ps_.hdc; }

 private:
  HWND hwnd_;
  PAINTSTRUCT ps_;
};

// GetDC/ReleaseDC for a scope.
class ClientDc {
 public:
  explicit ClientDc(HWND hwnd) : hwnd_(hwnd), hdc_(GetDC(hwnd)) {}
  ~ClientDc() {
    if (hdc_) ReleaseDC(hwnd_, hdc_);
  }
  ClientDc(const ClientDc&) = delete;
  ClientDc& operator=(const ClientDc&) = delete;
  HDC dc() const { return hdc_; }

 private:
  HWND hwnd_;
  HDC hdc_;
};

// Text widths in a font, through a memory DC kept for the measurer's scope.
class FontMeasure {
 public:
  explicit FontMeasure(HFONT font);
  ~FontMeasure();
  FontMeasure(const FontMeasure&) = delete;
  FontMeasure& operator=(const FontMeasure&) = delete;
  int width(std::string_view text) const;
  int height() const { return height_; }
  // The height of the text broken into lines at words to fit `width` pixels (as a static's
  // DrawText breaks it), at least one line.
  int wrappedHeight(std::string_view text, int width) const;

 private:
  HDC dc_ = 0;
  HGDIOBJ old_ = 0;
  int height_ = 0;
};

}  // namespace px::user::controls
