// COMMDLG: the common Open and Save As dialogs.
//
// A caller fills an OPENFILENAME and calls GetOpenFileName or GetSaveFileName; the dialog runs
// modally in the caller's task and returns TRUE with the chosen name in lpstrFile, or FALSE
// for Cancel and for failures (CommDlgExtendedError tells which: 0 for Cancel).
//
// A caller with its own template and hook:
//
//   char file[256] = "";
//   OPENFILENAME ofn{};
//   ofn.lStructSize = sizeof ofn;
//   ofn.hwndOwner = mainWindow;
//   ofn.hInstance = hInst;                       // the module holding the template
//   ofn.lpstrFilter = "Wave Files (*.wav)\0*.WAV\0All Files (*.*)\0*.*\0";
//   ofn.nFilterIndex = 1;
//   ofn.lpstrFile = file;
//   ofn.nMaxFile = sizeof file;
//   ofn.Flags = OFN_ENABLETEMPLATE | OFN_ENABLEHOOK | OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT;
//   ofn.lpTemplateName = "MYFILEOPEN";           // a dialog resource with the standard ids below
//   ofn.lpfnHook = MyHook;                       // UINT MyHook(HWND, UINT, WPARAM, LPARAM)
//   if (GetOpenFileName(&ofn)) ...               // file = "c:\snd\a.wav" or "c:\snd a.wav b.wav"
//
// The template must hold the standard controls it wants to use (edt1 name, lst1 files, lst2
// directories, cmb1 types, cmb2 drives, stc1 the current directory, IDOK, IDCANCEL); any
// missing one is left out, any extra control belongs to the hook. As on Windows, the lists
// need LBS_NOTIFY for their selection and double clicks to reach the dialog, and lst1 needs
// LBS_EXTENDEDSEL (or LBS_MULTIPLESEL) for several names. The hook sees every message
// first, from WM_INITDIALOG on (sent after the dialog filled its controls; its lParam is the
// OPENFILENAME*): a non-zero return means "processed" and the dialog does nothing more with
// it. So the hook sees WM_COMMAND IDOK before the dialog acts on OK, LBN_SELCHANGE of the
// lists and EN_CHANGE of edt1 (also when the dialog itself writes the selection into edt1),
// and it may post IDOK, IDCANCEL or its own ids to the dialog.
//
// OK, in this order: the hook is offered IDOK; lpstrFile and nMaxFile are read again (the
// hook may have grown the buffer); the result is built: one name gives its full path, several
// blank-separated names (OFN_ALLOWMULTISELECT) give "dir name1 name2 ..."; a result that does
// not fit nMaxFile ends the dialog with FALSE and FNERR_BUFFERTOOSMALL (the first two bytes of
// the buffer then hold the size needed); the existence rules of the flags are checked (a
// message box, the dialog stays); with OFN_OVERWRITEPROMPT an existing file is asked about.
// A name with wildcards becomes the file pattern; a directory or drive name is entered.
//
// Navigation (the directory list, the drive combo, a directory typed into edt1) changes the
// task's current drive and directory; with OFN_NOCHANGEDIR the ones at the call are restored
// when the dialog ends.
//
// Tests and scripts drive a file dialog like any dialog: its scripting name is the caller's
// template name ("FILEOPEN" or "FILESAVE" without a template). In a test, inside
// ModalScript::onDialog, use px::testing::FileDialog (platform/testing/filedialog.h); in a
// pxrun script:
//   dialog-set 1152 c:\snd\*.wav      type into the name field (EN_CHANGE reaches the hook)
//   dialog-click 1                    OK (enters a typed directory, or ends the dialog)
//   dialog-select 1136 All Files (*.*)   choose a file type; dialog-select 1137 d: a drive
//   dialog-dblclick 1121 [takes]      enter a directory of the list ([..] goes up)
//   dialog-select 1120 a.wav b.wav    select files (several in a multiple-selection list)
//   expect-control 1088 c:\snd        the current directory shown; a list shows an item
#pragma once

#include "platform/core/types.h"
#include "platform/user/winuser.h"

using LPOFNHOOKPROC = UINT (*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAME {
  DWORD lStructSize = 0;
  HWND hwndOwner = 0;
  HINSTANCE hInstance = 0;          // the module holding lpTemplateName
  LPCSTR lpstrFilter = nullptr;     // "text\0pattern\0" pairs, ended by an empty text
  LPSTR lpstrCustomFilter = nullptr;  // not kept by this dialog
  DWORD nMaxCustFilter = 0;
  DWORD nFilterIndex = 0;           // 1-based; written back at OK
  LPSTR lpstrFile = nullptr;        // initial name in, result out
  DWORD nMaxFile = 0;
  LPSTR lpstrFileTitle = nullptr;   // out: the name without its directory (one name only)
  DWORD nMaxFileTitle = 0;
  LPCSTR lpstrInitialDir = nullptr;
  LPCSTR lpstrTitle = nullptr;      // caption; the template's own when null
  DWORD Flags = 0;
  WORD nFileOffset = 0;             // out: offset of the (first) name in lpstrFile
  WORD nFileExtension = 0;          // out: offset of the extension (0 when none)
  LPCSTR lpstrDefExt = nullptr;     // added to a typed name without an extension
  LPARAM lCustData = 0;
  LPOFNHOOKPROC lpfnHook = nullptr;
  LPCSTR lpTemplateName = nullptr;
};

using LPOPENFILENAME = OPENFILENAME*;

// Flags.
constexpr DWORD OFN_READONLY = 0x0001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x0002;
constexpr DWORD OFN_HIDEREADONLY = 0x0004;
constexpr DWORD OFN_NOCHANGEDIR = 0x0008;
constexpr DWORD OFN_SHOWHELP = 0x0010;
constexpr DWORD OFN_ENABLEHOOK = 0x0020;
constexpr DWORD OFN_ENABLETEMPLATE = 0x0040;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x0200;
constexpr DWORD OFN_EXTENSIONDIFFERENT = 0x0400;
constexpr DWORD OFN_PATHMUSTEXIST = 0x0800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x1000;

// Control ids of the file dialogs.
constexpr int pshHelp = 1038;
constexpr int chx1 = 1040;
constexpr int stc1 = 1088;   // the current directory
constexpr int stc2 = 1089;   // "List Files of Type:"
constexpr int stc3 = 1090;   // "File Name:"
constexpr int stc4 = 1091;   // "Drives:"
constexpr int lst1 = 1120;   // files
constexpr int lst2 = 1121;   // directories
constexpr int cmb1 = 1136;   // file types (the filter)
constexpr int cmb2 = 1137;   // drives
constexpr int edt1 = 1152;   // the name

// CommDlgExtendedError codes.
constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF;
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD CDERR_NOTEMPLATE = 0x0003;
constexpr DWORD CDERR_NOHINSTANCE = 0x0004;
constexpr DWORD CDERR_FINDRESFAILURE = 0x0006;
constexpr DWORD CDERR_NOHOOK = 0x000B;
constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

BOOL GetOpenFileName(OPENFILENAME* ofn);
BOOL GetSaveFileName(OPENFILENAME* ofn);
// Why the last GetOpenFileName or GetSaveFileName returned FALSE; 0 after OK or Cancel.
DWORD CommDlgExtendedError();
