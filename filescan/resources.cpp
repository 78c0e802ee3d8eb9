/*
 * Builds FILESCAN's resource table, made of the error and label strings by id and the layout of
 * the browse dialog in dialog units with an 8-point Helv font. Small helpers stamp out the
 * repeated label, radio and push-button items so that their style bits and sizes stay uniform. The
 * control ids come from resources.h and are the ones the tests address.
 */
#include "filescan/resources.h"

#include "platform/kernel/dialogtemplate.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialogs/dialogs.h"

namespace filescan {

namespace {

void addStrings(px::ResourceTable& table) {
  // Strings containing %d or %s are format strings that are filled in where they are shown, as "3
  // &files found:" and "Pathname 'nosuch' does not exist." in the tests show.
  table.addStrings({
      {IDS_FILES_FOUND, "%d &files found:"},
      {IDS_PRESS_ESC, "Press ESC to abort!"},
      {IDS_PATH_TOO_LONG, "Path name is too long."},
      {IDS_BYTES, "bytes"},
      {IDS_KB, "KB"},
      {IDS_SORT_STACK, "Out of stack space when performing a recursive quicksort."},
      {IDS_NO_DIALOG, "Cannot create the dialog box."},
      {IDS_NO_GLOBAL_MEMORY, "Cannot allocate or reallocate memory from global heap."},
      {IDS_NO_LOCK, "Cannot lock a memory block in global heap."},
      {IDS_LIST_FULL, "Cannot add strings into a listbox."},
      {IDS_NO_LOCAL_MEMORY, "Cannot allocate or reallocate memory from local heap."},
      {IDS_NO_PROC_INSTANCE, "Cannot make a procedure instance."},
      {IDS_NO_PATH, "Pathname '%s' does not exist."},
      {IDS_NO_PATH_FOR_PATTERN, "Pathname '%s' does not exist."},
      {IDS_SCAN_PATH_TOO_LONG, "The pathname '%s' is too long to scan.\n\nDo you wish to continue scanning?"},
  });
}

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// Every label shares this id, so no label can be told apart from another by its id.
constexpr WORD kNoId = 0xFFFF;

px::DialogItemDescription label(short x, short y, short cx, short cy, const char* text) {
  return {x, y, cx, cy, kNoId, kChild | SS_LEFT, "Static", text, {}};
}

// The left column's buttons end before the right column; the right column's within the group.
// The right column and the group's right edge stand a little further right than the classic
// layout (201 and 254) so that "Date/Time" and "Descend." show whole in the dialog font.
constexpr short kRightColumn = 204;
px::DialogItemDescription radio(short x, short y, WORD id, const char* text, DWORD extra = 0) {
  // Left-column radios end at 202 (156 + 46), before the right column at 204. Right-column radios
  // end at 258 (204 + 54), inside the group's right edge at 260 (148 + 112).
  const short cx = x < kRightColumn ? 46 : 54;
  return {x, y, cx, 10, id, kChild | WS_TABSTOP | BS_AUTORADIOBUTTON | extra, "ZV_Radio", text, {}};
}

px::DialogItemDescription button(short y, WORD id, const char* text, DWORD kind) {
  // Every push button sits in a single column at x 214, 42 wide, stacked at the y given.
  return {214, y, 42, 16, id, kChild | WS_TABSTOP | kind, "Button", text, {}};
}

// Laid out as the dialog's table gives it, row by row.
px::DialogDescription browseDialog() {
  px::DialogDescription d;
  // DS_SETFONT makes the template carry the pointSize and faceName set below.
  d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
  d.x = 20;
  d.y = 20;
  d.cx = 264;
  d.cy = 176;
  d.caption = "Browse Disk for Files";
  d.pointSize = 8;
  d.faceName = "Helv";
  // WS_GROUP starts each tab and arrow-key group, so the four key radios form one group and the
  // two direction radios form another, each closed by the next WS_GROUP item. The files list sets
  // tab stops for its "name\tdirectory" lines and, unlike the directories list, does not sort
  // itself. The statics that show paths, dates and sizes use SS_NOPREFIX, so an '&' in them prints
  // as it is.
  d.items = {
      label(8, 8, 41, 10, "File&name :"),
      {52, 7, 92, 12, IDC_NAME, kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | WS_GROUP, "ZV_Edit", "", {}},
      label(8, 22, 41, 8, "Directory:"),
      {52, 22, 152, 10, IDC_DIRECTORY, kChild | SS_LEFT | SS_NOPREFIX, "Static", "", {}},
      {8, 36, 80, 9, IDC_FOUND, kChild | SS_LEFT, "Static", "&files found:", {}},
      {8, 48, 136, 98, IDC_FILES,
       kChild | WS_TABSTOP | WS_GROUP | WS_BORDER | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_USETABSTOPS |
           LBS_NOINTEGRALHEIGHT,
       "ZV_ListBox", "", {}},
      label(148, 36, 50, 8, "&Directories:"),
      {148, 48, 60, 70, IDC_DIRECTORIES, kChild | WS_TABSTOP | WS_GROUP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_SORT,
       "ListBox", "", {}},
      {148, 115, 112, 55, IDC_SORT_GROUP, kChild | WS_GROUP, "ZV_Group", "Sort files by", {}},
      radio(156, 127, IDC_BY_NAME, "Na&me", WS_GROUP),
      radio(kRightColumn, 127, IDC_BY_TYPE, "&Type"),
      radio(156, 139, IDC_BY_SIZE, "Si&ze"),
      radio(kRightColumn, 139, IDC_BY_DATE, "Date/T&ime"),
      radio(156, 156, IDC_ASCENDING, "&Ascend.", WS_GROUP),
      radio(kRightColumn, 156, IDC_DESCENDING, "Desc&end."),
      {153, 152, 101, 1, IDC_SORT_LINE, kChild | SS_BLACKRECT | WS_GROUP, "Static", "", {}},
      button(8, IDOK, "OK", BS_DEFPUSHBUTTON | WS_GROUP),
      button(28, IDCANCEL, "Cancel", BS_PUSHBUTTON),
      button(52, IDC_SCAN, "&Scan", BS_PUSHBUTTON),
      label(8, 164, 20, 8, "Date:"),
      {36, 164, 87, 8, IDC_DATE, kChild | SS_LEFT | SS_NOPREFIX, "Static", "", {}},
      label(8, 154, 20, 8, "Size:"),
      {36, 154, 80, 8, IDC_SIZE, kChild | SS_LEFT | SS_NOPREFIX, "Static", "", {}},
  };
  return d;
}

}  // namespace

std::shared_ptr<const px::ResourceTable> makeResources() {
  // The table is filled while it is still mutable and handed back as const, so registerModule
  // receives it read-only.
  auto table = std::make_shared<px::ResourceTable>();
  addStrings(*table);
  // The dialog is stored under kBrowseDialog, which the tests open as "#102".
  table->addDialog(kBrowseDialog, browseDialog());
  return table;
}

}  // namespace filescan
