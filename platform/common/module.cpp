// COMMON as a library module: its exports by ordinal, its file in the system directory.
#include "platform/common/common.h"
#include "platform/kernel/modules.h"

namespace px::common {

void registerCommonLibrary() {
  // Returns early when a description already exists, so repeated calls register the library once.
  if (findModuleDescription(std::string(kModuleName))) return;
  ModuleDescription library;
  library.name = std::string(kModuleName);
  library.fileName = std::string(kFileName);
  library.isLibrary = true;
  // The library's start-up always succeeds.
  library.libMain = [](HINSTANCE) { return TRUE; };
  // The module's file lives in the Windows system directory.
  library.directory = "C:\\WINDOWS\\SYSTEM";
  // Each export pairs a name, the ordinal constant from common.h and the function; callers import
  // by ordinal, so changing a constant changes what they bind to.
  library.exports = {
      px::exportOf("GetDriveFreeBytes", kOrdGetDriveFreeBytes, &GetDriveFreeBytes),
      px::exportOf("GetWorkingDirectory", kOrdGetWorkingDirectory, &GetWorkingDirectory),
      px::exportOf("PrepareDialog", kOrdPrepareDialog, &PrepareDialog),
      px::exportOf("CopyHugeBlock", kOrdCopyHugeBlock, &CopyHugeBlock),
      px::exportOf("FillPattern", kOrdFillPattern, &FillPattern),
      px::exportOf("RegisterCommonClient", kOrdRegisterCommonClient, &RegisterCommonClient),
      px::exportOf("UnregisterCommonClient", kOrdUnregisterCommonClient, &UnregisterCommonClient),
      px::exportOf("CreateSizedTempFile", kOrdCreateSizedTempFile, &CreateSizedTempFile),
      px::exportOf("ShowMessageById", kOrdShowMessageById, &ShowMessageById),
      px::exportOf("ShowMciError", kOrdShowMciError, &ShowMciError),
      px::exportOf("ShowInternalError", kOrdShowInternalError, &ShowInternalError),
      px::exportOf("GetPathParts", kOrdGetPathParts, &GetPathParts),
  };
  // The description is moved into the module registry.
  registerModule(std::move(library));
}

}  // namespace px::common
