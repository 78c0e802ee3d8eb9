// Pieces the panel's source files share among themselves.
#pragma once

#include "wavedeck/panel/front_panel.h"

#include "platform/user/paint.h"

#include <string>

namespace wavedeck::panel_detail {

HFONT panelFont();
HBRUSH cyanBrush();
// Copies `width` x `height` pixels of panel bitmap `bitmapIndex` from (srcX, srcY) to (x, y).
void blitPart(HDC dc, int x, int y, int width, int height, int bitmapIndex, int srcX, int srcY);
// Draws one pressable button as its state and the program's state show it.
void paintButton(HDC dc, int button);

// A document's name as the panel shows it: its title in capitals.
std::string panelTitle(int index);

// The panel's displays move during playback and recording (DisableAnimation off).
bool animationRuns();

// The MIDI bar's width for a position (empty for a length of 0, at most 122).
int midiBarWidth(DWORD position, DWORD length);
// The bar's columns from one width to another, inside the frame.
RECT midiBarRect(int fromWidth, int toWidth);

// A client DC of a window for the length of a scope.
class WindowDc {
 public:
  explicit WindowDc(HWND window);
  ~WindowDc();
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  operator HDC() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// BeginPaint and EndPaint around a scope.
class PaintTarget {
 public:
  explicit PaintTarget(HWND window);
  ~PaintTarget();
  PaintTarget(const PaintTarget&) = delete;
  PaintTarget& operator=(const PaintTarget&) = delete;
  HDC dc() const { return paint_.hdc; }
  const RECT& area() const { return paint_.rcPaint; }

 private:
  HWND window_;
  PAINTSTRUCT paint_{};
};

}  // namespace wavedeck::panel_detail
