// DISCDECK as a program module: its resources, entry point and imported libraries.
#include "discdeck/app/resources.h"

#include "faderlib/faderlib.h"
#include "platform/common/common.h"
#include "platform/kernel/modules.h"
#include "zvui/zvui.h"

namespace discdeck {

std::shared_ptr<const px::ResourceTable> playerResources() {
  // Built once, on the first call, by the static's initialiser; each later call returns that same
  // table, so every caller shares one copy.
  static const std::shared_ptr<const px::ResourceTable> table = [] {
    auto built = std::make_shared<px::ResourceTable>();
    addPlayerStrings(*built);
    addPlayerMenus(*built);
    addPlayerDialogs(*built);
    addPlayerIcons(*built);
    addPlayerBitmaps(*built);
    return built;
  }();
  return table;
}

void registerPlayerModule() {
  // Once DISCDECK is registered the whole step has already run, so repeat calls return here; the
  // three libraries are registered first because the program names them as its imports.
  if (px::findModuleDescription(std::string(kModuleName))) return;
  px::common::registerCommonLibrary();
  zvui::registerModule();
  faderlib::registerModule();
  px::ModuleDescription program;
  program.name = std::string(kModuleName);
  program.fileName = std::string(kFileName);
  program.winMain = WinMain;
  program.imports = {std::string(px::common::kModuleName), std::string(zvui::kModuleName),
                     std::string(faderlib::kModuleName)};
  program.resources = playerResources();
  px::registerModule(std::move(program));
}

}  // namespace discdeck
