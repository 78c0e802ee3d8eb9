// Client registration: the shared objects follow the count of registered programs.
#include "zvui/library_state.h"
#include "zvui/shared_objects.h"
#include "zvui/zvui.h"

BOOL UIREGISTER(HINSTANCE) {
  zvui::LibraryState& state = zvui::library();
  if (!state.objectsLoaded && !zvui::createSharedObjects(state.hInstance, state.logPixelsY)) return FALSE;
  ++state.clientCount;
  return TRUE;
}

void UIUNREGISTER(HINSTANCE) {
  zvui::LibraryState& state = zvui::library();
  if (state.clientCount <= 0) return;
  if (--state.clientCount == 0) zvui::deleteSharedObjects();
}
