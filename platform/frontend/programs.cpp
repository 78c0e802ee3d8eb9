#include "platform/frontend/programs.h"

#include "platform/frontend/demo/demo.h"

namespace px::frontend {

void registerPrograms() {
  registerDemoModule();
  // The suite's programs add their registration calls here as they are built.
}

}  // namespace px::frontend
