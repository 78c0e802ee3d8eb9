/*
 * Gives every caller the one LibraryState the machine keeps.
 */
#include "zvui/library_state.h"

#include "platform/core/machine.h"

namespace zvui {

LibraryState& library() { return px::machine().state<LibraryState>(); }

}  // namespace zvui
