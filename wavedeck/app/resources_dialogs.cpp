// The recorder's own dialog templates: the document switcher and the About box.
#include "wavedeck/app/resources.h"

#include "platform/user/controls/controls.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/winuser.h"

namespace wavedeck {

namespace {

constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr WORD kDialogPointSize = 8;
constexpr char kDialogFace[] = "Helv";

px::DialogItemDescription button(short x, short y, WORD id, const char* text, DWORD extra = 0) {
  return {x, y, 40, 14, id, WS_CHILD | WS_VISIBLE | WS_TABSTOP | extra, "Button", text, {}};
}

px::DialogItemDescription label(short x, short y, short cx, const char* text, DWORD extra = 0) {
  return {x, y, cx, 10, 0xFFFF, WS_CHILD | WS_VISIBLE | extra, "Static", text, {}};
}

// "Switch Document": the list of open documents (102), OK and Cancel.
px::DialogDescription docManagerDialog() {
  px::DialogDescription d;
  d.style = kDialogStyle | DS_SETFONT;
  d.x = 40;
  d.y = 30;
  d.cx = 180;
  d.cy = 104;
  d.caption = "Switch Document";
  d.pointSize = kDialogPointSize;
  d.faceName = kDialogFace;
  d.items = {
      {8, 8, 116, 88, 102, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_BORDER | LBS_NOTIFY, "ZV_ListBox", "", {}},
      button(132, 8, IDOK, "OK", BS_DEFPUSHBUTTON | WS_GROUP),
      button(132, 28, IDCANCEL, "Cancel"),
  };
  return d;
}

// The About box: the program's icon and name, and OK.
px::DialogDescription aboutDialog() {
  px::DialogDescription d;
  d.style = kDialogStyle | DS_SETFONT;
  d.x = 40;
  d.y = 30;
  d.cx = 160;
  d.cy = 72;
  d.caption = "About PX-4100 Recorder";
  d.pointSize = kDialogPointSize;
  d.faceName = kDialogFace;
  d.items = {
      {10, 10, 20, 20, 0xFFFF, WS_CHILD | WS_VISIBLE | SS_ICON, "Static", kAppIconName, {}},
      label(40, 12, 110, "PX-4100 Recorder"),
      label(40, 24, 110, "Version 1.0"),
      button(60, 50, IDOK, "OK", BS_DEFPUSHBUTTON | WS_GROUP),
  };
  return d;
}

}  // namespace

void addRecorderDialogs(px::ResourceTable& table) {
  table.addDialog(kDocManagerDialogName, docManagerDialog());
  table.addDialog(kAboutDialogName, aboutDialog());
}

}  // namespace wavedeck
