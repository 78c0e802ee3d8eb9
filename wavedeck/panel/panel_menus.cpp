// The panel's two popups: the File popup (menu 500) with its Window submenu, and the system
// popup (menu 501).
#include "wavedeck/panel/front_panel.h"
#include "wavedeck/panel/panel_internal.h"

#include "wavedeck/command_ids.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/program.h"

#include "platform/kernel/resources.h"
#include "platform/kernel/strings.h"
#include "platform/user/menus/menus.h"

#include <algorithm>
#include <initializer_list>
#include <string>

namespace wavedeck {

namespace panel_detail {

// Fills a zeroed buffer of DOCUMENT_PATH_CHARS with the document's title, turns it to capitals in
// place with AnsiUpper and returns a copy as a std::string; the Window entries, the Update item
// and the panel's title field all use it.
std::string panelTitle(int index) {
  char title[DOCUMENT_PATH_CHARS] = {};
  GetDocumentTitle(index, title, sizeof title);
  AnsiUpper(title);
  return title;
}

}  // namespace panel_detail

using namespace panel_detail;

namespace {

constexpr UINT IDS_WINDOW = 1056;
constexpr UINT IDS_WINDOW_ENTRY = 1026;   // "&%d %s"
constexpr UINT IDS_MORE_FILES = 1057;     // "&More Files..."
constexpr UINT IDS_UPDATE = 1112;         // "&Update %s"
constexpr UINT IDS_SAVE_COPY_AS = 1113;   // "S&ave Copy As"

// The Window submenu lists at most this many documents, numbered 1 to 9, with command ids
// CMD_WINDOW_FIRST to CMD_WINDOW_FIRST + 8.
constexpr int kWindowEntries = 9;

// Formats IDS_WINDOW_ENTRY with the 1-based number and the capitalised title; the 16 extra
// characters leave room for the number and the rest of the pattern.
std::string windowEntry(int number, int index) {
  char text[DOCUMENT_PATH_CHARS + 16];
  wsprintf(text, RecorderString(IDS_WINDOW_ENTRY).c_str(), number, panelTitle(index).c_str());
  return text;
}

void greyItems(HMENU menu, std::initializer_list<UINT> ids) {
  for (UINT id : ids) EnableMenuItem(menu, id, MF_BYCOMMAND | MF_GRAYED);
}

// Builds one entry per document in open order, up to nine, and checks the current document's
// entry. Position k gets command CMD_WINDOW_FIRST + k. Returns 0 when CreatePopupMenu fails, and
// the caller then adds no submenu.
HMENU windowSubmenu() {
  const OpenOrder& order = openOrder();
  HMENU popup = CreatePopupMenu();
  if (!popup) return 0;
  const int shown = std::min<int>(order.count, kWindowEntries);
  bool currentShown = false;
  for (int k = 0; k < shown; ++k) {
    const int index = order.order[k];
    const bool current = index == order.current;
    currentShown = currentShown || current;
    AppendMenu(popup, MF_STRING | (current ? MF_CHECKED : 0), CMD_WINDOW_FIRST + k, windowEntry(k + 1, index).c_str());
  }
  // With more than nine documents open and the current one not among the first nine, entry 9 is
  // relabelled with the current document and checked but keeps its id CMD_WINDOW_FIRST + 8. For
  // example, with 12 open and the current one at position 11, entry 9 shows that title. More Files
  // then leads to CMD_DOCMANAGER.
  if (order.count > kWindowEntries) {
    if (!currentShown) {
      const UINT last = CMD_WINDOW_FIRST + kWindowEntries - 1;
      ModifyMenu(popup, last, MF_BYCOMMAND | MF_STRING | MF_CHECKED, last,
                 windowEntry(kWindowEntries, order.current).c_str());
    }
    AppendMenu(popup, MF_STRING, CMD_DOCMANAGER, RecorderString(IDS_MORE_FILES).c_str());
  }
  return popup;
}

}  // namespace

// Each early return means only one case applies. With no current document, six items are greyed. A
// MIDI document greys Save, Save As and Copy. An embedded wave document renames Save to "Update
// <TITLE>" and Save As to Save Copy As.
void BuildPanelFileMenu(HMENU menu) {
  const Document* doc = currentDocument();
  if (openDocumentCount() > 0) {
    if (HMENU popup = windowSubmenu())
      AppendMenu(menu, MF_POPUP, static_cast<UINT>(popup), RecorderString(IDS_WINDOW).c_str());
  }
  if (!doc) {
    greyItems(menu, {CMD_CLOSE, CMD_CLOSE_ALL, CMD_SAVE, CMD_SAVE_AS, CMD_COPY, CMD_FILE_INFORMATION});
    return;
  }
  if (doc->kind == DOC_MIDI) {
    greyItems(menu, {CMD_SAVE, CMD_SAVE_AS, CMD_COPY});
    return;
  }
  if (doc->isEmbedded) {
    char update[DOCUMENT_PATH_CHARS + 16];
    wsprintf(update, RecorderString(IDS_UPDATE).c_str(), panelTitle(currentDocumentIndex()).c_str());
    ModifyMenu(menu, CMD_SAVE, MF_BYCOMMAND | MF_STRING, CMD_SAVE, update);
    ModifyMenu(menu, CMD_SAVE_AS, MF_BYCOMMAND | MF_STRING, CMD_SAVE_AS, RecorderString(IDS_SAVE_COPY_AS).c_str());
  }
}

void TrackPanelPopup(HWND window, POINT point, int button) {
  if (button != BTN_FILE_POPUP && button != BTN_SYSTEM_POPUP) return;
  const bool file = button == BTN_FILE_POPUP;
  // Only the two popup buttons get here. The menu resource's first submenu is shown at the press's
  // x and at a fixed y for each popup, converted to screen coordinates.
  HMENU menu = LoadMenu(program().instance, MAKEINTRESOURCE(file ? kFilePopupMenuId : kSystemPopupMenuId));
  if (!menu) return;
  HMENU popup = GetSubMenu(menu, 0);
  if (popup) {
    if (file) BuildPanelFileMenu(popup);
    else EnableMenuItem(popup, CMD_SC_RESTORE, MF_BYCOMMAND | MF_GRAYED);
    POINT at = {point.x, file ? kFilePopupY : kSystemPopupY};
    ClientToScreen(window, &at);
    if (program().hosted) SetFocus(window);
    TrackPopupMenu(popup, TPM_LEFTBUTTON, at.x, at.y, 0, window, nullptr);
  }
  // Destroying the loaded menu also destroys the submenu that was shown. This is safe here because
  // TrackPopupMenu has already returned and sent any chosen command to `window`.
  DestroyMenu(menu);
}

}  // namespace wavedeck
