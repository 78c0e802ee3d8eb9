// The GDI objects behind handles: bitmaps, brushes, pens, fonts, regions and icons, with
// Windows' rules for selecting and deleting them.
#pragma once

#include "platform/core/handles.h"
#include "platform/core/machine.h"
#include "platform/gdi/gdi_types.h"
#include "platform/gdi/region.h"
#include "platform/gdi/surface.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <optional>
#include <string_view>

namespace px::gdi {

constexpr int kPatternSize = 8;
constexpr int kPatternSizeSquared = kPatternSize * kPatternSize;

struct GdiObject : HandleObject {
  int selections = 0;  // DCs (and saved DC states) holding the object
  bool stock = false;
};

// Where the blocks of one kind of object come from. Brushes and pens are made and deleted by
// the hundred in one repaint (a colour strip's columns, a button face's lines), so a few freed
// blocks are kept for the next object of the kind instead of going back to the heap. Only the
// memory is kept: each object is made and destroyed as any other, its handle taken and freed
// in the table as before. The kept blocks stay reachable from the pool for the whole run.
class BlockPool {
 public:
  static constexpr std::size_t kKept = 16;
  void* take(std::size_t bytes);
  void give(void* block, std::size_t bytes) noexcept;
  // Blocks held now (for tests).
  std::size_t kept() const;

 private:
  void lock() const noexcept;
  void unlock() const noexcept { busy_.clear(std::memory_order_release); }
  mutable std::atomic_flag busy_;
  std::array<void*, kKept> blocks_{};
  std::size_t count_ = 0;
  std::size_t bytes_ = 0;  // the size of the blocks held; all of one kind
};

// Gives a kind of object the pool's blocks: `Kind` objects only, anything larger from the heap.
template <typename Kind>
struct PooledBlocks {
  static BlockPool& pool() {
    static constinit BlockPool blocks;
    return blocks;
  }
  static void* operator new(std::size_t bytes) { return pool().take(bytes); }
  static void operator delete(void* block, std::size_t bytes) noexcept { pool().give(block, bytes); }
};

struct BitmapObject : GdiObject {
  Surface surface;
};

// An 8 x 8 brush pattern. A monochrome pattern takes the DC's text colour for 0 bits and
// its background colour for 1 bits; a hatch marks which pixels are ink.
struct BrushObject : GdiObject, PooledBlocks<BrushObject> {
  UINT style = BS_SOLID;
  COLORREF color = 0;
  int hatch = 0;
  Surface pattern;  // BS_PATTERN only
};

struct PenObject : GdiObject, PooledBlocks<PenObject> {
  int style = PS_SOLID;
  int width = 1;
  COLORREF color = 0;
};

struct FontObject : GdiObject {
  LOGFONT logfont;
};

struct RegionObject : HandleObject {
  Region region;
};

struct IconObject : HandleObject {
  Surface andMask;  // monochrome: white keeps the screen
  Surface image;    // XORed over what the mask leaves
};

HandleType gdiHandleType(HANDLE h);
// A live bitmap, brush, pen or font of any of these types; nullptr otherwise (logged `badhandle`
// with `api` when given). One slot read for a handle that is found.
GdiObject* gdiObjectMissed(HANDLE h, std::string_view api);
inline GdiObject* findGdiObject(HANDLE h, std::string_view api = {}) {
  HandleType type = HandleType::None;
  HandleObject* object = handles().objectOf(h, type);
  switch (type) {
    case HandleType::Bitmap:
    case HandleType::Brush:
    case HandleType::Pen:
    case HandleType::Font:
      return static_cast<GdiObject*>(object);
    default:
      return gdiObjectMissed(h, api);
  }
}
// The object of each kind; nullptr for anything else (logged `badhandle` with `api` when
// given). Inline: a handle that is found costs the table's lookup and nothing more.
inline BitmapObject* findBitmap(HBITMAP h, std::string_view api = {}) { return handles().get<BitmapObject>(h, HandleType::Bitmap, api); }
inline BrushObject* findBrush(HBRUSH h, std::string_view api = {}) { return handles().get<BrushObject>(h, HandleType::Brush, api); }
inline PenObject* findPen(HPEN h, std::string_view api = {}) { return handles().get<PenObject>(h, HandleType::Pen, api); }
inline FontObject* findFont(HFONT h, std::string_view api = {}) { return handles().get<FontObject>(h, HandleType::Font, api); }
inline RegionObject* findRegion(HRGN h, std::string_view api = {}) { return handles().get<RegionObject>(h, HandleType::Region, api); }
inline IconObject* findIcon(HICON h, std::string_view api = {}) { return handles().get<IconObject>(h, HandleType::Icon, api); }

// Whether a hatch style marks pixel (x, y) of its 8 x 8 cell as ink.
bool hatchInk(int hatch, int x, int y);

// Makes a bitmap object with its handle (0 when the table is full).
HBITMAP makeBitmap(Surface surface);

}  // namespace px::gdi
