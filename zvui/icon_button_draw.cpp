// DRAWICONBUTTON: an icon button's face (fill, frame, shadow and highlight) and its image,
// copied as it is, embossed when disabled, or under the halftone when checked.
#include "zvui/icon_button.h"
#include "zvui/library_state.h"
#include "zvui/window_dc.h"
#include "zvui/zvui.h"

namespace zvui {

namespace {

constexpr DWORD kMaskedBrush = 0x00B8074A;    // mask black: the brush; white: the face stays
constexpr DWORD kHalftoneOnWhite = 0x00E20746;  // mask white: the brush; black: the image stays
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kLightGrey = RGB(192, 192, 192);

// A memory DC holding a bitmap for one drawing step.
class MemoryBitmap {
 public:
  MemoryBitmap(HDC like, HBITMAP bitmap) : dc_(CreateCompatibleDC(like)) {
    if (dc_ && bitmap) previous_ = SelectObject(dc_, bitmap);
  }
  ~MemoryBitmap() {
    if (previous_) SelectObject(dc_, previous_);
    if (dc_) DeleteDC(dc_);
  }
  MemoryBitmap(const MemoryBitmap&) = delete;
  MemoryBitmap& operator=(const MemoryBitmap&) = delete;
  bool ready() const { return previous_ != 0; }
  HDC dc() const { return dc_; }

 private:
  HDC dc_;
  HGDIOBJ previous_ = 0;
};

// A monochrome w x h mask of the image: white where it shows its background (white for a
// monochrome image, light grey for a colour one), black elsewhere. 0 when it cannot be made.
class Mask {
 public:
  Mask(HDC like, HDC image, bool monochrome, int x, int y, int w, int h) : bitmap_(CreateBitmap(w, h, 1, 1, nullptr)) {
    if (!bitmap_) return;
    MemoryBitmap mask(like, bitmap_);
    if (!mask.ready()) {
      DeleteObject(bitmap_);
      bitmap_ = 0;
      return;
    }
    PatBlt(mask.dc(), 0, 0, w, h, WHITENESS);
    const COLORREF oldBk = SetBkColor(image, monochrome ? kWhite : kLightGrey);
    BitBlt(mask.dc(), 0, 0, w, h, image, x, y, SRCCOPY);
    SetBkColor(image, oldBk);
  }
  ~Mask() {
    if (bitmap_) DeleteObject(bitmap_);
  }
  Mask(const Mask&) = delete;
  Mask& operator=(const Mask&) = delete;
  HBITMAP bitmap() const { return bitmap_; }

 private:
  HBITMAP bitmap_;
};

// Paints `brush` through the mask at (x, y) with `rop`; the mask's white and black act as
// all ones and all zeros.
void paintThroughMask(HDC hdc, const Mask& mask, HBRUSH brush, DWORD rop, int x, int y, int w, int h) {
  if (!brush || !mask.bitmap()) return;
  MemoryBitmap source(hdc, mask.bitmap());
  if (!source.ready()) return;
  const COLORREF oldBk = SetBkColor(hdc, kWhite);
  const COLORREF oldText = SetTextColor(hdc, RGB(0, 0, 0));
  Selected selected(hdc, brush);
  BitBlt(hdc, x, y, w, h, source.dc(), 0, 0, rop);
  SetBkColor(hdc, oldBk);
  SetTextColor(hdc, oldText);
}

void fillRect(HDC hdc, int l, int t, int r, int b, HBRUSH brush) {
  if (!brush) return;
  const RECT rect{l, t, r, b};
  FillRect(hdc, &rect, brush);
}

void drawFace(HDC hdc, const RECT& button, WORD flags) {
  const LibraryState& lib = library();
  const bool checked = (flags & kIbfChecked) != 0;
  const bool pressed = (flags & kIbfPressed) != 0;
  const bool thin = (flags & kIbfThin) != 0;
  RECT fill = button;
  if (thin) InflateRect(&fill, -1, -1);
  const HBRUSH face = (!checked || pressed) ? lib.stock.lightGreyBrush : lib.objects.halftoneBrush;
  if (face) FillRect(hdc, &fill, face);
  if (flags & kIbfFlat) return;

  int l = button.left;
  int t = button.top;
  const int r = button.right - 1;
  const int b = button.bottom - 1;
  const int c = thin ? 0 : 1;
  line(hdc, l, t + c, l, b);
  line(hdc, l + c, t, r, t);
  line(hdc, r, t + c, r, b);
  line(hdc, l + c, b, c == 1 ? r : r + 1, b);
  ++l;
  ++t;
  const bool raised = !checked && !pressed;
  if (raised) {
    fillRect(hdc, r - 2, t, r, b, lib.stock.greyBrush);
    fillRect(hdc, l, b - 2, r, b, lib.stock.greyBrush);
  }
  const HBRUSH highlight = raised ? lib.stock.whiteBrush : lib.stock.greyBrush;
  fillRect(hdc, l, t, r - 1, t + 1, highlight);
  fillRect(hdc, l, t, l + 1, b - 1, highlight);
}

void drawImage(HDC hdc, HBITMAP bitmap, const RECT& button, const RECT& image, WORD flags) {
  const LibraryState& lib = library();
  const int W = button.right - button.left;
  const int H = button.bottom - button.top;
  const int w = image.right - image.left;
  const int h = image.bottom - image.top;
  const bool checked = (flags & kIbfChecked) != 0;
  const bool pressed = (flags & kIbfPressed) != 0;
  const bool disabled = (flags & kIbfDisabled) != 0;
  int x = (flags & kIbfFlat) ? (W - w) / 2 : (W - w - 5) / 2 + 2;
  int y = (flags & kIbfFlat) ? (H - h) / 2 : (H - h - 5) / 2 + 2;
  if (checked || pressed) {
    ++x;
    ++y;
  }
  MemoryBitmap source(hdc, bitmap);
  if (!source.ready()) return;

  if (flags & kIbfStrip) {
    int sourceX = image.left;
    if (disabled) sourceX += 2 * w;
    if (checked && !pressed) sourceX += w;
    BitBlt(hdc, x, y, w, h, source.dc(), sourceX, image.top, SRCCOPY);
    return;
  }
  BITMAP info;
  const bool monochrome = GetObject(bitmap, sizeof info, &info) && info.bmPlanes == 1 && info.bmBitsPixel == 1;
  const bool showsHalftone = checked && (disabled || !pressed);
  if (!disabled && (!checked || pressed)) {
    if (!monochrome) {
      BitBlt(hdc, x, y, w, h, source.dc(), image.left, image.top, SRCCOPY);
      return;
    }
    Mask mask(hdc, source.dc(), true, image.left, image.top, w, h);
    paintThroughMask(hdc, mask, lib.stock.blackBrush, kMaskedBrush, x, y, w, h);
    return;
  }
  Mask mask(hdc, source.dc(), monochrome, image.left, image.top, w, h);
  if (!mask.bitmap()) return;
  if (disabled) {
    paintThroughMask(hdc, mask, lib.stock.whiteBrush, kMaskedBrush, x + 1, y + 1, w, h);
    paintThroughMask(hdc, mask, lib.stock.greyBrush, kMaskedBrush, x, y, w, h);
    if (!checked) return;
  }
  if (!showsHalftone) return;
  if (!disabled) BitBlt(hdc, x, y, w, h, source.dc(), image.left, image.top, SRCCOPY);
  paintThroughMask(hdc, mask, lib.objects.halftoneBrush, kHalftoneOnWhite, x, y, w, h);
}

}  // namespace

}  // namespace zvui

void DRAWICONBUTTON(HDC hdc, HBITMAP bitmap, const RECT* button, const RECT* image, WORD flags) {
  if (!button || !image) return;
  zvui::drawFace(hdc, *button, flags);
  if (bitmap) zvui::drawImage(hdc, bitmap, *button, *image, flags);
}
