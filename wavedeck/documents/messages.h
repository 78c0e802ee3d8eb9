// The documents' message boxes (through COMMON, with the recorder's caption).
#pragma once

#include "platform/core/types.h"

namespace wavedeck::documents_detail {

// "You have opened over 32 files, ..." (exclamation, OK).
void ShowTooManyDocuments(HWND owner);
// "Save current editing (%s)?" with Yes, No and Cancel; answers the button (6, 7 or 2).
int AskSaveQuestion(HWND owner, LPCSTR path);
// Save As of an embedded object: "This command ends the connection ..." / "Do you wish to
// update ..." with Yes, No and Cancel; answers the button.
int AskEndEmbeddingConnection(HWND owner, LPCSTR path);

}  // namespace wavedeck::documents_detail
