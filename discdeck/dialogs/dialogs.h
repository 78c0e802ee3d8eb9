// The disc database dialogs: Edit Titles with its track descriptions, Edit Program and
// Maintain Disc Database, and the player commands that open them.
#pragma once

#include "platform/core/types.h"

namespace discdeck {

// Commands 300, 301 and 302 of the player window.
void EditTitles(HWND window);
void EditProgram(HWND window);
void EditDatabase(HWND window);

BOOL INFODLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL DESCDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PGMDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL MTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The Edit Program dialog's time and entry count of the editing program.
void ShowProgramTotals(HWND dialog);

// The initialisation message's lParam that refills an open dialog's list.
inline constexpr LPARAM kRefillDialog = 11;

// Control ids.
inline constexpr int IDC_INFO_TITLE = 102;
inline constexpr int IDC_INFO_ID = 104;
inline constexpr int IDC_INFO_TRACKS = 107;
inline constexpr int IDC_INFO_DESCRIPTION = 109;
inline constexpr int IDC_DESC_TRACK = 102;
inline constexpr int IDC_DESC_TIME = 104;
inline constexpr int IDC_DESC_TEXT = 106;
inline constexpr int IDC_DESC_PREVIOUS = 107;
inline constexpr int IDC_DESC_NEXT = 108;
inline constexpr int IDC_PGM_AVAILABLE = 100;
inline constexpr int IDC_PGM_TOTAL = 101;
inline constexpr int IDC_PGM_COUNT = 102;
inline constexpr int IDC_PGM_ADD = 103;
inline constexpr int IDC_PGM_REMOVE = 104;
inline constexpr int IDC_PGM_UP = 105;
inline constexpr int IDC_PGM_DOWN = 106;
inline constexpr int IDC_PGM_SELECTED = 107;
inline constexpr int IDC_MT_TITLES = 100;
inline constexpr int IDC_MT_CLOSE = 101;
inline constexpr int IDC_MT_DELETE = 102;
inline constexpr int IDC_MT_TITLE = 103;
inline constexpr int IDC_MT_PROGRAM = 107;

// Template names.
inline constexpr char kInfoDialogName[] = "INFO";
inline constexpr char kDescriptionDialogName[] = "DESCRIPTIONBOX";
inline constexpr char kProgramDialogName[] = "PROGRAMBOX";
inline constexpr char kMaintainDialogName[] = "MAINTAINBOX";

}  // namespace discdeck
