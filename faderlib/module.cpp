// FADERLIB as a library module: LibMain, WEP and the exports by ordinal.
#include "faderlib/channel_map.h"
#include "faderlib/faderlib.h"

#include "platform/kernel/modules.h"

namespace faderlib {

namespace {

template <typename Function>
void* exported(Function* function) {
  return reinterpret_cast<void*>(function);
}

// LibMain: the data segment starts fresh at each load of the library.
BOOL LibMain(HINSTANCE) {
  resetChannelMap();
  return TRUE;
}

}  // namespace

void registerModule() {
  if (px::findModuleDescription(std::string(kModuleName))) return;
  px::ModuleDescription library;
  library.name = std::string(kModuleName);
  library.fileName = std::string(kFileName);
  library.isLibrary = true;
  library.libMain = LibMain;
  library.wep = [](int exitType) { return static_cast<int>(WEP(static_cast<WORD>(exitType))); };
  library.exports = {
      {"WEP", kOrdWep, exported(&WEP)},
      {"MIXINIT", kOrdMixInit, exported(&MIXINIT)},
      {"MIXSETVOLUME", kOrdMixSetVolume, exported(&MIXSETVOLUME)},
      {"MIXGETVOLUME", kOrdMixGetVolume, exported(&MIXGETVOLUME)},
      {"MIXSETCONNECTION", kOrdMixSetConnection, exported(&MIXSETCONNECTION)},
      {"MIXLINEINFO", kOrdMixLineInfo, exported(&MIXLINEINFO)},
      {"MIXGETSTATUS", kOrdMixGetStatus, exported(&MIXGETSTATUS)},
      {"MIXGETTONE", kOrdMixGetTone, exported(&MIXGETTONE)},
      {"MIXSETTONE", kOrdMixSetTone, exported(&MIXSETTONE)},
      {"MIXSETSPECIAL", kOrdMixSetSpecial, exported(&MIXSETSPECIAL)},
      {"MIXCHANNELEXIST", kOrdMixChannelExist, exported(&MIXCHANNELEXIST)},
      {"MIXSETMUTE", kOrdMixSetMute, exported(&MIXSETMUTE)},
  };
  px::registerModule(std::move(library));
}

}  // namespace faderlib
