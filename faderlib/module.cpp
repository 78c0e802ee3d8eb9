// FADERLIB as a library module: LibMain, WEP and the exports by ordinal.
#include "faderlib/channel_map.h"
#include "faderlib/faderlib.h"

#include "platform/kernel/modules.h"

namespace faderlib {

namespace {

// LibMain: the data segment starts fresh at each load of the library.
BOOL LibMain(HINSTANCE) {
  // Each load clears the shared map, so a reload forgets every mapping MIXINIT made.
  resetChannelMap();
  return TRUE;
}

}  // namespace

void registerModule() {
  // Returns early when the module is already registered, so repeated calls change nothing.
  if (px::findModuleDescription(std::string(kModuleName))) return;
  px::ModuleDescription library;
  library.name = std::string(kModuleName);
  library.fileName = std::string(kFileName);
  library.isLibrary = true;
  library.libMain = LibMain;
  // The exit hook narrows its int to the WORD that WEP takes and widens the answer back.
  library.wep = [](int exitType) { return static_cast<int>(WEP(static_cast<WORD>(exitType))); };
  // Each export is listed by name and by the ordinal constant that clients import it by.
  library.exports = {
      px::exportOf("WEP", kOrdWep, &WEP),
      px::exportOf("MIXINIT", kOrdMixInit, &MIXINIT),
      px::exportOf("MIXSETVOLUME", kOrdMixSetVolume, &MIXSETVOLUME),
      px::exportOf("MIXGETVOLUME", kOrdMixGetVolume, &MIXGETVOLUME),
      px::exportOf("MIXSETCONNECTION", kOrdMixSetConnection, &MIXSETCONNECTION),
      px::exportOf("MIXLINEINFO", kOrdMixLineInfo, &MIXLINEINFO),
      px::exportOf("MIXGETSTATUS", kOrdMixGetStatus, &MIXGETSTATUS),
      px::exportOf("MIXGETTONE", kOrdMixGetTone, &MIXGETTONE),
      px::exportOf("MIXSETTONE", kOrdMixSetTone, &MIXSETTONE),
      px::exportOf("MIXSETSPECIAL", kOrdMixSetSpecial, &MIXSETSPECIAL),
      px::exportOf("MIXCHANNELEXIST", kOrdMixChannelExist, &MIXCHANNELEXIST),
      px::exportOf("MIXSETMUTE", kOrdMixSetMute, &MIXSETMUTE),
  };
  px::registerModule(std::move(library));
}

}  // namespace faderlib
