// The WinHelp stand-in: no help files exist, so every call is logged `winhelp` (the file with
// any ">hp" or ">d" window suffix, the command and its data or key) and a small help window
// names what was asked for; HELP_QUIT closes it.
#pragma once

#include "platform/user/winuser.h"

constexpr UINT HELP_CONTEXT = 0x0001;
constexpr UINT HELP_QUIT = 0x0002;
constexpr UINT HELP_INDEX = 0x0003;
constexpr UINT HELP_CONTENTS = 0x0003;
constexpr UINT HELP_HELPONHELP = 0x0004;
constexpr UINT HELP_SETINDEX = 0x0005;
constexpr UINT HELP_SETCONTENTS = 0x0005;
constexpr UINT HELP_CONTEXTPOPUP = 0x0008;
constexpr UINT HELP_FORCEFILE = 0x0009;
constexpr UINT HELP_KEY = 0x0101;
constexpr UINT HELP_COMMAND = 0x0102;
constexpr UINT HELP_PARTIALKEY = 0x0105;
constexpr UINT HELP_MULTIKEY = 0x0201;

// `data` is the context number, or for the key commands a pointer to the key text.
BOOL WinHelp(HWND hwnd, LPCSTR helpFile, UINT command, LPARAM data);

namespace px::user {
// The help window while one is shown (0 otherwise).
HWND helpWindow();
}  // namespace px::user
