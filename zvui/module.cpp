// ZVUI as a library module: LibMain, WEP, the exports by ordinal and the resources.
#include "zvui/library_start.h"
#include "zvui/resources.h"
#include "zvui/zvui.h"

#include "platform/kernel/modules.h"

namespace zvui {

namespace {

template <typename Function>
void* exported(Function* function) {
  return reinterpret_cast<void*>(function);
}

}  // namespace

void registerModule() {
  if (px::findModuleDescription(std::string(kModuleName))) return;
  px::ModuleDescription library;
  library.name = std::string(kModuleName);
  library.fileName = std::string(kFileName);
  library.isLibrary = true;
  library.libMain = LibMain;
  library.wep = WEP;
  library.resources = makeResources();
  library.exports = {
      {"WEP", kOrdWep, exported(&WEP)},
      {"LIST3DWNDPROC", kOrdList3DWndProc, exported(&LIST3DWNDPROC)},
      {"COMBO3DWNDPROC", kOrdCombo3DWndProc, exported(&COMBO3DWNDPROC)},
      {"EDIT3DWNDPROC", kOrdEdit3DWndProc, exported(&EDIT3DWNDPROC)},
      {"STATIC3DWNDPROC", kOrdStatic3DWndProc, exported(&STATIC3DWNDPROC)},
      {"GROUP3DWNDPROC", kOrdGroup3DWndProc, exported(&GROUP3DWNDPROC)},
      {"BUTTON3DWNDPROC", kOrdButton3DWndProc, exported(&BUTTON3DWNDPROC)},
      {"ICONBUTTONWNDPROC", kOrdIconButtonWndProc, exported(&ICONBUTTONWNDPROC)},
      {"SLIDERWNDPROC", kOrdSliderWndProc, exported(&SLIDERWNDPROC)},
      {"SPINBUTTONWNDPROC", kOrdSpinButtonWndProc, exported(&SPINBUTTONWNDPROC)},
      {"UIREGISTER", kOrdUiRegister, exported(&UIREGISTER)},
      {"UIUNREGISTER", kOrdUiUnregister, exported(&UIUNREGISTER)},
  };
  px::registerModule(std::move(library));
}

}  // namespace zvui
