// The dialog manager: dialogs from Win16 DLGTEMPLATE bytes, modal and modeless, the dialog
// keyboard interface (IsDialogMessage) and the helpers that reach controls by id.
#pragma once

#include "platform/core/types.h"
#include "platform/user/controls/controls.h"
#include "platform/user/winuser.h"

using DLGPROC = BOOL (*)(HWND, UINT, WPARAM, LPARAM);

// Button and command ids.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Dialog styles.
constexpr DWORD DS_ABSALIGN = 0x01;
constexpr DWORD DS_SYSMODAL = 0x02;
constexpr DWORD DS_LOCALEDIT = 0x20;
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_NOIDLEMSG = 0x100;

// Dialog window extra bytes.
constexpr int DLGWINDOWEXTRA = 30;
constexpr int DWL_MSGRESULT = 0;
constexpr int DWL_DLGPROC = 4;
constexpr int DWL_USER = 8;

// Dialog messages and the DM_GETDEFID answer's high word.
constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr WORD DC_HASDEFID = 0x534B;

// WM_GETDLGCODE answers (DLGC_*), WM_CTLCOLOR types (CTLCOLOR_*) and DlgDirList attributes
// (DDL_*) come with the controls.

// WM_ENTERIDLE wParam.
constexpr WPARAM MSGF_DIALOGBOX = 0;
constexpr WPARAM MSGF_MENU = 2;

// --- Creating and ending dialogs ---
int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc);
int DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param);
int DialogBoxIndirect(HINSTANCE instance, HGLOBAL templateBlock, HWND owner, DLGPROC proc);
int DialogBoxIndirectParam(HINSTANCE instance, HGLOBAL templateBlock, HWND owner, DLGPROC proc, LPARAM param);
HWND CreateDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc);
HWND CreateDialogParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param);
HWND CreateDialogIndirect(HINSTANCE instance, const void* templateBytes, HWND owner, DLGPROC proc);
HWND CreateDialogIndirectParam(HINSTANCE instance, const void* templateBytes, HWND owner, DLGPROC proc, LPARAM param);
void EndDialog(HWND dialog, int result);
LRESULT DefDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

// --- The dialog keyboard interface ---
BOOL IsDialogMessage(HWND dialog, MSG* msg);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

// --- Controls by id ---
HWND GetDlgItem(HWND dialog, int id);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);
void SetDlgItemText(HWND dialog, int id, LPCSTR text);
int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size);
void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
void CheckDlgButton(HWND dialog, int id, UINT check);
void CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
UINT IsDlgButtonChecked(HWND dialog, int id);

// --- Dialog units ---
void MapDialogRect(HWND dialog, RECT* rect);
DWORD GetDialogBaseUnits();

// --- Directory lists ---
int DlgDirList(HWND dialog, LPSTR pathSpec, int listId, int staticId, UINT attributes);
BOOL DlgDirSelect(HWND dialog, LPSTR buffer, int listId);
int DlgDirListComboBox(HWND dialog, LPSTR pathSpec, int comboId, int staticId, UINT attributes);
BOOL DlgDirSelectComboBox(HWND dialog, LPSTR buffer, int comboId);

namespace px::user {

// The class name of dialogs whose template names no class.
inline constexpr const char* kDialogClassName = "#32770";

// GetWindowLong(DWL_DLGPROC) gives a token; these convert between the two.
LONG dialogProcToken(DLGPROC proc);
DLGPROC dialogProcFromToken(LONG token);

// Reads a number as GetDlgItemInt does: leading blanks skipped, '-' only when signed, then
// digits to the end of the text within 16 bits. A failed read gives 0 and *ok false.
UINT parseDialogInt(const char* text, bool isSigned, bool* ok);

// The base units of the dialog's font (the system units for a dialog without DS_SETFONT).
SIZE dialogBaseUnits(HWND dialog);

// Posts a left click through the control's own procedure (down and up inside it), the path
// a person's click takes: buttons send BN_CLICKED to their parent.
void clickControl(HWND control);

}  // namespace px::user
