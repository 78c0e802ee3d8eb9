// The panel's pictures, drawn by code: the background with every button released, the
// pressed and lit button images, LED digits, lamps, meter strips and the kind icons.
#pragma once

#include "platform/gdi/surface.h"
#include "platform/kernel/resources.h"

#include <cstdint>
#include <vector>

namespace wavedeck {

// The picture of panel bitmap `id` (1000 to 1033, 1100, or 1201 to 1206); an empty surface
// for other ids.
px::gdi::Surface panelPicture(int id);
// The same as a packed DIB, as a resource holds it.
std::vector<std::uint8_t> panelBitmapResource(int id);
// Adds bitmaps 1000 to 1033, 1100 and 1201 to 1206 to the module's resources.
void addPanelBitmaps(px::ResourceTable& table);

}  // namespace wavedeck
