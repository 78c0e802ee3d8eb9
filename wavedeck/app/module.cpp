// WAVEDECK as a program module: its resources, entry point and imported libraries.
#include "wavedeck/app/app.h"
#include "wavedeck/app/resources.h"
#include "wavedeck/ole/presentation.h"
#include "wavedeck/panel/panel_art.h"
#include "wavedeck/strings.h"

#include "faderlib/faderlib.h"
#include "platform/common/common.h"
#include "platform/kernel/modules.h"
#include "zvui/zvui.h"

namespace wavedeck {

std::shared_ptr<const px::ResourceTable> recorderResources() {
  // The function-local static is built once, on the first call, and every later call returns the
  // same shared table.
  static const std::shared_ptr<const px::ResourceTable> table = [] {
    auto built = std::make_shared<px::ResourceTable>();
    addRecorderStrings(*built);
    addRecorderMenus(*built);
    addRecorderAccelerators(*built);
    addRecorderDialogs(*built);
    addRecorderIcon(*built);
    addPanelBitmaps(*built);
    addOleBitmap(*built);
    return built;
  }();
  return table;
}

void registerRecorderModule() {
  // An existing description with this name makes the call return at once, so repeated registration
  // does nothing.
  if (px::findModuleDescription(std::string(kModuleName))) return;
  // The three libraries are registered before the program description that names them in its
  // imports.
  px::common::registerCommonLibrary();
  zvui::registerModule();
  faderlib::registerModule();
  px::ModuleDescription program;
  program.name = std::string(kModuleName);
  program.fileName = std::string(kFileName);
  // WinMain becomes the module's entry point, and resources point at the shared table.
  program.winMain = WinMain;
  program.imports = {std::string(px::common::kModuleName), std::string(zvui::kModuleName),
                     std::string(faderlib::kModuleName)};
  program.resources = recorderResources();
  px::registerModule(std::move(program));
}

}  // namespace wavedeck
