// The recorder's help: the help file path, the three Help commands, F1 over the panel and
// the edit view, and F1 in a menu or dialog (menu help through WM_MENUSELECT/WM_ENTERIDLE).
#pragma once

#include "platform/core/types.h"

#include <string>

namespace wavedeck {

inline constexpr UINT IDS_TASK_LIST = 1046;  // "taskman"
inline constexpr UINT IDS_HELP_FILE = 1047;  // "PX-4100.HLP"
inline constexpr UINT IDS_CD_PLAYER = 1048;  // "DISCDECK.EXE"
inline constexpr UINT IDS_MIXER = 1049;      // "PXMIXER.EXE"
inline constexpr UINT IDS_CANNOT_EXECUTE_FILE = 2069;  // "Cannot execute this file."

inline constexpr char kHelpOnHelpFile[] = "WINHELP.HLP";
inline constexpr char kSecondaryHelpWindow[] = ">hp";

// What WM_MENUSELECT remembers for a submenu: the system popup's Help submenu, the edit
// view's Paste submenu, any other submenu; -1 when the menu closed or a separator is lit.
inline constexpr int MENU_ITEM_HELP_SUBMENU = 10;
inline constexpr int MENU_ITEM_PASTE_SUBMENU = 11;
inline constexpr int MENU_ITEM_OTHER_SUBMENU = 12;
inline constexpr int MENU_ITEM_NONE = -1;

// The program's directory (from its module path, converted from OEM to ANSI) + string 1047.
// Built once at start; HelpPath() answers it afterwards.
void BuildHelpPath();
std::string HelpPath();
// The program's directory with a trailing backslash (where DISCDECK.EXE and the mixer lie).
std::string ProgramDirectory();

// Help context of a menu item or command (0 for none).
UINT GetCommandHelpContext(int item);
// Help context of what lies under the mouse cursor (0 for none).
UINT GetCursorHelpContext();

// F1 on the main window (WM_KEYDOWN): help on what lies under the cursor.
void OnHelpKey(HWND window);
// Commands 1100 Contents, 1101 Search, 1102 How to use Help.
void OnHelpCommand(HWND window, UINT id, LPARAM lParam);

// WM_MENUSELECT: remembers the highlighted item. Answers 0.
LRESULT OnMenuSelect(HWND window, WPARAM wParam, LPARAM lParam);
// WM_ENTERIDLE: with F1 held in a menu or dialog, help on the remembered item. Answers 0.
LRESULT OnEnterIdle(HWND window, WPARAM wParam, LPARAM lParam);
// The item WM_MENUSELECT remembered last.
int RememberedMenuItem();

// At shutdown: tells WinHelp to quit for the help file when help was used.
void QuitHelp(HWND window);

}  // namespace wavedeck
