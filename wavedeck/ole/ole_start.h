// The recorder as an OLE 1 server: its class entries in the registration database, and the
// start and end of the server with the program.
#pragma once

#include "platform/core/types.h"

namespace wavedeck {

// String ids of the class identity.
inline constexpr UINT IDS_OLE_CLASS = 1101;         // "PX-4100DigitalRecorder"
inline constexpr UINT IDS_OLE_READABLE = 1102;      // "PX-4100 Wave"
inline constexpr UINT IDS_OLE_EXTENSION = 1103;     // ".WAV"
inline constexpr UINT IDS_OLE_VERB_EDIT = 1104;     // "&Edit"
inline constexpr UINT IDS_OLE_VERB_PLAY = 1105;     // "&Play"
inline constexpr UINT IDS_OLE_SET_FORMATS = 1106;   // "Native"
inline constexpr UINT IDS_OLE_REQUEST_FORMATS = 1107;  // "Native, CF_BITMAP"
inline constexpr UINT IDS_CF_NATIVE = 1108;
inline constexpr UINT IDS_CF_OWNERLINK = 1109;
inline constexpr UINT IDS_CF_OBJECTLINK = 1110;

// The clipboard formats registered at server start.
struct OleFormats {
  UINT native = 0;
  UINT ownerLink = 0;
  UINT objectLink = 0;
};
OleFormats& oleFormats();

// Writes the class entries under HKEY_CLASSES_ROOT unless the class key exists already.
void RegisterOleClass();

// Whether a command line asks for an embedding start: its characters 2 to 10 are
// "Embedding" (the first, normally '-' or '/', is not looked at; case counts).
BOOL IsEmbeddingCommandLine(LPCSTR commandLine);

// Registers the three clipboard formats and the server with the OLE library, and notes an
// embedding start in the program state. 1 on success, 0 when a format or the server cannot be
// registered.
int StartOleServer(LPCSTR commandLine, int show);

// The server's end at shutdown (after it was revoked): its records and tables are freed.
void StopOleServer();

}  // namespace wavedeck
