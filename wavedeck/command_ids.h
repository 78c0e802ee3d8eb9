// The recorder's command ids: menus, panel buttons, accelerators, the window list and the
// second-start hand-off all reach the main window as WM_COMMAND with one of these.
#pragma once

#include "platform/core/types.h"

namespace wavedeck {

// The transport ids go to the transport handler whatever the program's state; that handler
// decides.
inline constexpr UINT CMD_PLAY = 101;
inline constexpr UINT CMD_STOP = 102;
inline constexpr UINT CMD_PAUSE = 103;
inline constexpr UINT CMD_RECORD = 106;
inline constexpr UINT CMD_STOP_RECORDING = 107;
// Has a table entry with no handler, so it passes the gate and then does nothing.
inline constexpr UINT CMD_NOTHING = 109;
inline constexpr UINT CMD_OPEN_COMMAND_LINE = 999;
// File menu ids mostly step by ten. Each File command except CMD_FILE_INFORMATION shares one gate
// refusing them while playing, recording or dragging.
inline constexpr UINT CMD_NEW = 1010;
inline constexpr UINT CMD_OPEN = 1020;
inline constexpr UINT CMD_CLOSE = 1030;
inline constexpr UINT CMD_CLOSE_ALL = 1031;
inline constexpr UINT CMD_SAVE = 1040;
inline constexpr UINT CMD_SAVE_AS = 1050;
inline constexpr UINT CMD_EXIT = 1060;
inline constexpr UINT CMD_ABOUT = 1070;
inline constexpr UINT CMD_DOCMANAGER = 1072;
inline constexpr UINT CMD_PREFERENCES = 1073;
inline constexpr UINT CMD_TASK_LIST = 1075;
inline constexpr UINT CMD_FILE_INFORMATION = 1076;
inline constexpr UINT CMD_RESTORE = 1077;
inline constexpr UINT CMD_CD_PLAYER = 1080;
inline constexpr UINT CMD_MIXER = 1081;
inline constexpr UINT CMD_HELP_CONTENTS = 1100;
inline constexpr UINT CMD_HELP_SEARCH = 1101;
inline constexpr UINT CMD_HELP_ON_HELP = 1102;
inline constexpr UINT CMD_UNDO = 2010;
inline constexpr UINT CMD_CUT = 2020;
inline constexpr UINT CMD_COPY = 2030;
// Paste variants. Only CMD_PASTE_INSERT also requires a wave on the clipboard.
inline constexpr UINT CMD_PASTE_INSERT = 2041;
inline constexpr UINT CMD_PASTE_REPLACE = 2042;
inline constexpr UINT CMD_PASTE_FILL = 2043;
inline constexpr UINT CMD_PASTE_MIX = 2044;
inline constexpr UINT CMD_CLEAR = 2050;
inline constexpr UINT CMD_MUTE = 2060;
inline constexpr UINT CMD_RETAIN = 2070;
inline constexpr UINT CMD_TRIM_SILENCE = 2075;
inline constexpr UINT CMD_INSERT_SILENCE = 2080;
inline constexpr UINT CMD_MIX = 2090;
inline constexpr UINT CMD_MERGE = 2100;
inline constexpr UINT CMD_SPLIT = 2110;
inline constexpr UINT CMD_CROSS_FADE = 2120;
inline constexpr UINT CMD_CONVERT_TO = 2130;
inline constexpr UINT CMD_CURSOR_SELECTION = 2140;
inline constexpr UINT CMD_SELECT_ALL = 2150;
inline constexpr UINT CMD_SELECT_NONE = 2160;
// Effects. Ids 3100 to 3104 always write a new buffer, so they take no in-place copy.
inline constexpr UINT CMD_REVERSE = 3010;
inline constexpr UINT CMD_AMPLIFY = 3020;
inline constexpr UINT CMD_FADE = 3030;
inline constexpr UINT CMD_INVERSE = 3040;
inline constexpr UINT CMD_DC_OFFSET = 3050;
inline constexpr UINT CMD_PITCH = 3060;
inline constexpr UINT CMD_SPEED = 3080;
inline constexpr UINT CMD_ECHO = 3100;
inline constexpr UINT CMD_LONG_ECHO = 3101;
inline constexpr UINT CMD_LONG_REPEAT = 3102;
inline constexpr UINT CMD_RESONANCE = 3103;
inline constexpr UINT CMD_STADIUM = 3104;
inline constexpr UINT CMD_PAN = 3110;
inline constexpr UINT CMD_REMOVE_NOISE = 3130;
// Ids 4000 to 4003 form a single table range handled by OnViewMenuKey, so a new id placed inside
// the range joins it.
inline constexpr UINT CMD_VIEW_MENU_FILE = 4000;
inline constexpr UINT CMD_VIEW_MENU_EDIT = 4001;
inline constexpr UINT CMD_VIEW_MENU_EFFECT = 4002;
inline constexpr UINT CMD_VIEW_MENU_WINDOW = 4003;
// Ids 4004 to 4007 form a single range handled by OnViewKey.
inline constexpr UINT CMD_VIEW_ZOOM_IN = 4004;
inline constexpr UINT CMD_VIEW_ZOOM_OUT = 4005;
inline constexpr UINT CMD_VIEW_SCROLL_BACK = 4006;
inline constexpr UINT CMD_VIEW_SCROLL_FORWARD = 4007;
inline constexpr UINT CMD_SYSTEM_POPUP = 5000;
// Ids 5101 to 5132 form one range of 32 window list entries, accepted only when neither playing
// nor recording.
inline constexpr UINT CMD_WINDOW_FIRST = 5101;
inline constexpr UINT CMD_WINDOW_LAST = 5132;
// These ids equal the system command values, so those commands are dispatched through the same
// table.
inline constexpr UINT CMD_SC_MOVE = 61456;      // SC_MOVE
inline constexpr UINT CMD_SC_MINIMIZE = 61472;  // SC_MINIMIZE
inline constexpr UINT CMD_SC_CLOSE = 61536;     // SC_CLOSE
inline constexpr UINT CMD_SC_RESTORE = 61728;   // SC_RESTORE (always greyed in menu 501)

}  // namespace wavedeck
