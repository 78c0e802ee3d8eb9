// FILESCAN as a library module: its start routine, WEP, the exports by ordinal and the
// resources. It imports ZVUI, whose controls make up its dialog.
#include "filescan/browse_state.h"
#include "filescan/filescan.h"
#include "filescan/resources.h"

#include "platform/kernel/modules.h"
#include "zvui/zvui.h"

namespace filescan {

namespace {

HINSTANCE zvuiLibrary = 0;

// ZVUI, imported: loaded from the library's own directory before the library starts.
bool loadZvui(HINSTANCE instance) {
  char path[260] = {};
  GetModuleFileName(instance, path, sizeof path);
  std::string file = path;
  file = file.substr(0, file.find_last_of(":\\") + 1) + std::string(zvui::kFileName);
  zvuiLibrary = LoadLibrary(file.c_str());
  return zvuiLibrary >= 32;
}

// Start: keep the instance and read the [intl] settings.
BOOL LibMain(HINSTANCE instance) {
  if (!loadZvui(instance)) return FALSE;
  library() = LibraryData{};
  library().instance = instance;
  library().intl = readIntlSettings();
  return TRUE;
}

}  // namespace

WORD WEP(WORD) {
  if (zvuiLibrary >= 32) FreeLibrary(zvuiLibrary);
  zvuiLibrary = 0;
  return 1;
}

void registerModule() {
  zvui::registerModule();
  if (px::findModuleDescription(std::string(kModuleName))) return;
  px::ModuleDescription module;
  module.name = std::string(kModuleName);
  module.fileName = std::string(kFileName);
  module.isLibrary = true;
  module.libMain = LibMain;
  module.wep = [](int exitType) { return static_cast<int>(WEP(static_cast<WORD>(exitType))); };
  module.resources = makeResources();
  module.exports = {
      px::exportOf("WEP", kOrdWep, &WEP),
      px::exportOf("ZFDFINDFILE", kOrdZfdFindFile, &ZFDFINDFILE),
      px::exportOf("FFDLGPROC", kOrdFfDlgProc, &FFDLGPROC),
  };
  px::registerModule(std::move(module));
}

}  // namespace filescan
