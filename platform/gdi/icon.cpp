// Icons made from bytes: an AND mask (1 bit, rows padded to 16 bits; a set bit keeps the
// screen) and an XOR image (1 or 24 bits in the same row layout) drawn over what it leaves.
#include "platform/core/machine.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/objects.h"

using namespace px;
using namespace px::gdi;

namespace {

// Rows are read top row first, each padded to a 16-bit boundary. A 32-pixel mono row is 4 bytes,
// and a 20-pixel 24-bit row is (480 + 15) / 16 * 2 = 60 bytes. In mono, the most significant bit
// is the leftmost pixel and a set bit is white. In 24-bit rows, the bytes are in blue, green, red
// order.
Surface surfaceFromBits(int width, int height, int bitsPerPixel, const void* bits) {
  const bool mono = bitsPerPixel == 1;
  Surface s(width, height, false);
  const int rowBytes = (width * (mono ? 1 : 24) + 15) / 16 * 2;
  const auto* data = static_cast<const BYTE*>(bits);
  for (int y = 0; y < height; ++y) {
    const BYTE* row = data + static_cast<std::size_t>(y) * rowBytes;
    for (int x = 0; x < width; ++x) {
      if (mono) {
        s.set(x, y, (row[x / 8] & (0x80 >> (x % 8))) ? kWhitePixel : kBlackPixel);
      } else {
        s.set(x, y, (Pixel{row[3 * x + 2]} << 16) | (Pixel{row[3 * x + 1]} << 8) | row[3 * x]);
      }
    }
  }
  return s;
}

}  // namespace

HICON CreateIcon(HINSTANCE instance, int width, int height, BYTE planes, BYTE bitsPerPixel, const void* andBits,
                 const void* xorBits) {
  if (width <= 0 || height <= 0 || width > 256 || height > 256 || planes != 1 || andBits == nullptr || xorBits == nullptr)
    return 0;
  if (bitsPerPixel != 1 && bitsPerPixel != 24) return 0;
  auto icon = std::make_unique<IconObject>();
  // The mask is always read as 1 bit per pixel, whatever the image depth.
  icon->andMask = surfaceFromBits(width, height, 1, andBits);
  icon->image = surfaceFromBits(width, height, bitsPerPixel, xorBits);
  return handles().allocate(HandleType::Icon, std::move(icon));
}

BOOL DestroyIcon(HICON icon) { return handles().release(icon, HandleType::Icon) ? TRUE : FALSE; }

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) {
  Drawable d = drawable(hdc, "DrawIcon");
  const IconObject* object = findIcon(icon, "DrawIcon");
  if (!d || object == nullptr) return FALSE;
  const POINT at = toSurface(*d.dc, x, y);
  const int w = object->image.width();
  const int h = object->image.height();
  // The mask is ANDed first: its white pixels keep the screen and its black pixels clear it. The
  // image is then XORed over that result, so black image pixels leave the screen as it was.
  blit(d, at.x, at.y, w, h, BlitSource{&object->andMask, 0, 0, w, h, kWhitePixel}, ropTable(SRCAND));
  blit(d, at.x, at.y, w, h, BlitSource{&object->image, 0, 0, w, h, kWhitePixel}, ropTable(SRCINVERT));
  return TRUE;
}
