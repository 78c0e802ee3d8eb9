// OLESVR as a library module: its exports by ordinal, its file in the system directory.
#include "platform/ole/ole.h"

#include "platform/kernel/modules.h"

namespace px::ole {

void registerOleServerLibrary() {
  if (findModuleDescription("OLESVR")) return;
  ModuleDescription library;
  library.name = "OLESVR";
  library.fileName = "OLESVR.DLL";
  library.isLibrary = true;
  library.libMain = [](HINSTANCE) { return TRUE; };
  library.directory = "C:\\WINDOWS\\SYSTEM";
  library.exports = {
      px::exportOf("OleRegisterServer", kOrdOleRegisterServer, &OleRegisterServer),
      px::exportOf("OleRevokeServer", kOrdOleRevokeServer, &OleRevokeServer),
      px::exportOf("OleRevokeServerDoc", kOrdOleRevokeServerDoc, &OleRevokeServerDoc),
      px::exportOf("OleSavedServerDoc", kOrdOleSavedServerDoc, &OleSavedServerDoc),
  };
  registerModule(std::move(library));
}

}  // namespace px::ole
