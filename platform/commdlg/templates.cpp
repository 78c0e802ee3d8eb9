// The built-in Open and Save As templates, used when the caller brings none: the name field
// and the file list on the left, the current directory and the directory list beside them,
// the file types and drives below, the buttons on the right.
#include "platform/commdlg/filedialog.h"

#include "platform/user/controls/controls.h"
#include "platform/user/dialogs/dialogs.h"

namespace px::commdlg {

namespace {

// DS_SETFONT makes the dialog use the pointSize and faceName set below.
constexpr DWORD kFileDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// The id of labels that nothing looks up.
constexpr WORD kNoId = 0xFFFF;

// Labels are left-aligned and 9 dialog units high.
DialogItemDescription staticText(short x, short y, short cx, WORD id, const char* text) {
  return {x, y, cx, 9, id, kChild | SS_LEFT, "Static", text, {}};
}

// Every button stands in the right-hand column at x 208, 50 by 14 units; only the top differs.
DialogItemDescription pushButton(short y, WORD id, const char* text, DWORD extra) {
  return {208, y, 50, 14, id, kChild | WS_TABSTOP | WS_GROUP | extra, "Button", text, {}};
}

}  // namespace

const char* defaultTemplateName(bool save) { return save ? "FILESAVE" : "FILEOPEN"; }

DialogDescription defaultFileTemplate(bool save, bool multipleSelection) {
  // LBS_NOTIFY gives the selection and double-click notices the procedure acts on, and
  // LBS_HASSTRINGS lets item text be read back. Extended selection comes only with multiple
  // selection, whose picks nameFromSelection joins with blanks.
  const DWORD fileList = kChild | WS_TABSTOP | WS_VSCROLL | WS_BORDER | LBS_SORT | LBS_NOTIFY | LBS_HASSTRINGS |
                         (multipleSelection ? LBS_EXTENDEDSEL : 0);
  const DWORD directoryList = kChild | WS_TABSTOP | WS_VSCROLL | WS_BORDER | LBS_SORT | LBS_NOTIFY | LBS_HASSTRINGS;
  // Drop-down lists only: the user picks an entry and cannot type one.
  const DWORD dropList = kChild | WS_TABSTOP | WS_VSCROLL | WS_GROUP | CBS_DROPDOWNLIST | CBS_HASSTRINGS;
  DialogDescription d;
  d.style = kFileDialogStyle;
  d.x = 36;
  d.y = 24;
  // Sizes and positions are in dialog units: 264 by 134 for the whole dialog.
  d.cx = 264;
  d.cy = 134;
  d.caption = save ? "Save As" : "Open";
  d.pointSize = 8;
  d.faceName = "Helv";
  // The ids are those the dialog procedure looks up: edt1, lst1, lst2, stc1, cmb1, cmb2, chx1 and
  // pshHelp.
  d.items = {
      staticText(6, 6, 76, stc3, "File &Name:"),
      {6, 16, 90, 12, static_cast<WORD>(edt1), kChild | WS_TABSTOP | WS_GROUP | WS_BORDER | ES_AUTOHSCROLL, "Edit", "", {}},
      {6, 32, 90, 68, static_cast<WORD>(lst1), fileList, "ListBox", "", {}},
      staticText(110, 6, 92, kNoId, "&Directories:"),
      staticText(110, 18, 92, static_cast<WORD>(stc1), ""),
      {110, 32, 92, 68, static_cast<WORD>(lst2), directoryList, "ListBox", "", {}},
      staticText(6, 104, 90, static_cast<WORD>(stc2), save ? "Save File as &Type:" : "List Files of &Type:"),
      {6, 114, 90, 36, static_cast<WORD>(cmb1), dropList, "ComboBox", "", {}},
      staticText(110, 104, 92, static_cast<WORD>(stc4), "Dri&ves:"),
      {110, 114, 92, 68, static_cast<WORD>(cmb2), dropList, "ComboBox", "", {}},
      pushButton(6, IDOK, "OK", BS_DEFPUSHBUTTON),
      pushButton(24, IDCANCEL, "Cancel", BS_PUSHBUTTON),
      pushButton(46, static_cast<WORD>(pshHelp), "&Help", BS_PUSHBUTTON),
      {208, 68, 50, 12, static_cast<WORD>(chx1), kChild | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, "Button", "&Read Only", {}},
  };
  return d;
}

}  // namespace px::commdlg
