// The ten window classes, registered by the library's start and unregistered by its WEP.
#pragma once

#include "zvui/library_state.h"

namespace zvui {

// Superclasses of the system controls: the system class's whole description with
// CS_GLOBALCLASS added and the instance, name and procedure replaced.
struct Superclass {
  const char* name;
  const char* systemClass;
  WNDPROC procedure;
  WNDPROC LibraryState::*baseProcedure;  // where the system class's procedure is kept
};

// The library's own classes: CS_GLOBALCLASS plus `extraStyle`, arrow cursor, no icon,
// background brush or menu.
struct OwnClass {
  const char* name;
  WNDPROC procedure;
  UINT extraStyle;
  int classBytes;
  int windowBytes;
};

// Start steps 3 and 4; FALSE at the first class that cannot be registered.
BOOL registerSuperclasses(HINSTANCE library);
BOOL registerOwnClasses(HINSTANCE library);
// All ten classes in registration order, under the library's instance.
void unregisterWindowClasses(HINSTANCE library);

}  // namespace zvui
