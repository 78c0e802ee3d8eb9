// The templates of the disc database dialogs. The track lists are wide enough for a line
// with a 63-character description behind its tab stops.
#include "discdeck/app/resources.h"
#include "discdeck/dialogs/dialogs.h"

#include "platform/kernel/dialogtemplate.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/winuser.h"

namespace discdeck {

namespace {

// DS_SETFONT makes each template use the pointSize and faceName set in playerDialog.
constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
// LBS_USETABSTOPS lets a track line be laid out in tab-separated columns. LBS_NOINTEGRALHEIGHT
// keeps each list at exactly the height the template gives it.
constexpr DWORD kTrackListStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_BORDER | LBS_NOTIFY |
                                  LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT;
// Lets the program lists select several tracks at once, including ranges.
constexpr DWORD kMultipleSelection = LBS_MULTIPLESEL | LBS_EXTENDEDSEL;
// The track lists of the titles and program dialogs share this width. In the program dialog a list
// spans x 6 to 316, just left of the button column at 322.
constexpr short kTrackListWidth = 310;

// Every dialog opens at 20, 20 in dialog units, in 8-point Helv.
px::DialogDescription playerDialog(short cx, short cy, const char* caption) {
  px::DialogDescription d;
  d.style = kDialogStyle;
  d.x = 20;
  d.y = 20;
  d.cx = cx;
  d.cy = cy;
  d.caption = caption;
  d.pointSize = 8;
  d.faceName = "Helv";
  return d;
}

// Buttons are 14 units high and 50 wide unless `cx` is given. `extra` adds styles such as
// BS_DEFPUSHBUTTON.
px::DialogItemDescription button(short x, short y, WORD id, const char* text, DWORD extra = 0, short cx = 50) {
  return {x, y, cx, 14, id, WS_CHILD | WS_VISIBLE | WS_TABSTOP | extra, "Button", text, {}};
}

// Labels that are never addressed keep id 0xFFFF. Labels that show a value pass their own id and
// empty text.
px::DialogItemDescription label(short x, short y, short cx, const char* text, WORD id = 0xFFFF) {
  return {x, y, cx, 10, id, WS_CHILD | WS_VISIBLE, "Static", text, {}};
}

// Group boxes always get id 0xFFFF and start a new tab group.
px::DialogItemDescription group(short x, short y, short cx, short cy, const char* text) {
  return {x, y, cx, cy, 0xFFFF, WS_CHILD | WS_VISIBLE | WS_GROUP, "ZV_Group", text, {}};
}

// Each edit field is 12 units high and starts its own tab group.
px::DialogItemDescription edit(short x, short y, short cx, WORD id) {
  return {x, y, cx, 12, id, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | WS_GROUP, "ZV_Edit", "", {}};
}

px::DialogItemDescription list(short x, short y, short cx, short cy, WORD id, DWORD extra = 0) {
  return {x, y, cx, cy, id, kTrackListStyle | extra, "ZV_ListBox", "", {}};
}

// "Edit Titles": the disc's title and ID, its tracks with their descriptions.
px::DialogDescription infoDialog() {
  // Both group boxes are 318 wide inside the 330-wide dialog, leaving a 6-unit margin on each
  // side.
  px::DialogDescription d = playerDialog(330, 186, "Edit Titles");
  d.items = {
      group(6, 4, 318, 48, "CD"),
      label(12, 17, 34, "Title:"),
      edit(48, 15, 268, IDC_INFO_TITLE),
      label(12, 33, 34, "ID:"),
      edit(48, 31, 150, IDC_INFO_ID),
      group(6, 56, 318, 104, "T&rack"),
      list(10, 68, kTrackListWidth, 86, IDC_INFO_TRACKS),
      button(6, 166, IDOK, "OK", BS_DEFPUSHBUTTON | WS_GROUP),
      button(62, 166, IDCANCEL, "Cancel"),
      button(118, 166, IDC_INFO_DESCRIPTION, "&Description...", 0, 64),
  };
  return d;
}

// "Edit Track Description": one track's number, time and description.
px::DialogDescription descriptionDialog() {
  // The track number and time labels have ids and no text.
  px::DialogDescription d = playerDialog(300, 78, "Edit Track Description");
  d.items = {
      label(8, 8, 26, "Track:"),
      label(36, 8, 20, "", IDC_DESC_TRACK),
      label(70, 8, 24, "Time:"),
      label(96, 8, 30, "", IDC_DESC_TIME),
      label(8, 24, 60, "Description:"),
      edit(8, 36, 284, IDC_DESC_TEXT),
      button(8, 58, IDOK, "OK", BS_DEFPUSHBUTTON | WS_GROUP),
      button(64, 58, IDCANCEL, "Cancel"),
      button(186, 58, IDC_DESC_PREVIOUS, "&Previous"),
      button(242, 58, IDC_DESC_NEXT, "&Next"),
  };
  return d;
}

// "Edit Program": the disc's tracks above, the program below, its time and entry count.
px::DialogDescription programDialog() {
  // The two lists stack on the left, and the buttons form a column at x 322 beside them.
  px::DialogDescription d = playerDialog(378, 196, "Edit Program");
  d.items = {
      label(6, 4, 100, "Available &Tracks:"),
      list(6, 14, kTrackListWidth, 72, IDC_PGM_AVAILABLE, kMultipleSelection),
      label(6, 92, 100, "&Selected Tracks:"),
      list(6, 102, kTrackListWidth, 72, IDC_PGM_SELECTED, kMultipleSelection),
      label(6, 180, 40, "Total time:"),
      label(48, 180, 30, "", IDC_PGM_TOTAL),
      label(90, 180, 30, "Tracks:"),
      label(122, 180, 20, "", IDC_PGM_COUNT),
      button(322, 14, IDOK, "OK", BS_DEFPUSHBUTTON | WS_GROUP),
      button(322, 32, IDCANCEL, "Cancel"),
      button(322, 56, IDC_PGM_ADD, "&Add"),
      button(322, 102, IDC_PGM_REMOVE, "&Remove"),
      button(322, 120, IDC_PGM_UP, "&Up"),
      button(322, 138, IDC_PGM_DOWN, "&Down"),
  };
  return d;
}

// "Maintain Disc Database": the stored discs' titles.
px::DialogDescription maintainDialog() {
  px::DialogDescription d = playerDialog(268, 132, "Maintain Disc Database");
  d.items = {
      label(6, 4, 100, "CD T&itle:"),
      {6, 14, 200, 112, IDC_MT_TITLES, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_BORDER | LBS_NOTIFY,
       "ZV_ListBox", "", {}},
      button(212, 14, IDC_MT_CLOSE, "&Close", BS_DEFPUSHBUTTON | WS_GROUP),
      button(212, 32, IDC_MT_DELETE, "&Delete"),
      button(212, 56, IDC_MT_TITLE, "&Title..."),
      button(212, 74, IDC_MT_PROGRAM, "&Program..."),
  };
  return d;
}

}  // namespace

// Registers the four templates under the names that the dialog commands pass to DialogBox.
void addDatabaseDialogs(px::ResourceTable& table) {
  table.addDialog(kInfoDialogName, infoDialog());
  table.addDialog(kDescriptionDialogName, descriptionDialog());
  table.addDialog(kProgramDialogName, programDialog());
  table.addDialog(kMaintainDialogName, maintainDialog());
}

}  // namespace discdeck
