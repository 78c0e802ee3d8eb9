// COMMON as a library module: its exports by ordinal, its file in the system directory.
#include "platform/common/common.h"
#include "platform/kernel/modules.h"

namespace px::common {

namespace {

template <typename Function>
void* exported(Function* function) {
  return reinterpret_cast<void*>(function);
}

}  // namespace

void registerCommonLibrary() {
  if (findModuleDescription(std::string(kModuleName))) return;
  ModuleDescription library;
  library.name = std::string(kModuleName);
  library.fileName = std::string(kFileName);
  library.isLibrary = true;
  library.libMain = [](HINSTANCE) { return TRUE; };
  library.directory = "C:\\WINDOWS\\SYSTEM";
  library.exports = {
      {"GetDriveFreeBytes", kOrdGetDriveFreeBytes, exported(&GetDriveFreeBytes)},
      {"GetWorkingDirectory", kOrdGetWorkingDirectory, exported(&GetWorkingDirectory)},
      {"PrepareDialog", kOrdPrepareDialog, exported(&PrepareDialog)},
      {"CopyHugeBlock", kOrdCopyHugeBlock, exported(&CopyHugeBlock)},
      {"FillPattern", kOrdFillPattern, exported(&FillPattern)},
      {"RegisterCommonClient", kOrdRegisterCommonClient, exported(&RegisterCommonClient)},
      {"UnregisterCommonClient", kOrdUnregisterCommonClient, exported(&UnregisterCommonClient)},
      {"CreateSizedTempFile", kOrdCreateSizedTempFile, exported(&CreateSizedTempFile)},
      {"ShowMessageById", kOrdShowMessageById, exported(&ShowMessageById)},
      {"ShowMciError", kOrdShowMciError, exported(&ShowMciError)},
      {"ShowInternalError", kOrdShowInternalError, exported(&ShowInternalError)},
      {"GetPathParts", kOrdGetPathParts, exported(&GetPathParts)},
  };
  registerModule(std::move(library));
}

}  // namespace px::common
