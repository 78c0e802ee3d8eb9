/*
 * Registers the host, mixer, task list, Program Manager and rack demo modules, then writes their
 * module files only when the machine has a directory configured.
 */
#include "platform/core/machine.h"
#include "platform/kernel/modules.h"
#include "platform/outside/outside.h"

namespace px::outside {

void registerHostModule();
void registerMixerModule();
void registerTaskmanModule();
void registerProgmanModule();
void registerRackDemoModule();

void registerOutsidePrograms() {
  registerHostModule();
  registerMixerModule();
  registerTaskmanModule();
  registerProgmanModule();
  registerRackDemoModule();
  if (!machine().config().directory.empty()) installModuleFiles();
}

}  // namespace px::outside
