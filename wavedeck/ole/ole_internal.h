// What the OLE server's callbacks share (inside the OLE component).
#pragma once

#include "wavedeck/documents/documents.h"
#include "wavedeck/ole/ole_server.h"

namespace wavedeck::ole_detail {

// New zeroed records, each beginning with its callback table; nullptr when none is made.
OleDocument* NewOleDocRecord();
OleObjectRecord* NewOleObjectRecord();
void FreeOleDocRecord(OleDocument* record);
void FreeOleObjectRecord(OleObjectRecord* record);

// Revokes the document's server document, waiting for its release when the library asks.
void RevokeServerDocument(int documentIndex);

// Whether a released record goes at once (no WaitForRelease waits on its flag).
bool ReleaseFreesRecord(const OleDocument* record);

// The document a record names while it is still the record's; nullptr otherwise.
Document* DocumentOf(const OleDocument* record);

// Playback and recording stopped and waited for.
void StopTransport();

}  // namespace wavedeck::ole_detail
