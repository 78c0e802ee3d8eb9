// FILESCAN: the "Browse Disk for Files" library. Callers load "filescan.dll" from the program
// directory at run time and fetch ZFDFINDFILE by the name "zfdFindFile" (or ordinal 2).
//
//   int ZFDFINDFILE(HINSTANCE hInstCaller, HWND hwndParent, LPSTR lpszPath, WORD idCaption)
//
// lpszPath: the caller's buffer of at least 128 bytes holding a file name, a pattern, a path
// or nothing; it is written only when a file was chosen, with the file's full path in lower
// case. idCaption: a string of the caller's own table, the caption of every box the library
// shows. Result: 1 a file was chosen; 0 cancelled, or failed after a box; -1 the dialog
// could not be created.
#pragma once

#include "platform/core/types.h"

#include <string_view>

namespace filescan {

inline constexpr std::string_view kModuleName = "FILESCAN";
inline constexpr std::string_view kFileName = "FILESCAN.DLL";

// Export ordinals.
inline constexpr WORD kOrdWep = 1;
inline constexpr WORD kOrdZfdFindFile = 2;
inline constexpr WORD kOrdFfDlgProc = 3;

// What GetProcAddress(library, "zfdFindFile") gives, as the caller casts it.
using ZfdFindFileProc = int (*)(HINSTANCE hInstCaller, HWND hwndParent, LPSTR lpszPath, WORD idCaption);

// Registers the library's module description (and ZVUI's, which it imports); safe to call again.
void registerModule();

// Ordinal 1, the library's exit procedure: answers 1.
WORD WEP(WORD exitCode);

}  // namespace filescan

int ZFDFINDFILE(HINSTANCE hInstCaller, HWND hwndParent, LPSTR lpszPath, WORD idCaption);
BOOL FFDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
