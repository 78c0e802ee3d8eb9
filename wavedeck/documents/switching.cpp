// Switching between documents: the window list of the File popup and "Switch Document".
#include "wavedeck/documents/documents.h"
#include "wavedeck/documents/command_ids.h"

#include "platform/common/common.h"
#include "platform/gdi/gdi.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/winuser.h"
#include "wavedeck/dialog_colors.h"
#include "wavedeck/program.h"
#include "wavedeck/transport/recording.h"

namespace wavedeck {

using namespace documents_detail;

namespace {

// Adds every open document's title in open-order sequence, so list row i always stands for
// order.order[i]; the row holding the current document starts out selected.
void fillDocumentList(HWND dialog) {
  const OpenOrder& order = openOrder();
  for (int position = 0; position < order.count; ++position) {
    char title[DOCUMENT_PATH_CHARS] = {};
    GetDocumentTitle(order.order[position], title, sizeof title);
    SendDlgItemMessage(dialog, IDC_DOCUMENT_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(title));
  }
  SendDlgItemMessage(dialog, IDC_DOCUMENT_LIST, LB_SETCURSEL, static_cast<WPARAM>(FindOrderIndex(order.current)), 0);
}

// OK or a double click: the chosen document becomes current (1), or was already (0).
void chooseSelected(HWND dialog) {
  // LB_GETCURSEL gives a negative value when no row is selected; the range check below turns that,
  // a row past the open order, or the already-current document into result 0.
  const LRESULT selected = SendDlgItemMessage(dialog, IDC_DOCUMENT_LIST, LB_GETCURSEL, 0, 0);
  const OpenOrder& order = openOrder();
  if (selected < 0 || selected >= order.count || order.order[selected] == order.current) {
    EndDialog(dialog, 0);
    return;
  }
  // Only the current slot is changed here, written through openOrder() because `order` is a const
  // view; OnSwitchDocument does the rest of the activation once the dialog returns 1.
  openOrder().current = order.order[selected];
  EndDialog(dialog, 1);
}

}  // namespace

// Ends with 1 only when the choice moved the current document, and with 0 for Cancel or no change,
// so the caller can skip reactivating.
BOOL DOCDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      PrepareDialog(dialog, 1);
      fillDocumentList(dialog);
      return TRUE;
    case WM_CTLCOLOR:
      return static_cast<BOOL>(LightGreyDialogColor(wParam, lParam));
    case WM_COMMAND:
      // Here lParam's high word carries the list's notification code, so a double click is read as
      // OK from the list only.
      if (wParam == IDOK || (wParam == IDC_DOCUMENT_LIST && HIWORD(lParam) == LBN_DBLCLK)) {
        chooseSelected(dialog);
        return TRUE;
      }
      if (wParam == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

// Ends with 1 whether OK or Cancel closes it.
BOOL ABOUTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      PrepareDialog(dialog, 1);
      return TRUE;
    case WM_CTLCOLOR:
      return static_cast<BOOL>(LightGreyDialogColor(wParam, lParam));
    case WM_COMMAND:
      if (wParam == IDOK || wParam == IDCANCEL) {
        EndDialog(dialog, 1);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

// Window-list ids count from CMD_WINDOW_FIRST, which stands for open-order position 0. Nothing
// happens while playing or recording, or for a position past the open documents.
void OnWindowListCommand(HWND window, UINT id) {
  (void)window;
  if (program().playing || program().recording) return;
  if (id < CMD_WINDOW_FIRST || id > CMD_WINDOW_LAST) return;
  const int position = id - CMD_WINDOW_FIRST;
  const OpenOrder& order = openOrder();
  if (position >= order.count) return;  // no such entry in the list
  // When more documents are open than the list has entries and the current one lies beyond them,
  // the last entry shows the current document instead of its own position, so choosing it changes
  // nothing.
  const bool currentShownLast =
      order.count > WINDOW_LIST_ENTRIES && FindOrderIndex(order.current) >= WINDOW_LIST_ENTRIES;
  if (currentShownLast && position == WINDOW_LIST_ENTRIES - 1) return;  // already current
  ActivateDocument(position);
}

// Stops a running device first, so the switch happens with nothing playing or recording.
void OnSwitchDocument(HWND window) {
  if (program().playing) {
    SendMessage(window, WM_COMMAND, CMD_STOP, 0);
  } else if (program().recording) {
    StopRecordingAndWait();  // the take goes to the document it was recorded for
  }
  // Returns early on Cancel or when the chosen document was already current.
  if (RunDialog(program().instance, "DOCMANAGER", window, DOCDLGPROC) != 1) return;
  // As from the window list: a MIDI document is opened again for its length.
  ActivateDocument(FindOrderIndex(currentDocumentIndex()));
}

void OnAbout(HWND window) { RunDialog(program().instance, "ABOUTBOX", window, ABOUTDLGPROC); }

}  // namespace wavedeck
