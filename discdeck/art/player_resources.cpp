// The player's bitmaps and icons as its resources hold them.
#include "discdeck/app/resources.h"
#include "discdeck/art/player_art.h"
#include "discdeck/panel/panel_elements.h"

#include "panelart/panel_art.h"
#include "platform/gdi/dib.h"

#include <string>

namespace discdeck {

namespace {

constexpr int kIconSide = 32;

// A 4-bit icon: colour rows, then an all-clear AND mask (opaque everywhere).
std::vector<BYTE> iconResource(const px::gdi::Surface& picture) {
  px::gdi::DibFormat colour = px::gdi::makeDibFormat(kIconSide, kIconSide, 4);
  px::gdi::DibFormat stored = colour;
  stored.height = kIconSide * 2;
  std::vector<BYTE> out = px::gdi::dibHeaderBytes(stored);
  std::vector<std::uint8_t> row(colour.strideBytes());
  for (int i = 0; i < kIconSide; ++i) {
    px::gdi::encodeDibRow(colour, picture, kIconSide - 1 - i, row);
    out.insert(out.end(), row.begin(), row.end());
  }
  const std::size_t maskStride = (kIconSide + 31) / 32 * 4;
  out.insert(out.end(), maskStride * kIconSide, 0);
  return out;
}

}  // namespace

void addPlayerBitmaps(px::ResourceTable& table) {
  for (int index = 0; index < kPanelElementCount; ++index)
    table.addBitmap(std::string(panelElement(index).name), panelart::packedDib(art::elementPicture(index)));
  for (int index = 0; index < kTrayFrameCount; ++index)
    table.addBitmap(std::string(trayFrame(index).name), panelart::packedDib(art::trayFramePicture(index)));
}

void addPlayerIcons(px::ResourceTable& table) {
  table.addIcon(kAppIconName, iconResource(art::iconPicture(false)));
  table.addIcon(kHostedIconName, iconResource(art::iconPicture(true)));
}

}  // namespace discdeck
