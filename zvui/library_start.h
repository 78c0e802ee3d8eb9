// The library's start routine, called once when the first program loads the library.
#pragma once

#include "platform/core/types.h"

namespace zvui {

// Keeps the instance, reads the display, registers the ten classes, makes the shared objects
// and loads the button captions; FALSE (the load fails, nothing left behind) at the first
// step that fails.
BOOL LibMain(HINSTANCE instance);

}  // namespace zvui
