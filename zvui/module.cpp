// ZVUI as a library module: LibMain, WEP, the exports by ordinal and the resources.
#include "zvui/library_start.h"
#include "zvui/resources.h"
#include "zvui/zvui.h"

#include "platform/kernel/modules.h"

namespace zvui {

// Builds the library's module description and registers it once; a later call finds the module by
// name and returns without doing anything.
void registerModule() {
  if (px::findModuleDescription(std::string(kModuleName))) return;
  px::ModuleDescription library;
  library.name = std::string(kModuleName);
  library.fileName = std::string(kFileName);
  library.isLibrary = true;
  // The platform is given LibMain as the start routine and WEP as the exit routine.
  library.libMain = LibMain;
  library.wep = WEP;
  // The resource table is built once here and shared read-only through a shared_ptr to const.
  library.resources = makeResources();
  // Each export pairs a name and its ordinal constant with the function's address, and covers the
  // window procedures, registration, dialog helpers, the message box, the icon button, the slider
  // and the spin button.
  library.exports = {
      px::exportOf("WEP", kOrdWep, &WEP),
      px::exportOf("LIST3DWNDPROC", kOrdList3DWndProc, &LIST3DWNDPROC),
      px::exportOf("COMBO3DWNDPROC", kOrdCombo3DWndProc, &COMBO3DWNDPROC),
      px::exportOf("EDIT3DWNDPROC", kOrdEdit3DWndProc, &EDIT3DWNDPROC),
      px::exportOf("STATIC3DWNDPROC", kOrdStatic3DWndProc, &STATIC3DWNDPROC),
      px::exportOf("GROUP3DWNDPROC", kOrdGroup3DWndProc, &GROUP3DWNDPROC),
      px::exportOf("BUTTON3DWNDPROC", kOrdButton3DWndProc, &BUTTON3DWNDPROC),
      px::exportOf("ICONBUTTONWNDPROC", kOrdIconButtonWndProc, &ICONBUTTONWNDPROC),
      px::exportOf("SLIDERWNDPROC", kOrdSliderWndProc, &SLIDERWNDPROC),
      px::exportOf("SPINBUTTONWNDPROC", kOrdSpinButtonWndProc, &SPINBUTTONWNDPROC),
      px::exportOf("UIREGISTER", kOrdUiRegister, &UIREGISTER),
      px::exportOf("UIUNREGISTER", kOrdUiUnregister, &UIUNREGISTER),
      px::exportOf("COMBOENUMCHILD", kOrdComboEnumChild, &COMBOENUMCHILD),
      px::exportOf("EXPANDDIALOGBOX", kOrdExpandDialogBox, &EXPANDDIALOGBOX),
      px::exportOf("MOVEEXPANDEDDIALOGBOX", kOrdMoveExpandedDialogBox, &MOVEEXPANDEDDIALOGBOX),
      px::exportOf("ENABLECHILDRENINOPTIONAREA", kOrdEnableChildrenInOptionArea, &ENABLECHILDRENINOPTIONAREA),
      px::exportOf("ERRMSGDLGPROC", kOrdErrMsgDlgProc, &ERRMSGDLGPROC),
      px::exportOf("ZV_SHOWMESSAGE", kOrdZvShowMessage, &ZV_SHOWMESSAGE),
      px::exportOf("SAVEWINDOWSIZETOSTATICTEXT", kOrdSaveWindowSizeToStaticText, &SAVEWINDOWSIZETOSTATICTEXT),
      px::exportOf("DRAWICONBUTTON", kOrdDrawIconButton, &DRAWICONBUTTON),
      px::exportOf("SETSLIDERRANGE", kOrdSetSliderRange, &SETSLIDERRANGE),
      px::exportOf("GETSLIDERPOS", kOrdGetSliderPos, &GETSLIDERPOS),
      px::exportOf("SETSLIDERPOS", kOrdSetSliderPos, &SETSLIDERPOS),
      px::exportOf("GETSLIDERRANGE", kOrdGetSliderRange, &GETSLIDERRANGE),
      px::exportOf("SLIDERDRAWHANDLE", kOrdSliderDrawHandle, &SLIDERDRAWHANDLE),
      px::exportOf("GETSLIDERHANDLESIZE", kOrdGetSliderHandleSize, &GETSLIDERHANDLESIZE),
      px::exportOf("GETSLIDERHANDLERECT", kOrdGetSliderHandleRect, &GETSLIDERHANDLERECT),
      px::exportOf("SETSPINBUTTONATTR", kOrdSetSpinButtonAttr, &SETSPINBUTTONATTR),
      px::exportOf("GETSPINBUTTONATTR", kOrdGetSpinButtonAttr, &GETSPINBUTTONATTR),
  };
  // The description is moved into the registry, so the local copy must not be used afterwards.
  px::registerModule(std::move(library));
}

}  // namespace zvui
