#include "wavedeck/panel/panel_art.h"

namespace wavedeck {

px::gdi::Surface panelPicture(int) { return px::gdi::Surface(); }
std::vector<std::uint8_t> panelBitmapResource(int) { return {}; }
void addPanelBitmaps(px::ResourceTable&) {}

}  // namespace wavedeck
