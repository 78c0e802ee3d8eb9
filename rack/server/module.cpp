// RACK as a program module: its entry, its cursor and bitmap resources, and the sample skin
// laid out in C:\PX4100\SKIN beside the program.
#include "rack/server/art.h"
#include "rack/server/server.h"

#include "panelart/panel_art.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/resources.h"

#include <memory>

namespace rack {

namespace {

std::shared_ptr<const px::ResourceTable> makeResources() {
  auto table = std::make_shared<px::ResourceTable>();
  table->addCursor("HAND", handCursorResource());
  table->addBitmap("LEUCHT", [] { return panelart::packedDib(leuchtPicture()); });
  table->addBitmap("CDLOGO", [] { return panelart::packedDib(cdLogoPicture()); });
  table->addBitmap("CDBUTTON", [] { return panelart::packedDib(cdButtonPicture()); });
  return table;
}

std::vector<px::DataFile> sampleSkin() {
  std::vector<px::DataFile> files;
  for (auto& [name, bytes] : sampleSkinFiles())
    files.push_back(px::DataFile{std::string(kSampleSkinDirectory) + "\\" + name, std::move(bytes)});
  return files;
}

}  // namespace

void registerRackModule() {
  if (px::findModuleDescription(kModuleName)) return;
  px::ModuleDescription program;
  program.name = kModuleName;
  program.fileName = kFileName;
  program.winMain = RackWinMain;
  program.resources = makeResources();
  program.dataFiles = sampleSkin;
  px::registerModule(std::move(program));
}

}  // namespace rack
