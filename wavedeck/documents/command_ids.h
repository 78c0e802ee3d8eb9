// The command ids the documents handle or send (kept inside the component).
#pragma once

#include "platform/core/types.h"

namespace wavedeck::documents_detail {

inline constexpr UINT ID_PLAY = 101;
inline constexpr UINT ID_STOP = 102;
inline constexpr UINT ID_PAUSE = 103;
inline constexpr UINT ID_RECORD = 106;
inline constexpr UINT ID_STOP_RECORDING = 107;
inline constexpr UINT ID_PLAY_LIST = 109;
inline constexpr UINT ID_FILE_NEW = 1010;
inline constexpr UINT ID_FILE_OPEN = 1020;
inline constexpr UINT ID_FILE_CLOSE = 1030;
inline constexpr UINT ID_FILE_CLOSE_ALL = 1031;
inline constexpr UINT ID_FILE_SAVE = 1040;
inline constexpr UINT ID_FILE_SAVE_AS = 1050;
inline constexpr UINT ID_WINDOW_FIRST = 5101;
inline constexpr UINT ID_WINDOW_LAST = 5132;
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
