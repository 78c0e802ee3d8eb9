// The GDI objects behind handles: bitmaps, brushes, pens, fonts, regions and icons, with
// Windows' rules for selecting and deleting them.
#pragma once

#include "platform/core/handles.h"
#include "platform/gdi/gdi_types.h"
#include "platform/gdi/region.h"
#include "platform/gdi/surface.h"

#include <array>
#include <optional>
#include <string_view>

namespace px::gdi {

constexpr int kPatternSize = 8;
constexpr int kPatternSizeSquared = kPatternSize * kPatternSize;

struct GdiObject : HandleObject {
  int selections = 0;  // DCs (and saved DC states) holding the object
  bool stock = false;
};

struct BitmapObject : GdiObject {
  Surface surface;
};

// An 8 x 8 brush pattern. A monochrome pattern takes the DC's text colour for 0 bits and
// its background colour for 1 bits; a hatch marks which pixels are ink.
struct BrushObject : GdiObject {
  UINT style = BS_SOLID;
  COLORREF color = 0;
  int hatch = 0;
  Surface pattern;  // BS_PATTERN only
};

struct PenObject : GdiObject {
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
GdiObject* findGdiObject(HANDLE h, std::string_view api = {});
BitmapObject* findBitmap(HBITMAP h, std::string_view api = {});
BrushObject* findBrush(HBRUSH h, std::string_view api = {});
PenObject* findPen(HPEN h, std::string_view api = {});
FontObject* findFont(HFONT h, std::string_view api = {});
RegionObject* findRegion(HRGN h, std::string_view api = {});
IconObject* findIcon(HICON h, std::string_view api = {});

// Whether a hatch style marks pixel (x, y) of its 8 x 8 cell as ink.
bool hatchInk(int hatch, int x, int y);

// Makes a bitmap object with its handle (0 when the table is full).
HBITMAP makeBitmap(Surface surface);

}  // namespace px::gdi
