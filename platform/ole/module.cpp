// OLESVR as a library module: its exports by ordinal, its file in the system directory.
#include "platform/ole/ole.h"

#include "platform/kernel/modules.h"

namespace px::ole {

namespace {

template <typename Function>
void* exported(Function* function) {
  return reinterpret_cast<void*>(function);
}

}  // namespace

void registerOleServerLibrary() {
  if (findModuleDescription("OLESVR")) return;
  ModuleDescription library;
  library.name = "OLESVR";
  library.fileName = "OLESVR.DLL";
  library.isLibrary = true;
  library.libMain = [](HINSTANCE) { return TRUE; };
  library.directory = "C:\\WINDOWS\\SYSTEM";
  library.exports = {
      {"OleRegisterServer", kOrdOleRegisterServer, exported(&OleRegisterServer)},
      {"OleRevokeServer", kOrdOleRevokeServer, exported(&OleRevokeServer)},
      {"OleRevokeServerDoc", kOrdOleRevokeServerDoc, exported(&OleRevokeServerDoc)},
      {"OleSavedServerDoc", kOrdOleSavedServerDoc, exported(&OleSavedServerDoc)},
  };
  registerModule(std::move(library));
}

}  // namespace px::ole
