// INSTALL as a program module: its file lies beside install.ini on the installation disk.
#include "install/shell/shell.h"

#include "platform/kernel/modules.h"

namespace install::shell {

void registerInstallModule() {
  px::ModuleDescription program;
  program.name = kModuleName;
  program.fileName = kFileName;
  program.winMain = WinMain;
  program.resources = installResources();
  px::registerModule(std::move(program));
}

}  // namespace install::shell
