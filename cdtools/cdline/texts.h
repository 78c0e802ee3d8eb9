// The texts of CDLINE's two builds, as code page 437 bytes.
#pragma once

#include <string>

namespace cdline {

struct CdlineTexts {
  std::string title;
  std::string typeNone;
  std::string typeIde;
  std::string aborted;
  std::string written;
  std::string nothingWritten;   // instead of `written` when config.sys was not rewritten
};

inline const CdlineTexts kEnglishTexts{
    "Select CD-ROM:",
    "(No)",
    "IDE",
    "PROGRAM ABORTED !",
    "CDROM-DATA WRITTEN TO CONFIG.SYS !",
    "NOTHING WRITTEN TO CONFIG.SYS !",
};

inline const CdlineTexts kGermanTexts{
    "W\x84hle CD-ROM:",
    "(Kein)",
    "IDE",
    "PROGRAMM ABGEBROCHEN !",
    "CDROM-DATEN IN CONFIG.SYS GESCHRIEBEN !",
    "NICHTS IN CONFIG.SYS GESCHRIEBEN !",
};

}  // namespace cdline
