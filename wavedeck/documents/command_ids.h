// Numbers of the documents: the window list's length, texts of their boxes and captions,
// and the Switch Document list (command ids are the recorder's own).
#pragma once

#include "platform/core/types.h"
#include "wavedeck/command_ids.h"

namespace wavedeck::documents_detail {

// The window list shows at most nine entries; with the current document beyond the ninth it
// takes the ninth place.
inline constexpr int WINDOW_LIST_ENTRIES = 9;

// Texts of the documents' boxes and captions.
inline constexpr UINT IDS_UNTITLED = 1017;           // "Untitled"
inline constexpr UINT IDS_CAPTION_FORMAT = 1024;     // "%s - %s"
inline constexpr UINT IDS_SAVE_QUESTION = 1040;      // "Save current editing (%s)?"
inline constexpr UINT IDS_ENDS_CONNECTION = 1041;    // "This command ends the connection ..."
inline constexpr UINT IDS_UPDATE_EMBEDDED = 1042;    // "Do you wish to update the open embedded object ..."
inline constexpr UINT IDS_TOO_MANY_FILES = 2024;     // "You have opened over 32 files, ..."

// List box of "DOCMANAGER".
inline constexpr int IDC_DOCUMENT_LIST = 102;

}  // namespace wavedeck::documents_detail
