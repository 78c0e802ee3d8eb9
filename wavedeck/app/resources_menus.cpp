// Menus and accelerators of the recorder.
#include "wavedeck/app/resources.h"

#include "platform/user/winuser.h"

namespace wavedeck {

namespace {

using px::menuItem;
using px::menuPopup;
using px::menuSeparator;

// Menu 500: the panel's File popup. The "Window" submenu is appended while the program runs.
px::MenuDescription panelFileMenu() {
  // Labels put an & before their mnemonic letter and a tab before the shortcut text, which is only
  // shown; the keys themselves come from acceleratorTable. Copy sends 2030, the same id as the
  // edit view's Copy and the Ctrl+C and Ctrl+Insert accelerators, so all of them reach one
  // command.
  return {{menuPopup("&File", {
                                  menuItem("&New...", 1010),
                                  menuItem("&Open...\tCtrl+O", 1020),
                                  menuItem("&Close", 1030),
                                  menuItem("C&lose All", 1031),
                                  menuItem("&Save\tCtrl+S", 1040),
                                  menuItem("Save &As...", 1050),
                                  menuSeparator(),
                                  menuItem("File &Information...", 1076),
                                  menuItem("Pr&eferences...", 1073),
                                  menuSeparator(),
                                  menuItem("Co&py\tCtrl+C", 2030),
                              })}};
}

// Menu 501: the panel's system popup.
px::MenuDescription panelSystemMenu() {
  // Restore starts greyed (MF_GRAYED). Of the shortcut texts here only Shift+F10 has a matching
  // entry in acceleratorTable; Alt+F4 and Ctrl+Esc appear in no entry there. Help is a nested
  // popup, so its three items sit one level below the others.
  return {{menuPopup("&System", {
                                    menuItem("&Restore", 61728, MF_GRAYED),
                                    menuItem("&Move", 61456),
                                    menuItem("M&inimize", 61472),
                                    menuItem("&Close\tAlt+F4", 61536),
                                    menuItem("S&witch to...\tCtrl+Esc", 1075),
                                    menuSeparator(),
                                    menuItem("CD &Player", 1080),
                                    menuItem("Mi&xer", 1081),
                                    menuSeparator(),
                                    menuPopup("&Help", {
                                                           menuItem("&Contents\tF1", 1100),
                                                           menuItem("&Search for Help on...", 1101),
                                                           menuItem("&How to use Help\tShift+F10", 1102),
                                                       }),
                                    menuItem("&About Recorder...", 1070),
                                })}};
}

// Built as a single popup item rather than a whole menu, so editViewMenu can place it first of
// three top-level popups. It differs from the panel's File popup: it has Restore (1077), it has no
// Copy, and Preferences takes P as its mnemonic.
px::MenuItemDescription editViewFilePopup() {
  return menuPopup("&File", {
                                menuItem("&New...", 1010),
                                menuItem("&Open...\tCtrl+O", 1020),
                                menuItem("&Restore", 1077),
                                menuItem("&Close", 1030),
                                menuItem("C&lose All", 1031),
                                menuItem("&Save\tCtrl+S", 1040),
                                menuItem("Save &As...", 1050),
                                menuSeparator(),
                                menuItem("File &Information...", 1076),
                                menuItem("&Preferences...", 1073),
                            });
}

// The Paste popup must stay at position 4 of the Edit popup.
px::MenuItemDescription editViewEditPopup() {
  // Positions count separators and start at 0: Undo 0, separator 1, Cut 2, Copy 3, Paste 4, so
  // adding or removing any item above Paste breaks the position rule. The Paste submenu lists ids
  // 2041, 2042, 2044, 2043, and users see the menu order, not the id order. &Mix here (2044) and
  // Mix... further down (2090) are separate commands.
  return menuPopup("&Edit", {
                                menuItem("&Undo\tCtrl+Z", 2010),
                                menuSeparator(),
                                menuItem("Cu&t\tCtrl+X", 2020),
                                menuItem("&Copy\tCtrl+C", 2030),
                                menuPopup("&Paste", {
                                                        menuItem("&Insert\tCtrl+V", 2041),
                                                        menuItem("&Replace", 2042),
                                                        menuItem("&Mix", 2044),
                                                        menuItem("&Fill", 2043),
                                                    }),
                                menuItem("C&lear\tDel", 2050),
                                menuSeparator(),
                                menuItem("M&ute", 2060),
                                menuItem("&Retain", 2070),
                                menuItem("Trim Si&lence", 2075),
                                menuItem("&Insert Silence...", 2080),
                                menuSeparator(),
                                menuItem("Mer&ge...", 2100),
                                menuItem("&Split", 2110),
                                menuItem("&Mix...", 2090),
                                menuItem("Cross &Fade...", 2120),
                                menuSeparator(),
                                menuItem("Select &All", 2150),
                                menuItem("Select &None", 2160),
                                menuSeparator(),
                                menuItem("Con&vert To...", 2130),
                            });
}

// The third top-level popup, at position 2 of the edit view's menu, with T as its mnemonic. Its
// ids follow no menu order; Echo is 3100 and the four items after it take 3101 to 3104 in turn.
px::MenuItemDescription editViewEffectPopup() {
  return menuPopup("Effec&t", {
                                  menuItem("&Amplify...", 3020),
                                  menuItem("Fa&de...", 3030),
                                  menuItem("&Reverse", 3010),
                                  menuItem("&Inverse", 3040),
                                  menuItem("&DC Offset...", 3050),
                                  menuItem("Pit&ch...", 3060),
                                  menuItem("&Speed...", 3080),
                                  menuItem("Remove &Noise...", 3130),
                                  menuItem("&Pan...", 3110),
                                  menuSeparator(),
                                  menuItem("&Echo...", 3100),
                                  menuItem("&Long Echo", 3101),
                                  menuItem("L&ong Repeat", 3102),
                                  menuItem("R&esonance", 3103),
                                  menuItem("S&tadium", 3104),
                              });
}

// Menu WAVEDECK: the edit view's menu buttons track these popups by position.
px::MenuDescription editViewMenu() { return {{editViewFilePopup(), editViewEditPopup(), editViewEffectPopup()}}; }

// Accelerator table 1 (all virtual keys).
const std::vector<px::AcceleratorEntry>& acceleratorTable() {
  // A function-local static, built once on the first call and kept until the program ends. Several
  // keys share a command: Ctrl+C and Ctrl+Insert send 2030, Ctrl+V and Shift+Insert 2041, Ctrl+X
  // and Shift+Delete 2020, Ctrl+Z and Alt+Backspace 2010. Alt+F, Alt+E and Alt+T use the mnemonic
  // letters of the edit view's three popups but send their own ids, 4000 to 4002.
  static const std::vector<px::AcceleratorEntry> table = {
      {FVIRTKEY | FCONTROL, 'O', 1020},
      {FVIRTKEY | FCONTROL, 'S', 1040},
      {FVIRTKEY | FCONTROL, 'Q', 1060},
      {FVIRTKEY | FCONTROL, VK_INSERT, 2030},
      {FVIRTKEY | FCONTROL, 'C', 2030},
      {FVIRTKEY | FSHIFT, VK_INSERT, 2041},
      {FVIRTKEY | FCONTROL, 'V', 2041},
      {FVIRTKEY, VK_DELETE, 2050},
      {FVIRTKEY | FCONTROL, 'X', 2020},
      {FVIRTKEY | FSHIFT, VK_DELETE, 2020},
      {FVIRTKEY | FALT, VK_BACK, 2010},
      {FVIRTKEY | FCONTROL, 'Z', 2010},
      {FVIRTKEY | FALT, VK_SPACE, 5000},
      {FVIRTKEY | FALT, 'F', 4000},
      {FVIRTKEY | FALT, 'E', 4001},
      {FVIRTKEY | FALT, 'T', 4002},
      {FVIRTKEY | FALT, 'W', 4003},
      {FVIRTKEY | FSHIFT, VK_F10, 1102},
      {FVIRTKEY, VK_ADD, 4004},
      {FVIRTKEY, VK_SUBTRACT, 4005},
      {FVIRTKEY, VK_LEFT, 4006},
      {FVIRTKEY, VK_RIGHT, 4007},
  };
  // Every call returns a reference to that same vector.
  return table;
}

}  // namespace

// The two panel popups are added under the numeric ids IDR_PANEL_FILE_MENU and
// IDR_PANEL_SYSTEM_MENU, and the edit view's menu under the name kEditViewMenuName; each
// description is built fresh for this call.
void addRecorderMenus(px::ResourceTable& table) {
  table.addMenu(IDR_PANEL_FILE_MENU, panelFileMenu());
  table.addMenu(IDR_PANEL_SYSTEM_MENU, panelSystemMenu());
  table.addMenu(kEditViewMenuName, editViewMenu());
}

// The table goes in under IDR_ACCELERATORS, and addAccelerators is given the static vector that
// acceleratorTable keeps.
void addRecorderAccelerators(px::ResourceTable& table) { table.addAccelerators(IDR_ACCELERATORS, acceleratorTable()); }

}  // namespace wavedeck
