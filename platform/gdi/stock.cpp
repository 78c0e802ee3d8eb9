// Stock objects: made once per machine on first use, never deleted.
#include "platform/core/machine.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/objects.h"

#include <array>
#include <cstring>

using namespace px;
using namespace px::gdi;

namespace {

// One slot for each index from 0 through SYSTEM_FIXED_FONT; an index in that range that the switch
// below does not name keeps a 0 slot.
constexpr int kStockCount = SYSTEM_FIXED_FONT + 1;

// Reached through machine().state<StockState>(), so each machine keeps its own handles; a 0 slot
// means the object has not been made yet.
struct StockState {
  std::array<HGDIOBJ, kStockCount> handles{};
};

HGDIOBJ makeStockBrush(UINT style, COLORREF color) {
  auto brush = std::make_unique<BrushObject>();
  brush->style = style;
  brush->color = color;
  // The stock flag marks this brush as one of the shared per-machine objects rather than one a
  // caller created.
  brush->stock = true;
  return handles().allocate(HandleType::Brush, std::move(brush));
}

HGDIOBJ makeStockPen(int style, COLORREF color) {
  auto pen = std::make_unique<PenObject>();
  pen->style = style;
  pen->color = color;
  pen->stock = true;
  return handles().allocate(HandleType::Pen, std::move(pen));
}

HGDIOBJ makeStockFont(const char* face, int height, int weight, BYTE pitchAndFamily) {
  auto font = std::make_unique<FontObject>();
  font->logfont.lfHeight = height;
  font->logfont.lfWeight = weight;
  font->logfont.lfPitchAndFamily = pitchAndFamily;
  // At most LF_FACESIZE - 1 characters are copied, so a longer face name is cut short.
  std::strncpy(font->logfont.lfFaceName, face, LF_FACESIZE - 1);
  font->stock = true;
  return handles().allocate(HandleType::Font, std::move(font));
}

HGDIOBJ makeStockObject(int object) {
  switch (object) {
    case WHITE_BRUSH: return makeStockBrush(BS_SOLID, RGB(255, 255, 255));
    case LTGRAY_BRUSH: return makeStockBrush(BS_SOLID, RGB(192, 192, 192));
    case GRAY_BRUSH: return makeStockBrush(BS_SOLID, RGB(128, 128, 128));
    case DKGRAY_BRUSH: return makeStockBrush(BS_SOLID, RGB(64, 64, 64));
    case BLACK_BRUSH: return makeStockBrush(BS_SOLID, RGB(0, 0, 0));
    case NULL_BRUSH: return makeStockBrush(BS_NULL, 0);
    case WHITE_PEN: return makeStockPen(PS_SOLID, RGB(255, 255, 255));
    case BLACK_PEN: return makeStockPen(PS_SOLID, RGB(0, 0, 0));
    case NULL_PEN: return makeStockPen(PS_NULL, 0);
    case OEM_FIXED_FONT: return makeStockFont("Terminal", 12, FW_NORMAL, FIXED_PITCH | FF_MODERN);
    case ANSI_FIXED_FONT: return makeStockFont("Courier", 13, FW_NORMAL, FIXED_PITCH | FF_MODERN);
    case ANSI_VAR_FONT: return makeStockFont("MS Sans Serif", 13, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
    case SYSTEM_FONT: return makeStockFont("System", 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS);
    case DEVICE_DEFAULT_FONT: return makeStockFont("System", 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS);
    case SYSTEM_FIXED_FONT: return makeStockFont("Fixedsys", 15, FW_NORMAL, FIXED_PITCH | FF_MODERN);
    // An index within range that names no stock object gives 0; GetStockObject stores that 0, so
    // the object is asked for again on every call and 0 comes back each time.
    default: return 0;
  }
}

}  // namespace

HGDIOBJ GetStockObject(int object) {
  // Out-of-range indexes, negative ones included, return 0 before the array is touched.
  if (object < 0 || object >= kStockCount) return 0;
  HGDIOBJ& slot = machine().state<StockState>().handles[static_cast<std::size_t>(object)];
  // The slot is a reference into the machine's array, so the first call stores the new handle and
  // every later call returns that same handle.
  if (slot == 0) slot = makeStockObject(object);
  return slot;
}

// Changes nothing on the DC and hands back the palette it was given; RealizePalette likewise maps
// no entries and reports 0.
HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL forceBackground) { return palette; }
UINT RealizePalette(HDC hdc) { return 0; }
