// The programs pxrun can start: every module the build carries registers here.
#pragma once

namespace px::frontend {

// Registers the platform's demonstration program DEMO and the suite's programs of this build.
// Defined outside the platform, by the build's program list (programs/).
void registerPrograms();

}  // namespace px::frontend
