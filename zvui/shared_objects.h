// The thirteen shared drawing objects: made by the library's start and by the first
// UIREGISTER after they were deleted, deleted by the UIUNREGISTER that brings the count to 0.
#pragma once

#include "zvui/library_state.h"

#include "platform/gdi/gdi_types.h"

#include <array>
#include <cstdint>
#include <vector>

namespace zvui {

// The ten bitmap resources, by name, and where their handles live.
struct SharedBitmap {
  const char* name;
  HBITMAP SharedObjects::*handle;
};
inline constexpr std::array<SharedBitmap, 10> kSharedBitmaps = {{
    {"RADIOD", &SharedObjects::radioD},
    {"RADIOU", &SharedObjects::radioU},
    {"RADIOUS", &SharedObjects::radioUS},
    {"CHECKD", &SharedObjects::checkD},
    {"CHECKU", &SharedObjects::checkU},
    {"CHECKU_G", &SharedObjects::checkUG},
    {"SPIND", &SharedObjects::spinD},
    {"SPINU", &SharedObjects::spinU},
    {"SPINL", &SharedObjects::spinL},
    {"SPINR", &SharedObjects::spinR},
}};

inline constexpr COLORREF kGreyPenColor = RGB(128, 128, 128);
inline constexpr WORD kFaceNameStringId = 500;   // "Helv"
inline constexpr int kFaceNameBytes = 128;

// Bold font cell height: LOGPIXELSY * 10 / 72 (13 at 96 dpi, 16 at 120 dpi).
int boldFontHeight(int logPixelsY);

// The 8 x 8 halftone tile as a packed DIB: 1 bit per pixel, entry 0 light grey, entry 1
// white, stored rows alternating 0xAA and 0x55 (each padded to four bytes).
std::vector<std::uint8_t> halftoneTileDib();

// Makes all thirteen objects from the library's resources into library().objects and sets
// objectsLoaded. On any failure the objects made by this call are deleted again, every
// handle is 0 and the answer is FALSE.
BOOL createSharedObjects(HINSTANCE library, int logPixelsY);
// Deletes the objects, sets every handle to 0 and clears objectsLoaded.
void deleteSharedObjects();

}  // namespace zvui
