// DRVPICK as a program module: its one application object runs when the program starts.
#include "cdtools/drvpick/drvpick.h"

#include "platform/kernel/modules.h"

namespace drvpick {

namespace {

CDrvPickApp theApp;

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) { return theApp.run(instance); }

}  // namespace

void registerDrvPickModule() {
  px::ModuleDescription program;
  program.name = kModuleName;
  program.fileName = kFileName;
  program.winMain = WinMain;
  program.resources = drvpickResources();
  px::registerModule(std::move(program));
}

}  // namespace drvpick
