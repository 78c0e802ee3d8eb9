// The programs pxrun can start in this build: the platform's DEMO and the suite's programs.
#include "platform/frontend/programs.h"

#include "platform/frontend/demo/demo.h"
#include "wavedeck/app/resources.h"
#include "zvui/demo/gallery.h"
#include "zvui/zvui.h"
#include "discdeck/app/resources.h"

namespace px::frontend {

void registerPrograms() {
  registerDemoModule();
  wavedeck::registerRecorderModule();
  zvui::registerModule();
  zvui::registerGalleryModule();
  discdeck::registerPlayerModule();
}

}  // namespace px::frontend
