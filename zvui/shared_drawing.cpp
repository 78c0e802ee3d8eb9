/*
 * Runs the drawing steps the controls take with the library's shared objects, each checking its
 * object for 0 before drawing. drawSharedBitmap selects the bitmap into a scoped memory DC
 * (BitmapSource), blits one face from it, and the destructor puts back the DC's previous object
 * and deletes the DC on every return path.
 */
#include "zvui/shared_drawing.h"

#include "platform/gdi/gdi.h"

namespace zvui {

namespace {

// A memory DC holding a bitmap, released on every path.
class BitmapSource {
 public:
  BitmapSource(HDC target, HBITMAP bitmap) : dc_(CreateCompatibleDC(target)) {
    if (dc_) previous_ = SelectObject(dc_, bitmap);
  }
  ~BitmapSource() {
    if (!dc_) return;
    if (previous_) SelectObject(dc_, previous_);
    DeleteDC(dc_);
  }
  BitmapSource(const BitmapSource&) = delete;
  BitmapSource& operator=(const BitmapSource&) = delete;

  // Needs both the DC and the previous selection; a failed SelectObject leaves previous_ at 0, so
  // the blit is refused.
  bool ready() const { return dc_ != 0 && previous_ != 0; }
  HDC dc() const { return dc_; }

 private:
  HDC dc_ = 0;
  HGDIOBJ previous_ = 0;
};

}  // namespace

BOOL drawSharedBitmap(HDC hdc, HBITMAP bitmap, int x, int y, int sourceX, int width, int height) {
  if (!bitmap) return FALSE;
  BitmapSource source(hdc, bitmap);
  if (!source.ready()) return FALSE;
  return BitBlt(hdc, x, y, width, height, source.dc(), sourceX, 0, SRCCOPY);
}

HGDIOBJ selectSharedObject(HDC hdc, HGDIOBJ object) {
  if (!object) return 0;
  return SelectObject(hdc, object);
}

BOOL fillWithSharedBrush(HDC hdc, const RECT& rect, HBRUSH brush) {
  if (!brush) return FALSE;
  return FillRect(hdc, &rect, brush) != 0;
}

}  // namespace zvui
