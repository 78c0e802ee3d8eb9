// The player's message boxes through COMMON, with the player's caption (1032), and the
// WAVD_IAC link with the host.
#pragma once

#include "platform/core/types.h"

namespace discdeck {

inline constexpr UINT IDS_CAPTION = 1032;

// The error area a box names: the part of the player it comes from.
inline constexpr UINT AREA_PLAYER = 9003;  // the window and the drive
inline constexpr UINT AREA_TRANSPORT = 9004;
inline constexpr UINT AREA_KEYPAD = 9005;
inline constexpr UINT AREA_LOOKUP = 9007;
inline constexpr UINT AREA_TITLES = 9008;
inline constexpr UINT AREA_PROGRAM = 9009;
inline constexpr UINT AREA_MAINTAIN = 9010;
inline constexpr UINT AREA_COMPACT = 9011;
inline constexpr UINT AREA_PROBE = 9012;

// Texts more than one part shows.
inline constexpr UINT IDS_FILE_ERROR = 1004;
inline constexpr UINT IDS_NO_DATABASE = 1005;
inline constexpr UINT IDS_MEMORY_LOW = 1012;
inline constexpr UINT IDS_PROGRAM_LIMITS = 1014;
inline constexpr UINT IDS_DATA_TRACK = 1048;
inline constexpr UINT IDS_TITLES_NOT_SAVED = 1050;
inline constexpr UINT IDS_PROGRAM_NOT_SAVED = 1051;
inline constexpr UINT IDS_DB_REPAIRED = 1052;    // %s: where the damaged file was kept
inline constexpr UINT IDS_DB_REPLACED = 1053;
inline constexpr UINT IDS_DB_UNWRITABLE = 1054;  // %s: CD.DB's path
inline constexpr UINT IDS_DB_IS_FOLDER = 1055;   // %s: CD.DB's path
inline constexpr UINT IDS_DB_KEPT_UNTIDIED = 1056;
inline constexpr UINT IDS_DELETE_NOT_SAVED = 1057;
inline constexpr UINT IDS_DB_NOT_MADE = 1058;      // %s: CD.DB's path
inline constexpr UINT IDS_SETTINGS_NOT_SAVED = 1059;  // %s: the settings file's path
inline constexpr UINT IDS_DB_KEPT_IN_PLACE = 1060;  // %s: CD.DB's path
inline constexpr UINT IDS_DB_NOT_MADE_FROM_BACKUP = 1061;  // %s: CD.BAK's path
inline constexpr char kHostClass[] = "zvAsmWClass";
inline constexpr char kMixerClass[] = "zvMixerWClass";
inline constexpr char kPlayerClass[] = "zvCDPlayer";

// Box of text `textId` (and `text2Id`), style 48.
void ShowPlayerMessage(HWND owner, UINT area, UINT place, UINT detail, UINT textId, UINT text2Id = 0);
// Box of text `textId` with its %s filled by `insert`.
void ShowPlayerMessageWith(HWND owner, UINT area, UINT place, UINT detail, UINT textId, const char* insert);
void ShowPlayerMciError(HWND owner, UINT area, UINT place, UINT detail, DWORD error);
// Some boxes are shown only when no host window exists or the player is hosted; a host
// window found is remembered as the host.
bool MayShowUnderHost();

// WAVD_IAC codes.
enum : WPARAM {
  IAC_CONNECT = 0, IAC_CONNECTED = 1, IAC_CLOSE = 2, IAC_MOVE = 3, IAC_DRAGBEGIN = 4, IAC_DRAGMOVE = 5,
  IAC_DRAGEND = 6, IAC_HIDE = 7, IAC_MINIMIZE = 8, IAC_SHOW = 9, IAC_STARTFAILED = 10, IAC_ACTIVATED = 11,
  IAC_BRINGTOFRONT = 12, IAC_ENABLE = 13, IAC_DISABLE = 14, IAC_DIALOGOPEN = 15, IAC_DIALOGCLOSED = 16,
  IAC_QUERYCLOSE = 17, IAC_CLOSEREPLY = 18, IAC_RESUMEACTIVITY = 19, IAC_SUSPENDACTIVITY = 20, IAC_BUSY = 21,
  IAC_HOSTED = 22, IAC_SYSMENU = 23,
};
inline constexpr LPARAM IAC_PROGRAM_CDPLAYER = 1;

// Posts a WAVD_IAC code to the host window.
void PostToHost(WPARAM code, LPARAM data);

}  // namespace discdeck
