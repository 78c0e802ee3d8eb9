// The player's strings, menus, accelerators and the About boxes.
#include "discdeck/app/resources.h"

#include "platform/kernel/accelerators.h"
#include "platform/kernel/dialogtemplate.h"
#include "platform/kernel/menutemplate.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/menus/menus.h"
#include "platform/user/winuser.h"

namespace discdeck {

namespace {

using px::menuItem;
using px::menuPopup;
using px::menuSeparator;

// Builds the one-popup system menu for either mode: the hosted menu leaves out Recorder (311) and
// labels About (305) differently; the ids are the ones onCommand and the F1 help table switch on.
px::MenuDescription panelMenu(bool hosted) {
  std::vector<px::MenuItemDescription> items = {
      menuItem("&Restore", 309, MF_GRAYED),
      menuItem("&Move", 306),
      menuItem("Mi&nimize", 308),
      menuItem("&Close\tAlt+F4", 307),
      menuItem("S&witch To...\tCtrl+Esc", 310),
      menuSeparator(),
      menuItem("Edit &Titles...", 300),
      menuItem("Edit &Program...", 301),
      menuItem("Edit &Database...", 302),
      menuSeparator(),
  };
  if (!hosted) {
    items.push_back(menuItem("R&ecorder", 311));
    items.push_back(menuSeparator());
  }
  px::MenuItemDescription helpPopup = menuPopup("&Help", {
                                                             menuItem("&Contents\tF1", 314),
                                                             menuItem("&Search for Help on...", 315),
                                                             menuItem("&How to use Help\tShift+F10", 316),
                                                         });
  helpPopup.id = 313;
  items.push_back(helpPopup);
  // Hosted, the About item carries the suite's label rather than the player's.
  items.push_back(menuItem(hosted ? "&About PX-4100..." : "&About CD Player...", 305));
  // A single top-level popup wraps all items, which the window code takes as submenu 0.
  return {{menuPopup("&System", items)}};
}

// Every About box uses this style; DS_SETFONT makes the pointSize and faceName set below apply.
constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;

px::DialogItemDescription centredLine(short y, const char* text) {
  return {10, y, 150, 10, 0xFFFF, WS_CHILD | WS_VISIBLE | SS_CENTER, "Static", text, {}};
}

// Both About boxes share this layout; hosted selects the shorter caption, the shorter first line
// and the hosted icon name, so both icon names must exist in the table the icons are added to.
px::DialogDescription aboutDialog(bool hosted) {
  px::DialogDescription d;
  d.style = kDialogStyle;
  d.x = 40;
  d.y = 30;
  d.cx = 170;
  d.cy = 96;
  d.caption = hosted ? "About PX-4100" : "About PX-4100 CD Player";
  d.pointSize = 8;
  d.faceName = "Helv";
  d.items = {
      {75, 6, 20, 20, 0xFFFF, WS_CHILD | WS_VISIBLE | SS_ICON, "Static", hosted ? kHostedIconName : kAppIconName, {}},
      centredLine(32, hosted ? "PX-4100" : "PX-4100 CD Player"),
      centredLine(44, "Version 1.0"),
      centredLine(56, "An audio CD player of the PX-4100 suite"),
      {65, 74, 40, 14, IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, "Button", "OK", {}},
  };
  return d;
}

}  // namespace

// Texts are read by id through LoadString: the ones with %s get their path from
// ShowPlayerMessageWith, 1036 and 1037 are the programs startProgram runs, and 1039, 1041 and 1042
// are the settings section and its two keys.
void addPlayerStrings(px::ResourceTable& table) {
  table.addStrings({
      {1000, "zvCDPlayer"},
      {1001, "Unknown MCI error."},
      {1002, "Cannot execute. Possibly because there is not enough memory, please close other applications."},
      {1004, "File error"},
      {1005, "Cannot find database file."},
      {1007, "CD.DB"},
      {1008, "Untitled"},
      {1009, "CD.TMP"},
      {1010, "CD.BAK"},
      {1011, "If you continue, the data will not be saved."},
      {1012, "Memory low. Please close other applications to free up system resources."},
      {1013, "discdeck"},
      {1014, "Edit program cannot exceed 100 tracks or 100 minutes."},
      {1015, "Cannot delete CD data, eject CD from drive."},
      {1016, "No CD in the database file."},
      {1019, "cdplayer"},
      {1032, "PX-4100 CD Player"},
      {1034, "No Disc"},
      {1035, "PX-4100.HLP"},
      {1036, "wavedeck"},
      {1037, "PXMIXER.EXE"},
      {1038, "Cannot execute this file."},
      {1039, "CD Player"},
      {1040, "PX-4100.INI"},
      {1041, "StopFrame"},
      {1042, "StartFrame"},
      {1045, "Please finish the program entry first."},
      {1046, "Cannot eject. Possibly because there is no disc or no CD-ROM drive."},
      {1047, "The specified track does not exist."},
      {1048, "This track is either data track or damaged. Try another track."},
      {1049, "No program list."},
      {1050, "The titles of this disc could not be saved in the database. The disk may be full."},
      {1051, "The program of this disc could not be saved in the database. The disk may be full."},
      {1052, "The disc database was damaged and has been repaired. The damaged file was kept as %s."},
      {1053, "The disc database was damaged and has been replaced."},
      {1054, "The disc database %s cannot be written to; it may be read-only. The changes were not saved."},
      {1055, "The disc database %s is a folder, not a file. Titles and programs cannot be saved."},
      {1056, "The disc database could not be tidied up and was kept as it is; nothing stored in it was lost."},
      {1057, "The deletion of this disc could not be saved in the database. The disk may be full."},
      {1058, "The disc database %s could not be made. Titles and programs cannot be saved."},
      {1059, "The CD player's settings were not written to %s; the file was left as it was."},
      {1060, "The disc database %s is damaged and could not be set aside, so it was left as it is. Titles and programs found in it may be incomplete."},
      {1061, "The disc database could not be made from its backup %s, which was left as it is. Titles and programs cannot be saved."},
  });
}

// Both menu variants are stored so the window can swap to the hosted one when told; the
// accelerators map Alt+F4 to 307, the same id as the menu's Close item, and Alt+Space to 317.
void addPlayerMenus(px::ResourceTable& table) {
  table.addMenu(kMenuName, panelMenu(false));
  table.addMenu(kHostedMenuName, panelMenu(true));
  table.addAccelerators(kAcceleratorName, {
                                              {FVIRTKEY | FALT, VK_F4, 307},
                                              {FVIRTKEY | FALT, VK_SPACE, 317},
                                          });
}

// The About boxes under their two names, then the database editing dialogs, all go into the same
// table.
void addPlayerDialogs(px::ResourceTable& table) {
  table.addDialog(kAboutDialogName, aboutDialog(false));
  table.addDialog(kAboutHostedDialogName, aboutDialog(true));
  addDatabaseDialogs(table);
}

}  // namespace discdeck
