// Brush selection for one drawing step: selects brushes as asked (an empty one is skipped,
// leaving the DC's brush) and puts back the brush selected before, once, at the end.
#pragma once

#include "platform/gdi/gdi.h"

namespace rack {

class BrushScope {
 public:
  explicit BrushScope(HDC hdc) : hdc_(hdc) {}
  ~BrushScope() {
    if (saved_) SelectObject(hdc_, before_);
  }
  BrushScope(const BrushScope&) = delete;
  BrushScope& operator=(const BrushScope&) = delete;

  void use(HBRUSH brush) {
    if (brush == 0 || brush == current_) return;
    const HGDIOBJ old = SelectObject(hdc_, brush);
    if (!saved_ && old != 0) {
      before_ = old;
      saved_ = true;
    }
    current_ = brush;
  }

 private:
  HDC hdc_;
  HGDIOBJ before_ = 0;
  bool saved_ = false;
  HBRUSH current_ = 0;
};

// One pattern-copy rectangle with the selected brush.
inline void fill(HDC hdc, int x, int y, int width, int height) { PatBlt(hdc, x, y, width, height, PATCOPY); }

}  // namespace rack
