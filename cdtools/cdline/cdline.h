// CDLINE: the DOS menu that sets config.sys's CD-ROM driver line. It reads the line back,
// offers "(No)" and "IDE" in a framed menu at column 17, row 5, rewrites the file on Enter
// and leaves it alone on Escape, then clears the screen and says what it did.
#pragma once

#include "cdtools/cdline/texts.h"
#include "platform/dos/session.h"

namespace cdline {

// The whole program with the texts of one build; its exit code means nothing (0).
int runCdline(px::dos::DosSession& session, const CdlineTexts& texts);

// Registers the build's program: "CDLINE" (English) or "CDLINEDE" (German), as the target was
// compiled. Each build defines its own.
namespace english {
void registerCdlineModule();
}
namespace german {
void registerCdlineModule();
}

}  // namespace cdline
