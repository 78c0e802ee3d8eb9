// A DOS program on the terminal: the text screen drawn with ANSI sequences whenever it
// changes, the keys of a raw terminal fed to the program, until no program runs any more.
#pragma once

#include "platform/frontend/session.h"

namespace px::frontend {

// True when stdin and stdout are both a terminal.
bool terminalAttached();

// Runs the session with the console on the terminal; false when a program never went idle.
bool runDosOnTerminal(Session& session);

}  // namespace px::frontend
