// The player's bitmaps and icons as its resources hold them.
#include "discdeck/app/resources.h"
#include "discdeck/art/player_art.h"
#include "discdeck/panel/panel_elements.h"

#include "panelart/panel_art.h"
#include "platform/gdi/dib.h"

#include <string>

namespace discdeck {

// Adds one producer per panel element and per tray frame, under that element's own name. Each
// lambda captures its index by value and draws and packs the picture when it is called.
void addPlayerBitmaps(px::ResourceTable& table) {
  for (int index = 0; index < kPanelElementCount; ++index)
    table.addBitmap(std::string(panelElement(index).name), [index] { return panelart::packedDib(art::elementPicture(index)); });
  for (int index = 0; index < kTrayFrameCount; ++index)
    table.addBitmap(std::string(trayFrame(index).name), [index] { return panelart::packedDib(art::trayFramePicture(index)); });
}

// Both icons are 32 by 32 and differ only in the colour of the centre dot.
void addPlayerIcons(px::ResourceTable& table) {
  table.addIcon(kAppIconName, [] { return px::gdi::writePackedIcon(art::iconPicture(false)); });
  table.addIcon(kHostedIconName, [] { return px::gdi::writePackedIcon(art::iconPicture(true)); });
}

}  // namespace discdeck
