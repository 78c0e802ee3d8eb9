// The programs pxrun can start in this build: the platform's DEMO and the suite's programs.
#include "platform/frontend/programs.h"

#include "cdtools/cdline/cdline.h"
#include "cdtools/drvpick/drvpick.h"
#include "drivers/chipinit/chipinit.h"
#include "platform/dos/session.h"
#include "platform/frontend/demo/demo.h"
#include "platform/hw/board.h"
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
  discdeck::registerPlayerModule();
  drvpick::registerDrvPickModule();
  cdline::english::registerCdlineModule();
  cdline::german::registerCdlineModule();
  dos::registerDosProgram("CHIPINIT", "CHIPINIT.EXE", &chipinitOnTheBoard);
}

}  // namespace px::frontend
