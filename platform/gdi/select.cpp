// Selecting, deleting and describing GDI objects.
#include "platform/core/machine.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/objects.h"

#include <algorithm>
#include <cstring>
#include <utility>

using namespace px;
using namespace px::gdi;

namespace {

HGDIOBJ swapSelected(HGDIOBJ& slot, HGDIOBJ object) {
  // The new object gains its use before the old one loses its, so selecting the handle already in
  // the slot never leaves it without a use in between.
  addUse(object);
  dropUse(slot);
  return std::exchange(slot, object);
}

// Only memory DCs take a bitmap; reselecting the current one returns it without counting, and one
// held by another DC is refused with 0.
HBITMAP selectBitmap(Dc& dc, HBITMAP bitmap) {
  BitmapObject* object = findBitmap(bitmap);
  if (dc.kind != DcKind::Memory || object == nullptr) return 0;
  if (bitmap == dc.bitmap) return bitmap;
  if (object->selections > 0) return 0;  // selected into another DC
  return swapSelected(dc.bitmap, bitmap);
}

template <typename T>
int copyOut(const T& value, int bufferBytes, void* buffer) {
  // A null buffer asks for the size; otherwise as many bytes as fit are copied, so a short buffer
  // gets the start of the structure.
  if (buffer == nullptr) return static_cast<int>(sizeof(T));
  const int bytes = std::min(bufferBytes, static_cast<int>(sizeof(T)));
  if (bytes <= 0) return 0;
  std::memcpy(buffer, &value, static_cast<std::size_t>(bytes));
  return bytes;
}

int widthBytes(const Surface& s) {
  const int bits = s.monochrome() ? 1 : 24;
  // Rows are padded to whole 16-bit words: width 10 gives 2 bytes monochrome and 30 bytes at 24
  // bits.
  return (s.width() * bits + 15) / 16 * 2;
}

}  // namespace

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  Dc* dc = findDc(hdc, "SelectObject");
  if (dc == nullptr || object == 0) return 0;
  switch (handles().typeOf(object)) {
    case HandleType::Pen: return swapSelected(dc->state.pen, object);
    case HandleType::Brush: return swapSelected(dc->state.brush, object);
    case HandleType::Font: return swapSelected(dc->state.font, object);
    case HandleType::Bitmap: return selectBitmap(*dc, object);
    // A region becomes the clip, and its region kind comes back in place of a handle.
    case HandleType::Region: return static_cast<HGDIOBJ>(SelectClipRgn(hdc, object));
    default:
      handles().find(object, HandleType::Brush, "SelectObject");
      return 0;
  }
}

BOOL DeleteObject(HGDIOBJ object) {
  HandleTable& table = handles();
  HandleType type = HandleType::None;
  HandleObject* held = table.objectOf(object, type);
  switch (type) {
    // Regions are released outright: selecting one copies it into the DC and leaves no selection
    // count behind.
    case HandleType::Region: return table.release(object, HandleType::Region);
    case HandleType::Bitmap:
    case HandleType::Brush:
    case HandleType::Pen:
    case HandleType::Font: {
      if (held == nullptr) return FALSE;
      const GdiObject& o = *static_cast<GdiObject*>(held);
      // Stock objects report success but stay in the table; objects still selected somewhere are
      // refused.
      if (o.stock) return TRUE;
      if (o.selections > 0) return FALSE;
      return table.release(object, type);
    }
    default:
      gdiObjectMissed(object, "DeleteObject");
      return FALSE;
  }
}

BOOL UnrealizeObject(HGDIOBJ object) { return findGdiObject(object, "UnrealizeObject") ? TRUE : FALSE; }

int GetObject(HGDIOBJ object, int bufferBytes, void* buffer) {
  switch (handles().typeOf(object)) {
    case HandleType::Bitmap: {
      const Surface& s = findBitmap(object)->surface;
      BITMAP bm;
      bm.bmWidth = s.width();
      bm.bmHeight = s.height();
      bm.bmWidthBytes = widthBytes(s);
      bm.bmPlanes = 1;
      bm.bmBitsPixel = s.monochrome() ? 1 : 24;
      return copyOut(bm, bufferBytes, buffer);
    }
    case HandleType::Brush: {
      const BrushObject* b = findBrush(object);
      return copyOut(LOGBRUSH{b->style, b->color, b->hatch}, bufferBytes, buffer);
    }
    case HandleType::Pen: {
      const PenObject* p = findPen(object);
      // The pen width goes in the x of lopnWidth; y is always 0.
      return copyOut(LOGPEN{static_cast<UINT>(p->style), POINT{p->width, 0}, p->color}, bufferBytes, buffer);
    }
    case HandleType::Font: return copyOut(findFont(object)->logfont, bufferBytes, buffer);
    default:
      handles().find(object, HandleType::Bitmap, "GetObject");
      return 0;
  }
}
