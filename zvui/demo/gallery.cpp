/*
 * Registers the ZVGALLERY module, whose entry point registers the library's classes, runs the
 * modal GALLERY dialog and unregisters the classes once it closes. The dialog template carries
 * only style, size and caption. At WM_INITDIALOG every child is created from the kControls table,
 * the lists, radio, spin and slider get starting values, and the dialog collapses to the part
 * above and left of the marker static. After that, commands toggle the options area, open the
 * message box or end the dialog, and each step of interest is written to the event log for scripts
 * to read.
 */
#include "zvui/demo/gallery.h"

#include "zvui/zvui.h"

#include "platform/core/eventlog.h"
#include "platform/core/machine.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/dialogtemplate.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/resources.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/paint.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace zvui {

namespace {

// The 4x4 static whose text keeps the dialog's full size while it is collapsed.
constexpr int kMarkerId = 121;
constexpr int kDialogX = 10;
constexpr int kDialogY = 10;
// Window size in pixels set at init; it replaces the size the template gives the dialog.
constexpr int kDialogWidth = 600;
constexpr int kDialogHeight = 400;

// One row that initGallery turns into a child window: class, text, style added to WS_CHILD |
// WS_VISIBLE, client position and size, and control id.
struct GalleryControl {
  const char* className;
  const char* text;
  DWORD style;
  int x;
  int y;
  int cx;
  int cy;
  int id;
};

// In client pixels. The marker's corner (444, 234) closes the part shown while collapsed.
const std::vector<GalleryControl> kControls = {
    {"ZV_Static", "The library's controls", 0, 16, 10, 300, 16, 101},
    {"ZV_Group", "Mode", 0, 16, 34, 150, 80, 102},
    {"ZV_Radio", "Play", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 28, 56, 120, 16, 103},
    {"ZV_Radio", "Record", BS_AUTORADIOBUTTON, 28, 80, 120, 16, 104},
    {"ZV_Check", "Loop", BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, 16, 124, 120, 16, 105},
    {"ZV_Edit", "5", WS_BORDER | WS_TABSTOP | WS_GROUP, 190, 40, 60, 20, kGalleryBuddyId},
    {"ZVSpinButton", "", 0x83, 254, 40, 11, 20, kGallerySpinId},
    {"ZV_ListBox", "", WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | WS_TABSTOP, 190, 80, 120, 60, 108},
    {"ZV_ComboBox", "", CBS_DROPDOWN | WS_TABSTOP, 190, 156, 120, 100, 109},
    {"ZVIconButton", "Latch", 0x08 | 0x02, 16, 150, 80, 28, 110},
    {"ZVSlider", "", 0x20 | 0x1000 | 0x0500, 16, 196, 294, 26, 111},
    {"Button", "Options >>", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 330, 40, 100, 24, kGalleryOptionsId},
    {"Button", "&Message...", BS_PUSHBUTTON | WS_TABSTOP, 330, 72, 100, 24, kGalleryMessageId},
    {"Button", "Close", BS_DEFPUSHBUTTON | WS_TABSTOP, 330, 104, 100, 24, IDOK},
    {"Static", "", 0x0004, 440, 230, 4, 4, kMarkerId},
    {"ZV_Group", "Options", 0, 16, 250, 420, 100, 130},
    {"ZV_Check", "Normalize", BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, 30, 276, 150, 16, 131},
    {"ZV_Edit", "44100", WS_BORDER | WS_TABSTOP, 460, 40, 100, 20, 132},
};

// Logs each control's screen rectangle in table order, so a script can find a control by id
// without knowing the dialog's position.
void logControls(HWND dialog) {
  for (const GalleryControl& c : kControls) {
    RECT r;
    GetWindowRect(GetDlgItem(dialog, c.id), &r);
    px::eventLog().add("gallery.control", {{"id", c.id}, {"left", r.left}, {"top", r.top}, {"right", r.right},
                                           {"bottom", r.bottom}});
  }
}

// The combo's edit text is set to "44100", which is one of the items just added.
void fillLists(HWND dialog) {
  for (const char* item : {"Wave", "MIDI", "CD audio", "Line in"})
    SendDlgItemMessage(dialog, 108, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  for (const char* item : {"22050", "44100", "48000"})
    SendDlgItemMessage(dialog, 109, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  SetDlgItemText(dialog, 109, "44100");
}

void initGallery(HWND dialog) {
  // Moves and resizes the dialog before any child exists, so the collapse below measures against
  // this size.
  SetWindowPos(dialog, 0, kDialogX, kDialogY, kDialogWidth, kDialogHeight, SWP_NOZORDER);
  // The dialog's instance is given to every child it creates.
  const HINSTANCE instance = GetWindowWord(dialog, GWW_HINSTANCE);
  for (const GalleryControl& c : kControls)
    CreateWindow(c.className, c.text, WS_CHILD | WS_VISIBLE | c.style, c.x, c.y, c.cx, c.cy, dialog,
                 static_cast<HMENU>(c.id), instance, nullptr);
  fillLists(dialog);
  // Play starts checked. Record, the next radio of the same WS_GROUP, starts clear.
  SendDlgItemMessage(dialog, 103, BM_SETCHECK, 1, 0);
  // Spin range 0 to 100. The long packs 5 in its low word, which matches the buddy edit's text
  // "5", and the buddy's id in its high word.
  SETSPINBUTTONATTR(GetDlgItem(dialog, kGallerySpinId), 0, 100, MAKELONG(5, kGalleryBuddyId));
  SETSLIDERPOS(GetDlgItem(dialog, 111), 0, 40, 0);
  const HWND marker = GetDlgItem(dialog, kMarkerId);
  SAVEWINDOWSIZETOSTATICTEXT(dialog, marker);
  // Starts collapsed. This disables the children right of or below the marker, shrinks the dialog
  // to the marker's corner and puts ">>" on the options button.
  EXPANDDIALOGBOX(FALSE, dialog, marker, GetDlgItem(dialog, kGalleryOptionsId));
  logControls(dialog);
}

// Reads the state from the button caption: collapsing leaves ">>" at its end, expanding replaces
// it with a leading "<<". For example, "Options >>" expands to "<<Options ".
void toggleOptions(HWND dialog) {
  char caption[32] = {};
  GetDlgItemText(dialog, kGalleryOptionsId, caption, sizeof caption);
  const bool collapsed = std::strstr(caption, ">>") != nullptr;
  EXPANDDIALOGBOX(collapsed ? TRUE : FALSE, dialog, GetDlgItem(dialog, kMarkerId), GetDlgItem(dialog, kGalleryOptionsId));
  px::eventLog().add("gallery.options", {{"expanded", collapsed ? 1 : 0}});
}

// The caller's record of the library's message box.
void showMessage(HWND dialog) {
  // The record is zero-filled, so every byte this caller does not write stays 0.
  std::array<BYTE, 562> record{};
  record[2] = 64;  // asterisk
  record[4] = 1;   // OK and Cancel
  std::strcpy(reinterpret_cast<char*>(record.data() + 6), "Gallery");
  std::strcpy(reinterpret_cast<char*>(record.data() + 42), "The library's message box: a text beside its icon.");
  record[300] = 0xFF;  // no second text
  record[301] = 0xFF;
  // The returned answer is only logged; the dialog stays open.
  const int answer = ZV_SHOWMESSAGE(0, dialog, record.data());
  px::eventLog().add("gallery.message", {{"answer", answer}});
}

// Runs for every WM_COMMAND after the handlers above and compares the whole wParam with the id.
void logCommand(HWND dialog, WPARAM id, LPARAM lParam) {
  if (id == kGalleryBuddyId && HIWORD(lParam) == EN_CHANGE) {
    char text[16] = {};
    GetDlgItemText(dialog, kGalleryBuddyId, text, sizeof text);
    px::eventLog().add("gallery.buddy", {{"text", std::string(text)}});
  }
  if ((id == 103 || id == 104) && HIWORD(lParam) == BN_CLICKED)
    px::eventLog().add("gallery.radio", {{"id", static_cast<int>(id)},
                                         {"checked", static_cast<int>(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0))}});
}

// Every static-colour request gets a light grey background and the stock light grey brush. For
// WM_COMMAND, the whole wParam must equal the id, so these branches need a notification code of 0
// in it.
BOOL galleryProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: initGallery(dialog); return TRUE;
    case WM_CTLCOLOR:
      SetBkColor(static_cast<HDC>(wParam), RGB(192, 192, 192));
      return static_cast<BOOL>(GetStockObject(LTGRAY_BRUSH));
    case WM_COMMAND:
      if (wParam == kGalleryOptionsId) toggleOptions(dialog);
      if (wParam == kGalleryMessageId) showMessage(dialog);
      // The pressed id becomes DialogBox's result.
      if (wParam == IDOK || wParam == IDCANCEL) EndDialog(dialog, static_cast<int>(wParam));
      logCommand(dialog, wParam, lParam);
      return TRUE;
    default: return FALSE;
  }
}

int galleryMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  // If class registration fails, the module exits with 1 and never shows the dialog.
  if (!UIREGISTER(instance)) return 1;
  DialogBox(instance, "GALLERY", 0, galleryProc);
  UIUNREGISTER(instance);
  return 0;
}

// The template holds no controls, only the dialog frame; initGallery creates all of them.
std::shared_ptr<const px::ResourceTable> galleryResources() {
  auto table = std::make_shared<px::ResourceTable>();
  px::DialogDescription d;
  d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
  d.cx = 300;
  d.cy = 200;
  d.caption = "ZVUI Gallery";
  table->addDialog("GALLERY", d);
  return table;
}

}  // namespace

// Declares the ZVUI import so the library's classes are available to galleryMain.
void registerGalleryModule() {
  px::ModuleDescription d;
  d.name = kGalleryModuleName;
  d.fileName = "ZVGALLERY.EXE";
  d.winMain = galleryMain;
  d.imports = {"ZVUI"};
  d.resources = galleryResources();
  px::registerModule(std::move(d));
}

}  // namespace zvui
