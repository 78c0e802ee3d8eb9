// The programs pxrun can start in this build: the platform's DEMO and the suite's programs,
// and the virtual devices `boot-drivers` loads for the card's device nodes.
#include "platform/frontend/programs.h"

#include "cdtools/cdline/cdline.h"
#include "cdtools/drvpick/drvpick.h"
#include "drivers/chipinit/chipinit.h"
#include "drivers/uartio/uartio.h"
#include "drivers/wavecard/driver.h"
#include "filescan/caller/caller.h"
#include "install/shell/shell.h"
#include "install/testmodules/test_modules.h"
#include "platform/dos/session.h"
#include "platform/frontend/demo/demo.h"
#include "platform/hw/board.h"
#include "platform/vmm/drivers.h"
#include "rack/server/server.h"
#include "wavedeck/app/resources.h"
#include "zvui/demo/gallery.h"
#include "zvui/zvui.h"
#include "discdeck/app/resources.h"

namespace px::frontend {

namespace {

// CHIPINIT on the simulated board, made for its run.
int chipinitOnTheBoard(dos::DosSession& session) {
  hw::Board board(hw::portBus(), hw::irqLines());
  return chipinit::chipinitMain(session);
}

}  // namespace

void registerPrograms() {
  registerDemoModule();
  wavedeck::registerRecorderModule();
  zvui::registerModule();
  zvui::registerGalleryModule();
  filescan::registerCallerModule();
  discdeck::registerPlayerModule();
  rack::registerRackModule();
  drvpick::registerDrvPickModule();
  install::shell::registerInstallModule();
  install::testmodules::registerInstallTestModules();
  cdline::english::registerCdlineModule();
  cdline::german::registerCdlineModule();
  dos::registerDosProgram("CHIPINIT", "CHIPINIT.EXE", &chipinitOnTheBoard);
  vmm::registerDriver({"wavecard", &wavecard::wavecard_DDB, vmm::DeviceNodeKind::SoundCard});
  vmm::registerDriver({"msuartio", &uartio::msuartio_DDB, vmm::DeviceNodeKind::MidiPort});
}

}  // namespace px::frontend
