// Requests from outside that must not run under a box or dialog of the recorder. A box or
// dialog runs inside the handling of one of the main window's messages; the host's close, a
// confirmed close and the files a second start hands over may arrive while it is open. They
// wait until the outermost message of the main window has been handled, so that nothing the
// code below the box still uses (transfer blocks, headers, documents) is freed under it and no
// open dialog finds another document current when it returns.
#pragma once

#include "platform/core/types.h"

#include <string>

namespace wavedeck {

// Around every message of the main window: counts the messages being handled, and when the
// outermost one ends carries out what was held meanwhile.
void EnterMainWindowMessage();
void LeaveMainWindowMessage();

// Another message of the main window is still being handled below the current one: a box, a
// dialog or a wait loop that it opened runs.
BOOL HandlingBelow();

// A confirmed close of the main window, destroyed once nothing runs below.
void HoldMainWindowDestroy();

// Files handed over by a second start, opened once nothing runs below and no dialog is open.
void HoldHandedOverFiles(const std::string& commandLine);

}  // namespace wavedeck
