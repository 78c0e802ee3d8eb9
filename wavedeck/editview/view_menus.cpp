// The view's menu bar "ProMenu": four hot spots that open the File, Edit and Effect popups of
// menu WAVEDECK and a Window popup of the open documents, each prepared for the current state.
#include "wavedeck/editview/edit_view.h"
#include "wavedeck/editview/view_internal.h"

#include "wavedeck/commands/command_table.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/ole/ole_server.h"
#include "wavedeck/program.h"
#include "wavedeck/store/wave_store.h"
#include "wavedeck/undo/undo.h"

#include "platform/gdi/gdi.h"
#include "platform/kernel/strings.h"
#include "platform/user/clipboard/clipboard.h"
#include "platform/user/menus/menus.h"
#include "platform/user/paint.h"
#include "platform/user/winuser.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <string>

namespace wavedeck {

using namespace editview_detail;

namespace {

// Resource menu that LoadMenu reads again for every popup, so changes made by a setup function
// last only for that one showing.
constexpr char kViewMenuResourceName[] = "Wavedeck";
constexpr UINT kIdsWindowEntry = 1026;  // "&%d %s"
constexpr UINT kIdsMoreFiles = 1057;    // "&More Files..."
constexpr UINT kIdsUpdate = 1112;        // "&Update %s"
constexpr UINT kIdsSaveCopyAs = 1113;  // "S&ave Copy As"
// Position of the Paste sub-menu inside the Edit popup. It is used both to record pasteMenu and to
// grey Paste by position.
constexpr int kPasteMenuPosition = 4;
// At most nine documents are listed. With more, a More Files entry follows and the current
// document may take the ninth place.
constexpr int kWindowMenuEntries = 9;
// Popup top in ProMenu client coordinates, converted to screen coordinates once on the press.
constexpr int kMenuPopupY = 18;

// Spot numbers index kViewMenuHotSpots. For File, Edit and Effect they are also the sub-menu
// positions in menu WAVEDECK.
enum MenuSpot : int { SPOT_FILE = 0, SPOT_EDIT = 1, SPOT_EFFECT = 2, SPOT_WINDOW = 3 };

void greyMenuItems(HMENU menu, std::initializer_list<UINT> ids) {
  for (UINT id : ids) EnableMenuItem(menu, id, MF_BYCOMMAND | MF_GRAYED);
}

// The first hot spot that contains the point wins; -1 when none does.
int menuSpotAt(POINT point) {
  for (std::size_t i = 0; i < kViewMenuHotSpots.size(); ++i)
    if (PtInRect(&kViewMenuHotSpots[i], point)) return static_cast<int>(i);
  return -1;
}

// Entry text "&n name" with the document's name lower-cased.
std::string windowMenuEntry(int number, int index) {
  char title[DOCUMENT_PATH_CHARS] = {};
  GetDocumentTitle(index, title, sizeof title);
  const std::string name = lowerCased(title);
  // Room for the name plus the entry number and its prefix.
  char text[DOCUMENT_PATH_CHARS + 16] = {};
  wsprintf(text, RecorderString(kIdsWindowEntry).c_str(), number, name.c_str());
  return text;
}

// When the clipboard cannot be opened, for example while another window holds it, this answers
// false and Paste is greyed.
bool clipboardHoldsWave() {
  if (!OpenClipboard(program().mainWindow)) return false;
  const bool holds = IsClipboardFormatAvailable(CF_WAVE) != FALSE;
  CloseClipboard();
  return holds;
}

// Shows sub-menu `position` of menu WAVEDECK, prepared by `setup`.
void trackResourcePopup(HWND owner, POINT point, int position, void (*setup)(HMENU)) {
  HMENU menu = LoadMenu(program().instance, kViewMenuResourceName);
  if (!menu) return;
  if (HMENU popup = GetSubMenu(menu, position)) {
    setup(popup);
    // pasteMenu is set only for Edit and only while the popup is tracked.
    if (position == SPOT_EDIT) editView().pasteMenu = GetSubMenu(popup, kPasteMenuPosition);
    TrackPopupMenu(popup, TPM_LEFTBUTTON, point.x, point.y, 0, owner, nullptr);
  }
  // Cleared even when GetSubMenu failed, so pasteMenu is nonzero only during tracking.
  editView().pasteMenu = 0;
  DestroyMenu(menu);
}

// Edit and Effect open with a current wave document, Window with any document, File always.
bool spotOpens(int spot) {
  // File needs no document because it offers commands that apply without one.
  if (spot == SPOT_FILE) return true;
  return spot == SPOT_WINDOW ? currentDocument() != nullptr : currentWave() != nullptr;
}

void trackSpot(HWND owner, POINT point, int spot) {
  switch (spot) {
    case SPOT_FILE: trackResourcePopup(owner, point, SPOT_FILE, SetupFileMenu); break;
    case SPOT_EDIT: trackResourcePopup(owner, point, SPOT_EDIT, SetupEditMenu); break;
    case SPOT_EFFECT: trackResourcePopup(owner, point, SPOT_EFFECT, SetupEffectMenu); break;
    case SPOT_WINDOW:
      // The Window popup is built from scratch, not loaded from the resource.
      if (HMENU popup = CreatePopupMenu()) {
        BuildWindowMenu(popup);
        TrackPopupMenu(popup, TPM_LEFTBUTTON, point.x, point.y, 0, owner, nullptr);
        DestroyMenu(popup);
      }
      break;
    default: break;
  }
}

// The next spot from `spot` by `by`, round the bar, whose popup opens now; `spot` itself when
// no other does.
int neighbourSpot(int spot, int by) {
  const int count = static_cast<int>(kViewMenuHotSpots.size());
  // Tries at most count-1 steps, so the spot itself is never tried and is returned only when no
  // other spot opens.
  for (int step = 1; step < count; ++step) {
    // The outer modulo keeps negative steps in range. For example, count 4, spot 0, by -1 gives
    // ((-1 % 4) + 4) % 4 = 3, the Window spot.
    const int next = ((spot + by * step) % count + count) % count;
    if (spotOpens(next)) return next;
  }
  return spot;
}

}  // namespace

void OnProMenuMouse(HWND window, UINT message, POINT point) {
  EditViewState& v = editView();
  // A press only records the spot; the popup opens on the release.
  if (message == WM_LBUTTONDOWN) {
    const int spot = menuSpotAt(point);
    if (spot < 0) return;
    SetCapture(window);
    v.menuCapture = TRUE;
    v.pressedSpot = spot;
    // The popup opens below the spot's left edge.
    v.popupPoint = POINT{kViewMenuHotSpots[static_cast<std::size_t>(spot)].left, kMenuPopupY};
    ClientToScreen(window, &v.popupPoint);
  } else if (message == WM_LBUTTONUP) {
    // A release without a recorded press on a spot is ignored.
    if (!v.menuCapture || v.pressedSpot < 0) return;
    ReleaseCapture();
    v.menuCapture = FALSE;
    const int spot = v.pressedSpot;
    v.pressedSpot = -1;
    // Without a document the Window popup never opens. The other spots are filtered by spotOpens
    // inside TrackProMenu.
    if (spot == SPOT_WINDOW && !currentDocument()) return;
    TrackProMenu(program().mainWindow, v.popupPoint, spot);
  }
}

// Left and Right in an open popup move to the spot beside it, as along a menu bar; the popup
// point moves with the spot.
void TrackProMenu(HWND owner, POINT point, int spot) {
  EditViewState& v = editView();
  // When the spot cannot open (Edit without a wave document), nothing is shown.
  while (spotOpens(spot)) {
    v.shownSpot = spot;
    // Cleared before tracking. OnProMenuNext sets it while the popup is open, and a nonzero value
    // after the popup closes means move to a neighbour.
    v.neighbourBy = 0;
    trackSpot(owner, point, spot);
    v.shownSpot = -1;
    if (v.neighbourBy == 0) return;
    const int next = neighbourSpot(spot, v.neighbourBy);
    // Shifts the popup by the difference of the left edges. For example, lefts 10 and 50 move x by
    // 40.
    point.x += kViewMenuHotSpots[static_cast<std::size_t>(next)].left -
               kViewMenuHotSpots[static_cast<std::size_t>(spot)].left;
    spot = next;
  }
}

LRESULT OnProMenuNext(WPARAM key) {
  EditViewState& v = editView();
  // Returns 1 only when a popup is shown and the key is Left or Right.
  if (v.shownSpot < 0 || (key != VK_LEFT && key != VK_RIGHT)) return 0;
  v.neighbourBy = key == VK_RIGHT ? 1 : -1;
  return 1;
}

void SetupFileMenu(HMENU menu) {
  const Document* doc = currentDocument();
  if (!doc) {
    greyMenuItems(menu, {CMD_CLOSE, CMD_CLOSE_ALL, CMD_SAVE, CMD_SAVE_AS, CMD_FILE_INFORMATION, CMD_RESTORE});
    return;
  }
  // MIDI documents cannot be saved or restored from this menu.
  if (doc->kind == DOC_MIDI) {
    greyMenuItems(menu, {CMD_SAVE, CMD_SAVE_AS, CMD_RESTORE});
    return;
  }
  // An embedded document's Save becomes Update with the client name, and Save As becomes Save Copy
  // As.
  if (doc->isEmbedded) {
    char update[DOCUMENT_PATH_CHARS + 16] = {};
    char client[DOCUMENT_PATH_CHARS] = {};
    GetEmbeddingClientDocument(currentDocumentIndex(), client, sizeof client);
    wsprintf(update, RecorderString(kIdsUpdate).c_str(), client);
    ModifyMenu(menu, CMD_SAVE, MF_BYCOMMAND | MF_STRING, CMD_SAVE, update);
    ModifyMenu(menu, CMD_SAVE_AS, MF_BYCOMMAND | MF_STRING, CMD_SAVE_AS, RecorderString(kIdsSaveCopyAs).c_str());
  }
  // Restore needs a saved file on disk: not embedded, modified, not new, with a non-empty path.
  const bool restorable = !doc->isEmbedded && doc->modified && !doc->isNew && doc->path[0] != 0;
  if (!restorable) greyMenuItems(menu, {CMD_RESTORE});
}

void SetupEditMenu(HMENU menu) {
  const Document* doc = currentWave();
  if (!doc) return;
  if (UndoOfferedFor(currentDocumentIndex())) {
    ModifyMenu(menu, CMD_UNDO, MF_BYCOMMAND | MF_STRING, CMD_UNDO, CurrentUndoState().menuText);
  } else {
    greyMenuItems(menu, {CMD_UNDO});
  }
  // A selStart of -1 means no selection, so commands that act on a selection are greyed.
  if (doc->selStart == -1) greyMenuItems(menu, {CMD_CUT, CMD_PASTE_FILL, CMD_CLEAR, CMD_MUTE, CMD_RETAIN, CMD_SELECT_NONE});
  // Greyed by position because Paste is a sub-menu with no command id of its own.
  if (!clipboardHoldsWave()) EnableMenuItem(menu, kPasteMenuPosition, MF_BYPOSITION | MF_GRAYED);
  // Mono buffers grey Split, all others grey Merge.
  if (WaveBufferFormat(doc->buffer).wf.nChannels == 1) greyMenuItems(menu, {CMD_SPLIT});
  else greyMenuItems(menu, {CMD_MERGE});
}

void SetupEffectMenu(HMENU menu) {
  const Document* doc = currentWave();
  // Pan is greyed only for a mono wave document; without one nothing is greyed.
  if (doc && WaveBufferFormat(doc->buffer).wf.nChannels == 1) greyMenuItems(menu, {CMD_PAN});
}

void BuildWindowMenu(HMENU menu) {
  EditViewState& v = editView();
  const OpenOrder& order = openOrder();
  // Entries are numbered 1..shown, with ids CMD_WINDOW_FIRST + k in open order.
  const int shown = std::min<int>(order.count, kWindowMenuEntries);
  for (int k = 0; k < shown; ++k) {
    const int index = order.order[k];
    AppendMenu(menu, MF_STRING | (index == order.current ? MF_CHECKED : 0), CMD_WINDOW_FIRST + k,
               windowMenuEntry(k + 1, index).c_str());
  }
  // 0 means no substitution. Otherwise it holds the open-order position of the current document
  // shown in the ninth place.
  v.substitute = 0;
  if (order.count <= kWindowMenuEntries) return;
  // For example, with 12 documents and the current one at order position 10, the ninth entry is
  // replaced by the current document (checked) and substitute becomes 10.
  const int currentAt = FindOrderIndex(order.current);
  if (currentAt >= kWindowMenuEntries) {
    const UINT ninth = CMD_WINDOW_FIRST + kWindowMenuEntries - 1;
    DeleteMenu(menu, ninth, MF_BYCOMMAND);
    AppendMenu(menu, MF_STRING | MF_CHECKED, ninth, windowMenuEntry(kWindowMenuEntries, order.current).c_str());
    v.substitute = currentAt;
  }
  AppendMenu(menu, MF_STRING, CMD_DOCMANAGER, RecorderString(kIdsMoreFiles).c_str());
}

int WindowMenuSubstitute() { return editView().substitute; }

LRESULT OnProMenuMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd, &paint);
      if (!dc) break;
      if (HDC source = CreateCompatibleDC(dc)) {
        // The bar is a copy of the background bitmap's area at kProMenuPlace, one row taller than
        // the place.
        const HGDIOBJ old = SelectObject(source, editView().background);
        BitBlt(dc, 0, 0, kProMenuPlace.width, kProMenuPlace.height + 1, source, kProMenuPlace.x, kProMenuPlace.y, SRCCOPY);
        SelectObject(source, old);
        DeleteDC(source);
      }
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
      // The mouse is ignored while playing, but the message still reaches DefWindowProc.
      if (!program().playing) {
        // Coordinates pass through short, so points left of or above the window stay negative
        // while the mouse is captured.
        const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        OnProMenuMouse(hwnd, message, point);
      }
      break;
    default: break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace wavedeck
